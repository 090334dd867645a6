// KRTokenTable: one page's tokens, each name mapped to how it is filled, and
// the one pass that fills a template text from the table.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "cgi/KRTokenScanner.h"
#include "text/KRVString.h"

// What a filler decides for one token. start..end (0-based, end exclusive)
// arrive as the scanner's span of the token.
struct KRTokenFill {
    enum Action {
        keep,    // the token stays; the scan goes on behind it
        replace, // start..end becomes value; the scan goes on behind it
        rescan,  // start..end becomes value, and the scan goes through value
        stop,    // the token and everything after it stay as they are
    };
    std::string_view text; // the text being scanned; do not keep the view
    KRToken token;
    size_t start = 0;
    size_t end = 0;
    Action action = keep;
    KRVString value;

    void put(const KRVString& v) {
        action = replace;
        value = v;
    }
};

class KRTokenTable {
public:
    using Filler = std::function<void(KRTokenFill&)>;

    // A later entry for the same name replaces the earlier one.
    void put(std::string_view name, const KRVString& value); // replaced by value
    void on(std::string_view name, Filler filler);
    void keep(std::string_view name);
    void stopAt(std::string_view name);
    // Tokens not in the table; without it they stay.
    void otherwise(Filler filler);

    // One pass over text in text order, in time linear in its length (plus
    // what rescanned values add). Values are laid in as given and are never
    // searched for tokens, except a rescan value. A filler may move the span
    // (a block: behind its begin token); it is clipped so that it neither
    // reaches back into text already passed nor past the end. A rescan value
    // must not bring back the token that produced it. Returns the number of
    // replacements; with none, text is left untouched.
    int fill(KRVString& text, const KRTokenScanner& scanner) const;

private:
    std::map<std::string, Filler, std::less<>> fillers;
    Filler fallback;
};
