// Template substitution: the page's token table filled in place, the streaming
// buffer (which must give the same page), repeat blocks both ways, and value
// escaping.
//
// Input: a flag byte, up to four values (backslash-terminated, see
// FuzzedDataProvider::ConsumeRandomLengthString), then the template text.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cgi/KRHtml.h"
#include "cgi/KRTemplate.h"
#include "cgi/KRTokenScanner.h"
#include "cgi/KRTokenTable.h"
#include "cgi/KRVBuffer.h"
#include "support/Check.h"
#include "support/TextBytes.h"
#include "text/KRVString.h"

namespace {

using zrdktest::str;

const KRVString kPrefix("\"KRV_SUB_");
constexpr std::string_view kEndMarker = "<!--\"KRV_SUB_REND";

size_t count(const std::string& s, char c) {
    return std::count(s.begin(), s.end(), c);
}

// Undoes the entities of an attribute value (a NUL may be shown as U+FFFD).
std::string unescape(const std::string& s) {
    static const char* const ents[][2] = {{"&amp;", "&"},   {"&lt;", "<"},  {"&gt;", ">"},
                                          {"&quot;", "\""}, {"&#39;", "'"}, {"&#xFFFD;", ""}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        bool hit = false;
        if (s[i] == '&') {
            for (auto& e : ents) {
                size_t n = std::strlen(e[0]);
                if (s.compare(i, n, e[0]) == 0) {
                    if (e[1][0] == '\0')
                        out += '\0';
                    else
                        out += e[1];
                    i += n;
                    hit = true;
                    break;
                }
            }
            CHECK(hit); // a raw '&' never survives escaping
        }
        if (!hit)
            out += s[i++];
    }
    return out;
}

void checkEscaping(const std::string& v) {
    KRVString value(v.data(), static_cast<unsigned>(v.size()));
    std::string attr = str(KRHtml::escapeAttribute(value));
    CHECK(attr.find_first_of("<>\"'") == std::string::npos);
    CHECK(unescape(attr) == v);
    std::string kept = str(KRHtml::escapeAttribute(value, true));
    CHECK(kept.find_first_of("<>'") == std::string::npos);
    // Only a quote in the first or last place may stay.
    size_t q = kept.find('"', 1);
    CHECK(q == std::string::npos || q + 1 == kept.size());
    CHECK(unescape(kept) == v);
    std::string text = str(KRHtml::escapeText(value));
    CHECK(text.find_first_of("<>") == std::string::npos);
    std::string msg = str(KRHtml::escapeMessageText(value));
    CHECK(msg.find_first_of("<>") == std::string::npos);
}

struct Values {
    std::vector<KRVString> escaped; // ready for the page: no quote, '<' or '>'
    const KRVString& forName(const KRVString& name) const {
        size_t h = 0;
        for (unsigned i = 1; i <= name.length(); ++i)
            h = h * 31 + static_cast<unsigned char>(name[i]);
        return escaped[h % escaped.size()];
    }
};

KRVString kstr(std::string_view s) {
    return KRVString(s.data(), static_cast<unsigned>(s.size()));
}

// The page mechanism: every token gets its value, KRV_SUB_STOP ends the scan;
// with keepAll every token stays. With copies >= 0, RBEGIN blocks (up to the
// end marker) give way to `copies` copies that the scan goes through.
std::string filled(const KRVString& text, const Values& values, bool keepAll, int copies,
                   int& replaced) {
    KRTokenTable table;
    table.stopAt("KRV_SUB_STOP");
    if (!keepAll) {
        table.otherwise([&](KRTokenFill& f) {
            CHECK(f.token.quote < f.text.size() && f.text[f.token.quote] == '"');
            CHECK(f.start <= f.token.quote && f.token.quote < f.end && f.end <= f.text.size());
            f.put(values.forName(kstr(f.token.name)));
        });
        if (copies >= 0)
            table.on("KRV_SUB_RBEGIN", [&, rescans = 0](KRTokenFill& f) mutable {
                // Copies joined end to start can form a new begin token.
                if (++rescans > 64)
                    return;
                size_t gt = f.text.find('>', f.token.quote);
                size_t to = gt == std::string_view::npos ? gt : f.text.find(kEndMarker, gt);
                if (to == std::string_view::npos)
                    return; // kept
                std::string block(f.text.substr(gt + 1, to - gt - 1));
                // A block holding its own begin token would grow on every rescan.
                if (block.find("\"KRV_SUB_RBEGIN") != std::string::npos)
                    return;
                std::string value;
                for (int c = 0; c < copies; ++c)
                    value += block;
                f.action = KRTokenFill::rescan;
                f.start = gt + 1;
                f.end = to;
                f.value = kstr(value);
            });
    }
    KRVString page = text;
    replaced = table.fill(page, KRTokenScanner());
    return str(page);
}

// The generic renderer's streaming pass over the same values, without blocks.
std::string streamed(const KRVString& text, const Values& values, bool keepAll) {
    KRVBuffer b;
    b.init(text, static_cast<int>(text.length()) * 2, nullptr);
    const KRVString& src = *b.getSource();
    unsigned from = 1;
    for (int steps = 0; steps < 100000; ++steps) {
        unsigned hit = src.indexOfWithinSBCS(kPrefix, from);
        if (hit == 0)
            break;
        int start = static_cast<int>(hit);
        int end = 0;
        KRVString name = KRTemplateTokens::getVariable(b, start, end);
        CHECK(start == static_cast<int>(hit) + 1);
        CHECK(end >= start && end <= b.getInputLen() + 1);
        if (name == "KRV_SUB_STOP")
            break;
        int before = b.getInPos();
        if (keepAll) {
            int s = static_cast<int>(hit);
            KRTemplateTokens::getVariableBounds(b, s, s, end);
            CHECK(s <= static_cast<int>(hit) && end > static_cast<int>(hit));
            b.copy(end);
        } else {
            int s = static_cast<int>(hit);
            KRTemplateTokens::replaceVariable(b, values.forName(name), s, end);
        }
        CHECK(b.getInPos() > static_cast<int>(hit) && b.getInPos() >= before);
        from = static_cast<unsigned>(b.getInPos());
    }
    b.copy(b.getInputLen() + 1);
    CHECK(b.getInPos() == b.getInputLen() + 1 || b.getInputLen() == 0);
    CHECK(b.getOutPos() - 1 <= b.getCapacity());
    return std::string(b.getOutput() ? b.getOutput() : "", b.getOutPos() - 1);
}

// A block emitted `copies` times through the buffer's block operations.
void blockOps(const KRVString& text, const Values& values, int copies) {
    KRVBuffer b;
    b.init(text, 0, nullptr);
    int len = b.getInputLen();
    int from = len / 3 + 1;
    int to = 2 * len / 3 + 1;
    for (int c = 0; c < copies; ++c) {
        b.repInit(from, to);
        CHECK(b.getRepLen() == to - from && b.getRepPos() == 1);
        for (int inner = 0; inner < 10000; ++inner) {
            unsigned rh =
                b.getRepText().indexOfWithinSBCS(kPrefix, static_cast<unsigned>(b.getRepPos()));
            if (rh == 0)
                break;
            int rs = static_cast<int>(rh);
            int re = 0;
            KRVString rname = KRTemplateTokens::getRepVariable(b, rs, re);
            CHECK(re >= rs && re <= b.getRepLen() + 1);
            rs = static_cast<int>(rh);
            KRTemplateTokens::replaceRepVariable(b, values.forName(rname), rs, re);
            CHECK(b.getRepPos() > static_cast<int>(rh));
        }
        b.repCopy(b.getRepLen() + 1);
    }
    b.skip(from, to);
    b.copy(len + 1);
    CHECK(b.getInPos() == len + 1 || len == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    FuzzedDataProvider in(data, size);
    uint8_t flags = in.ConsumeIntegral<uint8_t>();
    int nvalues = 1 + (flags & 3);
    Values values;
    std::vector<std::string> raw;
    for (int i = 0; i < nvalues; ++i) {
        raw.push_back(in.ConsumeRandomLengthString(4096));
        checkEscaping(raw.back());
        KRVString v(raw.back().data(), static_cast<unsigned>(raw.back().size()));
        // escapeAll 1: the value can hold no quote and thus no token.
        KRTemplateTokens::processReplText(v, 1);
        std::string e = str(v);
        CHECK(e.find_first_of("<>\"'") == std::string::npos);
        values.escaped.push_back(v);
    }
    std::string tmpl = in.ConsumeRemainingBytesAsString();
    const KRVString text(tmpl.data(), static_cast<unsigned>(tmpl.size()));
    bool keepAll = flags & 4;
    int copies = (flags >> 3) & 3;

    // In place and streamed: one scanner, so the same page; keeping every
    // token leaves the template as it is.
    int replaced = 0;
    std::string placed = filled(text, values, keepAll, -1, replaced);
    std::string stream = streamed(text, values, keepAll);
    if (placed != stream) {
        std::fprintf(stderr, "template [%s]\nin place [%s]\nstreamed [%s]\n", tmpl.c_str(),
                     placed.c_str(), stream.c_str());
        CHECK(placed == stream);
    }
    if (keepAll) {
        CHECK(replaced == 0);
        CHECK(placed == tmpl);
    }
    // Replacements add no markup of their own.
    CHECK(count(placed, '<') <= count(tmpl, '<'));
    CHECK(count(placed, '>') <= count(tmpl, '>'));
    CHECK(count(placed, '"') <= count(tmpl, '"'));

    // Repeat blocks: rescanned copies in place, block operations streamed.
    filled(text, values, keepAll, copies, replaced);
    blockOps(text, values, copies);

    // Line feeds.
    KRVString lf = text;
    KRTemplateTokens::removeLineFeeds(lf);
    std::string expect = tmpl;
    expect.erase(std::remove(expect.begin(), expect.end(), '\n'), expect.end());
    CHECK(str(lf) == expect);
    return 0;
}
