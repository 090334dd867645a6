// Template substitution: the in-place loop of the page base, the one-pass
// substitute, the streaming buffer with repeat blocks, and value escaping.
//
// Input: a flag byte, up to four values (backslash-terminated, see
// FuzzedDataProvider::ConsumeRandomLengthString), then the template text.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cgi/KRHtml.h"
#include "cgi/KRTemplate.h"
#include "cgi/KRVBuffer.h"
#include "text/KRVString.h"

namespace {

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__);                 \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

const KRVString kPrefix("\"KRV_SUB_");

std::string str(const KRVString& s) { return std::string(s.bytes()); }

size_t count(const std::string& s, char c) { return std::count(s.begin(), s.end(), c); }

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
    KRVString appended("x");
    KRHtml::appendAttribute(appended, v.data(), static_cast<unsigned>(v.size()));
    CHECK(str(appended) == "x" + attr);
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

bool isStop(const KRVString& name) { return name == "KRV_SUB_STOP"; }

// The page base's loop: search, name, replace, search again from pos + 1 (or
// from just behind the value when the span began before the token and a
// short value would make pos + 1 skip text). Returns false when the bound on
// steps was hit.
bool inPlace(KRVString& text, const Values& values) {
    unsigned pos = text.indexOf(kPrefix);
    for (int steps = 0; pos != 0; ++steps) {
        if (steps > 100000)
            return false;
        KRVString name = KRTemplateTokens::getVariable(text, static_cast<int>(pos));
        if (isStop(name))
            break;
        int start = 0;
        int end = 0;
        KRTemplateTokens::getReplaceSpan(text, static_cast<int>(pos) + 1, start, end);
        const KRVString& value = values.forName(name);
        KRTemplateTokens::replaceVariable(text, value, static_cast<int>(pos) + 1);
        unsigned behind = static_cast<unsigned>(start) + value.length();
        pos = text.indexOf(kPrefix, std::min(pos + 1, behind));
    }
    return true;
}

class AllHandler : public KRTokenHandler {
public:
    AllHandler(const Values& v, bool keepAll) : values(v), keepAll(keepAll) {}
    Action onToken(const KRVString& text, const KRVString& name, int pos, int& start, int& end,
                   KRVString& value) override {
        CHECK(pos >= 1 && pos <= static_cast<int>(text.length()));
        CHECK(text[pos] == '"');
        CHECK(start >= 1 && start <= pos);
        // A '-' before the quote moves start back four bytes, and the first
        // quote from there may be an earlier one: the span can end before pos.
        CHECK(end >= start && end <= static_cast<int>(text.length()));
        if (isStop(name))
            return stop;
        if (keepAll)
            return keep;
        // A span reaching back over an earlier replacement is clipped here but
        // not in the in-place loop: the two may then differ.
        // The loop sees the value in front of a token that follows a
        // replacement directly, and may then take it for a comment.
        if (start <= lastEnd || pos - 1 <= lastEnd)
            overlapped = true;
        // So may a span that stops short of the token's closing quote.
        if (end < pos + static_cast<int>(name.length()) + 1 && end < static_cast<int>(text.length()))
            overlapped = true;
        lastEnd = std::max(lastEnd, end);
        value = values.forName(name);
        return replace;
    }
    const Values& values;
    bool keepAll;
    bool overlapped = false;
    int lastEnd = 0;
};

