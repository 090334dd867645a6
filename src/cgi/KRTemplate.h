// KRTemplateTokens: the template token operations of the page classes. A token
// is a double quote, a name beginning with "KRV_SUB_" and a closing double
// quote; in its comment form it stands alone in an HTML comment
// (<!--"KRV_SUB_NAME"-->) and a replacement removes the whole comment, while a
// replacement of the plain form removes the token with both its quotes.
//
// The operations carry the names the page base uses, so that each member of
// the page base forwards to one of them: the in-place forms take the page's
// template text, the streaming forms its KRVBuffer, and all take the page's
// quote character (one double quote unless the job's code page differs).
//
// Replacement values are laid in as given: the caller escapes each value once
// (processReplText or KRHtml) and leaves markup it builds itself alone.
// Nothing here records on the trace stack.
#pragma once

#include "cgi/KRVBuffer.h"
#include "text/KRVString.h"

// Decides, token by token, what a one-pass substitution does (see
// KRTemplateTokens::substitute).
class KRTokenHandler {
public:
    enum Action { keep = 0, replace = 1, stop = 2 };
    virtual ~KRTokenHandler();
    // Called for each token in text order. `text` is the unchanged template
    // (the handler must not change it during the pass),
    // `name` the token name (prefix included), `pos` the position of its
    // opening quote. start..end (inclusive) arrive set to the span a
    // replacement removes (getReplaceSpan).
    //  - keep: the token stays; the scan goes on from pos + 1.
    //  - replace: start..end is replaced by `value`. The handler may move
    //    the span (for a block: start just behind the comment's ">", end
    //    before the end marker); it is clipped so that it neither reaches
    //    back into text already passed nor past the end (end = start - 1
    //    inserts). The scan goes on behind the span, or from pos + 1 if that
    //    is further: the value itself is never scanned for tokens.
    //  - stop: the token and all that follows stay as they are.
    virtual Action onToken(const KRVString& text, const KRVString& name, int pos, int& start,
                           int& end, KRVString& value) = 0;
};

class KRTemplateTokens {
public:
    // ---- In place, on a template text -----------------------------------
    // Name of the token whose opening quote is at pos: the text from pos + 1
    // up to, not including, the next quote; to the end of the text when
    // there is none. Empty when pos is outside 1..length.
    static KRVString getVariable(const KRVString& text, int pos, char quote = '"');
    // Span that replacing the token whose name starts at pos removes:
    // start is the opening quote (pos - 1), or the "<" of the comment
    // (pos - 5) when the byte at pos - 2 is "-" (and the comment fits in
    // front of it). end is the closing quote, or the first ">" behind it
    // when the byte after the closing quote is "-"; a missing closing quote
    // or ">" extends the span to the end of the text.
    static void getReplaceSpan(const KRVString& text, int pos, int& start, int& end,
                               char quote = '"');
    // Replaces the token whose name starts at pos (first letter, just behind
    // the opening quote) by value. pos outside 2..length changes nothing.
    // Every call moves the rest of the text: for many tokens use substitute.
    static void replaceVariable(KRVString& text, const KRVString& value, int pos, char quote = '"');
    // One pass over text: finds every occurrence of tokenPrefix (a quote
    // followed by "KRV_SUB_"), asks the handler and rebuilds the text once,
    // in time linear in its length. Returns the number of replacements.
    static int substitute(KRVString& text, const KRVString& tokenPrefix, KRTokenHandler& handler);

    // ---- Streaming, on a KRVBuffer ---------------------------------------
    // The caller finds a token with buffer.getSource()->indexOf(tokenPrefix,
    // buffer.getInPos()) and passes its position as start.
    //
    // Name of the token at start (a quote at start is stepped over, so start
    // may be the opening quote or the first letter). On return start is the
    // first letter, end the closing quote (inputLen + 1 when there is none).
    // Returns a new NUL-terminated array owned by the caller (delete[]).
    static char* getVariable(KRVBuffer& buffer, int& start, int& end, char quote = '"');
    // From pos (opening quote or first letter) and end (closing quote, as
    // getVariable leaves it): the token occupies start up to, not
    // including, end. The comment form (byte "-" at start - 2 and "<" at
    // start - 5) takes in the whole comment.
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
    static char* getRepVariable(KRVBuffer& buffer, int& start, int& end, char quote = '"');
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
