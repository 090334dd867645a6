// KRTemplateTokens: the template token operations of the page classes, thin
// calls into KRTokenScanner (token syntax and replacement span) under the
// names the page base uses. The in-place forms take the page's template
// text, the streaming forms its KRVBuffer, and all take the page's quote
// character (one double quote unless the job's code page differs). A page
// fills its template through a KRTokenTable; these single-token forms serve
// the list entries of a repeat block and the streaming generic page.
//
// Replacement values are laid in as given: the caller escapes each value once
// (processReplText or KRHtml) and leaves markup it builds itself alone.
// Nothing here records on the trace stack.
#pragma once

#include "cgi/KRVBuffer.h"
#include "text/KRVString.h"

class KRTemplateTokens {
public:
    // ---- In place, on a template text -----------------------------------
    // Name of the token whose opening quote is at pos: the text from pos + 1
    // up to, not including, the next quote; to the end of the text when
    // there is none. Empty when pos is outside 1..length.
    static KRVString getVariable(const KRVString& text, int pos, char quote = '"');
    // Replaces the token whose name starts at pos (first letter, just behind
    // the opening quote) by value; the span is the scanner's (KRTokenScanner).
    // pos outside 2..length changes nothing. Every call moves the rest of the
    // text: for many tokens use a KRTokenTable.
    static void replaceVariable(KRVString& text, const KRVString& value, int pos, char quote = '"');

    // ---- Streaming, on a KRVBuffer ---------------------------------------
    // The caller finds a token with buffer.getSource()->indexOf(tokenPrefix,
    // buffer.getInPos()) and passes its position as start.
    //
    // Name of the token at start (a quote at start is stepped over, so start
    // may be the opening quote or the first letter). On return start is the
    // first letter, end the closing quote (inputLen + 1 when there is none).
    static KRVString getVariable(KRVBuffer& buffer, int& start, int& end, char quote = '"');
    // The span of the token at pos (opening quote or first letter), as the
    // scanner decides it from the text: the token occupies start up to, not
    // including, end. The incoming end is not needed.
    static void getVariableBounds(const KRVBuffer& buffer, int pos, int& start, int& end,
                                  char quote = '"');
    // getVariableBounds(start, start, end), then replaces that span by value
    // in the output; start and end are left at the span.
    static void replaceVariable(KRVBuffer& buffer, const KRVString& value, int& start, int& end,
                                char quote = '"');
    // As above; a NUL-terminated value (null writes nothing).
    static void replaceVariable(KRVBuffer& buffer, const char* value, int& start, int& end,
                                char quote = '"');
    // The same three on the current repeat block, in block positions
    // (block position p is input position repStart + p - 1).
    static KRVString getRepVariable(KRVBuffer& buffer, int& start, int& end, char quote = '"');
    static void getRepVariableBounds(const KRVBuffer& buffer, int pos, int& start, int& end,
                                     char quote = '"');
    static void replaceRepVariable(KRVBuffer& buffer, const KRVString& value, int& start, int& end,
                                   char quote = '"');
    static void replaceRepVariable(KRVBuffer& buffer, const char* value, int& start, int& end,
                                   char quote = '"');

    // ---- Values ------------------------------------------------------------
    // Makes text ready to stand between the double quotes of an attribute:
    // strips leading and trailing white space, then escapes it for an
    // attribute value (KRHtml): & < > ' always, and every double quote when
    // escapeAll is non-zero; with escapeAll 0 a quote in the first or last
    // position is kept, so an already quoted value keeps its quotes. The
    // result is escaped: do not escape it again.
    static void processReplText(KRVString& text, int escapeAll);
    // Removes every line feed.
    static void removeLineFeeds(KRVString& text);
};
