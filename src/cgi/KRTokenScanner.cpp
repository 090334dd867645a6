// KRTokenScanner: token search, token names and the span a replacement removes.
#include "cgi/KRTokenScanner.h"

namespace {

// The comment form is recognised only when these exact bytes sit right before the opening quote
// and right after the closing quote.
constexpr std::string_view kCommentOpen = "<!--";
constexpr std::string_view kCommentClose = "-->";

} // namespace

// The search string is the quote followed by namePrefix, so find matches only a quote that
// directly opens a "KRV_SUB_" name.
KRTokenScanner::KRTokenScanner(char quote) : quoteChar(quote), prefix(1, quote) {
    prefix += namePrefix;
}

size_t KRTokenScanner::find(std::string_view text, size_t from) const {
    // A from at or past the end gives npos without searching, so a caller may pass the offset just
    // behind a token that ends the text.
    return from >= text.size() ? std::string_view::npos : text.find(prefix, from);
}

size_t KRTokenScanner::nameEnd(std::string_view text, size_t first) const {
    if (first >= text.size())
        return text.size();
    size_t close = text.find(quoteChar, first);
    return close == std::string_view::npos ? text.size() : close;
}

KRToken KRTokenScanner::at(std::string_view text, size_t q) const {
    KRToken t;
    t.quote = q;
    if (q >= text.size()) {
        t.start = t.end = text.size();
        return t;
    }
    size_t close = nameEnd(text, q + 1);
    t.name = text.substr(q + 1, close - q - 1);
    t.start = q;
    // An unclosed token keeps its name up to the end of the text, its span runs to the end, and it
    // is never taken as a comment.
    if (close == text.size()) {
        t.end = text.size();
        return t;
    }
    t.end = close + 1;
    // The q check keeps the subtraction from wrapping below 0. Example: in "<!--\"KRV_SUB_X\"-->"
    // the quote is at 4 and the closing quote at 14, so start becomes 0 and end becomes 18.
    if (q >= kCommentOpen.size() &&
        text.substr(q - kCommentOpen.size(), kCommentOpen.size()) == kCommentOpen &&
        text.substr(close + 1, kCommentClose.size()) == kCommentClose) {
        t.start = q - kCommentOpen.size();
        t.end = close + 1 + kCommentClose.size();
    }
    return t;
}
