// KRTemplateTokens: the single-token operations in place and on the streaming
// buffer, through KRTokenScanner, and the preparation of replacement values.
#include "cgi/KRTemplate.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "cgi/KRHtml.h"
#include "cgi/KRTokenScanner.h"

KRVString KRTemplateTokens::getVariable(const KRVString& text, int pos, char quote) {
    // pos is 1-based, and the scanner takes 0-based offsets, hence pos - 1.
    if (pos < 1 || pos > static_cast<int>(text.length()))
        return KRVString();
    std::string_view name = KRTokenScanner(quote).at(text.bytes(), pos - 1).name;
    return KRVString(name.data(), static_cast<unsigned>(name.size()));
}

void KRTemplateTokens::replaceVariable(KRVString& text, const KRVString& value, int pos,
                                       char quote) {
    // pos names the first letter, so the opening quote is at pos - 1 and pos must be at least 2.
    // The scanner is given that quote's 0-based offset, pos - 2.
    if (pos < 2 || pos > static_cast<int>(text.length()))
        return;
    KRToken t = KRTokenScanner(quote).at(text.bytes(), pos - 2);
    // The scanner's 0-based start becomes 1-based by adding 1.
    text.replace(value, static_cast<unsigned>(t.start + 1), static_cast<unsigned>(t.end));
}

// ---- Streaming ---------------------------------------------------------------

namespace {

// The name and span rules on 1-based positions of the input or of a block.
KRVString nameAt(std::string_view bytes, int& start, int& end, char quote) {
    const int limit = static_cast<int>(bytes.size());
    // A start below 1 is raised to 1, so a caller's 0 or negative position reads from the first
    // byte.
    start = std::max(start, 1);
    if (start <= limit && bytes[start - 1] == quote)
        ++start;
    // nameEnd gives the 0-based offset of the closing quote; adding 1 makes it 1-based. For x"ab"
    // with start 2, start becomes 3, end 5, and the name is "ab".
    end = static_cast<int>(KRTokenScanner(quote).nameEnd(bytes, start - 1)) + 1;
    // start >= end means an empty name, such as two adjacent quotes; the positions are still
    // updated.
    if (start >= end)
        return KRVString();
    return KRVString(bytes.data() + start - 1, static_cast<unsigned>(end - start));
}

void boundsAt(std::string_view bytes, int pos, int& start, int& end, char quote) {
    const int limit = static_cast<int>(bytes.size());
    // The opening quote: at pos, or just before the first letter at pos.
    int q = pos >= 1 && pos <= limit && bytes[pos - 1] == quote ? pos : pos - 1;
    // The clamp keeps the scanner offset within 0..size: pos 0 or less becomes 1, and positions
    // past the end become size + 1.
    q = std::clamp(q, 1, limit + 1);
    KRToken t = KRTokenScanner(quote).at(bytes, static_cast<size_t>(q - 1));
    start = static_cast<int>(t.start) + 1;
    end = static_cast<int>(t.end) + 1;
}

} // namespace

KRVString KRTemplateTokens::getVariable(KRVBuffer& buffer, int& start, int& end, char quote) {
    return nameAt(buffer.getInput(), start, end, quote);
}

void KRTemplateTokens::getVariableBounds(const KRVBuffer& buffer, int pos, int& start, int& end,
                                         char quote) {
    boundsAt(buffer.getInput(), pos, start, end, quote);
}

void KRTemplateTokens::replaceVariable(KRVBuffer& buffer, const KRVString& value, int& start,
                                       int& end, char quote) {
    // start is both the position looked up and an output: the bounds overwrite start and end
    // before the replace uses them.
    getVariableBounds(buffer, start, start, end, quote);
    buffer.replace(start, end, value);
}

void KRTemplateTokens::replaceVariable(KRVBuffer& buffer, const char* value, int& start, int& end,
                                       char quote) {
    getVariableBounds(buffer, start, start, end, quote);
    buffer.replace(start, end, value, -1);
}

KRVString KRTemplateTokens::getRepVariable(KRVBuffer& buffer, int& start, int& end, char quote) {
    // The block forms apply the same rules to the repeat block's bytes, so positions are block
    // positions.
    return nameAt(buffer.getRepBytes(), start, end, quote);
}

void KRTemplateTokens::getRepVariableBounds(const KRVBuffer& buffer, int pos, int& start, int& end,
                                            char quote) {
    boundsAt(buffer.getRepBytes(), pos, start, end, quote);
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
    // escapeAll == 0 is passed as the flag that keeps a quote in the first or last position.
    text = KRHtml::escapeAttribute(text, escapeAll == 0);
}

void KRTemplateTokens::removeLineFeeds(KRVString& text) {
    std::string_view in = text.bytes();
    // With no line feed the text is left untouched. Carriage returns are always kept.
    if (in.find('\n') == std::string_view::npos)
        return;
    std::string kept;
    kept.reserve(in.size());
    for (char c : in)
        if (c != '\n')
            kept.push_back(c);
    text = KRVString(kept.data(), static_cast<unsigned>(kept.size()));
}