// The generic renderer's streaming pass; RBEGIN blocks are emitted `copies`
// times with their own tokens replaced inside the block.
std::string streaming(const KRVString& text, const Values& values, bool keepAll, int copies) {
    KRVBuffer b;
    b.init(text, static_cast<int>(text.length()) * 2, nullptr);
    const KRVString& src = *b.getSource();
    const KRVString endMarker("<!--\"KRV_SUB_REND");
    int lastIn = b.getInPos();
    for (int steps = 0; steps < 100000; ++steps) {
        unsigned hit = src.indexOf(kPrefix, static_cast<unsigned>(b.getInPos()));
        if (hit == 0)
            break;
        int start = static_cast<int>(hit);
        int end = 0;
        std::unique_ptr<char[]> name(KRTemplateTokens::getVariable(b, start, end));
        CHECK(start == static_cast<int>(hit) + 1);
        CHECK(end >= start && end <= b.getInputLen() + 1);
        std::string n(name.get());
        if (n == "KRV_SUB_STOP")
            break;
        if (keepAll) {
            int s = static_cast<int>(hit);
            KRTemplateTokens::getVariableBounds(b, s, s, end);
            b.copy(end);
        } else if (n == "KRV_SUB_RBEGIN") {
            int s = static_cast<int>(hit);
            KRTemplateTokens::getVariableBounds(b, s, s, end);
            b.copy(end);
            unsigned gt = src.indexOf('>', static_cast<unsigned>(std::max(end, 1)));
            unsigned to = gt ? src.indexOf(endMarker, gt) : 0;
            if (gt == 0 || to == 0) {
                b.copy(b.getInputLen() + 1);
                break;
            }
            int from = static_cast<int>(gt) + 1;
            for (int c = 0; c < copies; ++c) {
                b.repInit(from, static_cast<int>(to));
                CHECK(b.getRepLen() == static_cast<int>(to) - from);
                CHECK(b.getRepPos() == 1);
                for (int inner = 0; inner < 10000; ++inner) {
                    unsigned rh = b.getRepText().indexOf(kPrefix, static_cast<unsigned>(b.getRepPos()));
                    if (rh == 0)
                        break;
                    int rs = static_cast<int>(rh);
                    int re = 0;
                    std::unique_ptr<char[]> rn(KRTemplateTokens::getRepVariable(b, rs, re));
                    CHECK(re >= rs && re <= b.getRepLen() + 1);
                    KRVString rname(rn.get());
                    rs = static_cast<int>(rh);
                    int before = b.getRepPos();
                    KRTemplateTokens::replaceRepVariable(b, values.forName(rname), rs, re);
                    CHECK(b.getRepPos() >= before);
                    if (b.getRepPos() <= static_cast<int>(rh))
                        break; // the span ended before the token: nothing moves on
                }
                b.repCopy(b.getRepLen() + 1);
            }
            b.skip(from, static_cast<int>(to));
        } else {
            int s = static_cast<int>(hit);
            KRTemplateTokens::replaceVariable(b, values.forName(KRVString(name.get())), s, end);
        }
        CHECK(b.getInPos() >= lastIn);
        lastIn = b.getInPos();
        if (b.getInPos() <= static_cast<int>(hit)) {
            // A span that ends before its token leaves inPos behind: step over it.
            b.copy(static_cast<int>(hit) + 1);
        }
    }
    b.copy(b.getInputLen() + 1);
    CHECK(b.getInPos() == b.getInputLen() + 1 || b.getInputLen() == 0);
    CHECK(b.getOutPos() - 1 <= b.getCapacity());
    return std::string(b.getOutput() ? b.getOutput() : "", b.getOutPos() - 1);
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

    // In place, by the page base's loop.
    KRVString page = text;
    CHECK(inPlace(page, values));
    std::string placed = str(page);
    CHECK(count(placed, '<') <= count(tmpl, '<'));
    CHECK(count(placed, '>') <= count(tmpl, '>'));
    CHECK(count(placed, '"') <= count(tmpl, '"'));

    // One pass through substitute: no change when every token is kept; the
    // same page as the loop when no span overlaps an earlier one and no value
    // could start a comment form.
    KRVString once = text;
    AllHandler handler(values, keepAll);
    int replaced = KRTemplateTokens::substitute(once, kPrefix, handler);
    if (keepAll) {
        CHECK(replaced == 0);
        CHECK(str(once) == tmpl);
    } else {
        bool dashFree = true;
        for (auto& v : values.escaped)
            dashFree = dashFree && str(v).find('-') == std::string::npos;
        if (!handler.overlapped && dashFree && str(once) != placed) {
            std::fprintf(stderr, "template [%s]\nloop     [%s]\nonce     [%s]\n", tmpl.c_str(),
                         placed.c_str(), str(once).c_str());
            CHECK(str(once) == placed);
        }
        CHECK(count(str(once), '<') <= count(tmpl, '<'));
    }

    // Streaming with repeat blocks.
    std::string streamed = streaming(text, values, keepAll, copies);
    if (keepAll)
        CHECK(streamed == tmpl);
    else
        CHECK(count(streamed, '<') <= count(tmpl, '<') * static_cast<size_t>(1 + copies));

    // Line feeds.
    KRVString lf = text;
    KRTemplateTokens::removeLineFeeds(lf);
    std::string expect = tmpl;
    expect.erase(std::remove(expect.begin(), expect.end(), '\n'), expect.end());
    CHECK(str(lf) == expect);
    return 0;
}
