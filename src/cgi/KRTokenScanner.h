// KRTokenScanner: the one reader of the template token syntax. Every page, the
// in-place operations and the streaming buffer find tokens, read their names
// and decide what a replacement removes through this class.
//
// A token is the quote character, "KRV_SUB_", the rest of the name and a
// closing quote. Its comment form is exactly "<!--" quote NAME quote "-->";
// a replacement removes the whole comment. Any other token is the plain form;
// a replacement removes the name with both its quotes. A lone "-" before the
// opening quote or after the closing one does not make a comment.
//
// The search is a byte search, also for double-byte text: every byte that
// starts a match or bounds a span (quote, "<", "!", "-", ">") lies below 0x40,
// and no code set a template is held in (ISO 8859, EUC-JP, EUC-KR, GBK, Big5,
// UTF-8) uses such a byte as the trail byte of a character.
//
// Offsets are 0-based; the class holds no text and records nothing on the
// trace stack.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One token of a text.
struct KRToken {
    size_t quote = 0;      // the opening quote
    std::string_view name; // between the quotes, "KRV_SUB_" included
    size_t start = 0;      // first byte a replacement removes
    size_t end = 0;        // one past the last byte a replacement removes
};

class KRTokenScanner {
public:
    static constexpr std::string_view namePrefix = "KRV_SUB_";

    explicit KRTokenScanner(char quote = '"');

    char quote() const { return quoteChar; }

    // Opening quote of the first token at or after from; npos when none.
    size_t find(std::string_view text, size_t from) const;

    // The token whose opening quote is at q (the byte there is not checked;
    // q at or past the end gives an empty name and an empty span at the end).
    // The name runs to the next quote, or to the end of the text when there
    // is none; an unclosed token's span then also runs to the end.
    KRToken at(std::string_view text, size_t q) const;

    // End of a name whose first byte is at first: the next quote at or after
    // it, or the end of the text.
    size_t nameEnd(std::string_view text, size_t first) const;

private:
    char quoteChar;
    std::string prefix; // quote + "KRV_SUB_"
};
