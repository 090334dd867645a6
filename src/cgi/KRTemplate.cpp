// KRTemplateTokens: token lookup and replacement on template texts and on the
// streaming buffer, and the preparation of replacement values.
#include "cgi/KRTemplate.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "cgi/KRHtml.h"

KRTokenHandler::~KRTokenHandler() = default;

namespace {

// 1-based position of the first byte c at or after from, 0 when none.
int findByte(const char* p, int len, char c, int from) {
    if (from < 1 || from > len)
        return 0;
    const void* hit = std::memchr(p + from - 1, c, len - from + 1);
    return hit ? static_cast<int>(static_cast<const char*>(hit) - p) + 1 : 0;
}

} // namespace

KRVString KRTemplateTokens::getVariable(const KRVString& text, int pos, char quote) {
    const char* p = static_cast<char*>(text);
    int len = static_cast<int>(text.length());
    if (pos < 1 || pos > len)
        return KRVString();
    int close = findByte(p, len, quote, pos + 1);
    int end = close ? close : len + 1;
    return KRVString(p + pos, static_cast<unsigned>(end - pos - 1));
}

void KRTemplateTokens::getReplaceSpan(const KRVString& text, int pos, int& start, int& end,
                                      char quote) {
    const char* p = static_cast<char*>(text);
    int len = static_cast<int>(text.length());
    start = pos - 1;
    // A comment that would begin before the text cannot be one.
    if (pos > 5 && pos - 2 <= len && p[pos - 3] == '-')
        start = pos - 5;
    int open = findByte(p, len, quote, start);
    int close = open ? findByte(p, len, quote, open + 1) : 0;
    if (close == 0) {
        end = len;
        return;
    }
    end = close;
    if (close < len && p[close] == '-') {
        int gt = findByte(p, len, '>', close + 1);
        end = gt ? gt : len;
    }
}

void KRTemplateTokens::replaceVariable(KRVString& text, const KRVString& value, int pos,
                                       char quote) {
    if (pos < 2 || pos > static_cast<int>(text.length()))
        return;
    int start = 0;
    int end = 0;
    getReplaceSpan(text, pos, start, end, quote);
    text.replace(value, static_cast<unsigned>(start), static_cast<unsigned>(end));
}

int KRTemplateTokens::substitute(KRVString& text, const KRVString& tokenPrefix,
                                 KRTokenHandler& handler) {
    const char* p = static_cast<char*>(text);
    int len = static_cast<int>(text.length());
    std::string_view in(p, len);
    std::string_view prefix(tokenPrefix.bytes());
    if (prefix.empty())
        return 0;
    char quote = prefix.front();
    std::string out;
    out.reserve(in.size() + in.size() / 2);
    int written = 1; // first input byte not yet in out
    int replaced = 0;
    size_t hit = in.find(prefix);
    while (hit != std::string_view::npos) {
        int pos = static_cast<int>(hit) + 1;
        KRVString name = getVariable(text, pos, quote);
        int start = 0;
        int end = 0;
        getReplaceSpan(text, pos + 1, start, end, quote);
        KRVString value;
        KRTokenHandler::Action action = handler.onToken(text, name, pos, start, end, value);
        if (action == KRTokenHandler::stop)
            break;
        int next = pos + 1;
        if (action == KRTokenHandler::replace) {
            start = std::clamp(start, written, len + 1);
            end = std::clamp(end, start - 1, len);
            out.append(in.substr(written - 1, start - written));
            out.append(value.bytes());
            written = end + 1;
            next = std::max(next, written);
            ++replaced;
        }
        hit = next > len ? std::string_view::npos : in.find(prefix, next - 1);
    }
    if (replaced == 0)
        return 0;
    out.append(in.substr(written - 1));
    text = KRVString(out.data(), static_cast<unsigned>(out.size()));
    return replaced;
}

// ---- Streaming ---------------------------------------------------------------

namespace {

// The same token rules over the input or over the current repeat block.
struct InputView {
    const KRVBuffer& b;
    bool block;
    char at(int pos) const { return block ? b.repAt(pos) : b.inputAt(pos); }
    int limit() const { return block ? b.getRepLen() : b.getInputLen(); }
};

char* nameAt(const InputView& v, int& start, int& end, char quote) {
    start = std::max(start, 1);
    if (v.at(start) == quote)
        ++start;
    end = start;
    while (end <= v.limit() && v.at(end) != quote)
        ++end;
    return v.block ? v.b.repRead(start, end) : v.b.read(start, end);
}

void boundsAt(const InputView& v, int pos, int& start, int& end, char quote) {
    start = pos;
    if (v.at(start) == quote)
        ++start;
    // Bytes outside the input read as NUL, so a comment cut off at the
    // front is taken as the plain form.
    if (start > 2 && v.at(start - 2) == '-' && v.at(start - 5) == '<') {
        start -= 5;
        end += 4;
    } else {
        start -= 1;
        end += 1;
    }
}

} // namespace

char* KRTemplateTokens::getVariable(KRVBuffer& buffer, int& start, int& end, char quote) {
    return nameAt(InputView{buffer, false}, start, end, quote);
}

void KRTemplateTokens::getVariableBounds(const KRVBuffer& buffer, int pos, int& start, int& end,
                                         char quote) {
    boundsAt(InputView{buffer, false}, pos, start, end, quote);
}

void KRTemplateTokens::replaceVariable(KRVBuffer& buffer, const KRVString& value, int& start,
                                       int& end, char quote) {
    getVariableBounds(buffer, start, start, end, quote);
    buffer.replace(start, end, value);
}

void KRTemplateTokens::replaceVariable(KRVBuffer& buffer, const char* value, int& start, int& end,
                                       char quote) {
    getVariableBounds(buffer, start, start, end, quote);
    buffer.replace(start, end, value, -1);
}

char* KRTemplateTokens::getRepVariable(KRVBuffer& buffer, int& start, int& end, char quote) {
    return nameAt(InputView{buffer, true}, start, end, quote);
}

void KRTemplateTokens::getRepVariableBounds(const KRVBuffer& buffer, int pos, int& start, int& end,
                                            char quote) {
    boundsAt(InputView{buffer, true}, pos, start, end, quote);
}

void KRTemplateTokens::replaceRepVariable(KRVBuffer& buffer, const KRVString& value, int& start,
                                          int& end, char quote) {
    getRepVariableBounds(buffer, start, start, end, quote);
    buffer.repReplace(start, end, value);
}

void KRTemplateTokens::replaceRepVariable(KRVBuffer& buffer, const char* value, int& start,
                                          int& end, char quote) {
    getRepVariableBounds(buffer, start, start, end, quote);
    buffer.repReplace(start, end, value, -1);
}

// ---- Values ------------------------------------------------------------------

void KRTemplateTokens::processReplText(KRVString& text, int escapeAll) {
    // Line feeds are kept as they are on this system, so there is nothing
    // to insert before stripping.
    text.strip();
    text = KRHtml::escapeAttribute(text, escapeAll == 0);
}

void KRTemplateTokens::removeLineFeeds(KRVString& text) {
    const char* p = static_cast<char*>(text);
    unsigned len = text.length();
    if (std::memchr(p, '\n', len) == nullptr)
        return;
    std::string kept;
    kept.reserve(len);
    for (unsigned i = 0; i < len; ++i)
        if (p[i] != '\n')
            kept.push_back(p[i]);
    text = KRVString(kept.data(), static_cast<unsigned>(kept.size()));
}
