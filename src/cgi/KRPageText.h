// Two views of the preference page's template text for the token scan, with
// the same operations and results (byte searches, 1-based positions, the same
// clipping): InPlaceText edits the text itself, GapText a gap buffer.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "cgi/KRTemplate.h"
#include "text/KRVString.h"

// The page's template text, edited in place: every edit moves the rest of
// the text. Kept for internationalised strings, whose searches are not plain
// byte searches.
class InPlaceText {
public:
    // Keeps a reference to the caller's text, so that text must outlive this object and sees every
    // edit at once; quote is the byte the token operations treat as the token's quote.
    InPlaceText(KRVString& text, char quote) : text(text), quote(quote) {}
    unsigned length() const { return text.length(); }
    unsigned indexOf(const KRVString& s, unsigned from) const { return text.indexOf(s, from); }
    unsigned indexOf(char c, unsigned from) const { return text.indexOf(c, from); }
    KRVString variable(int pos) const { return KRTemplateTokens::getVariable(text, pos, quote); }
    // Both token operations go to KRTemplateTokens with the stored quote; GapText gives the same
    // results on its own buffer.
    void replaceSpan(int pos, int& start, int& end) const {
        KRTemplateTokens::getReplaceSpan(text, pos, start, end, quote);
    }
    void replaceVariable(const KRVString& value, int pos) {
        KRTemplateTokens::replaceVariable(text, value, pos, quote);
    }
    KRVString subString(unsigned start, unsigned count) const {
        return text.subString(start, count);
    }
    void remove(unsigned start, unsigned count) { text.remove(start, count); }
    void insert(const KRVString& s, unsigned pos) { text.insert(s, pos); }

private:
    KRVString& text;
    char quote;
};

// The same text operations with the same results (byte searches, 1-based
// positions, the same clipping) on a gap buffer: an edit moves only the
// bytes between it and the previous one, so a front-to-back scan that
// replaces every token costs time linear in the page.
class GapText {
public:
    // Starts with the gap at the front and the text packed at the end of a buffer half again as
    // large plus 256 bytes: for 100 bytes the buffer is 406, gapStart is 0, gapEnd is 306 and the
    // text fills 306 to 405.
    GapText(const KRVString& text, char quote) : quote(quote) {
        const size_t n = text.length();
        buf.resize(n + n / 2 + 256);
        gapEnd = buf.size() - n;
        if (n != 0)
            std::memcpy(buf.data() + gapEnd, static_cast<char*>(text), n);
    }
    // The logical length is the buffer size less the gap width.
    unsigned length() const { return static_cast<unsigned>(buf.size() - (gapEnd - gapStart)); }
    unsigned indexOf(const KRVString& s, unsigned from) {
        return search(static_cast<char*>(s), s.length(), from);
    }
    unsigned indexOf(char c, unsigned from) { return search(&c, 1, from); }
    // pos is the 1-based position of the opening quote, and the token runs to the next quote, or
    // to the end when there is none: for "ab" at 1 the close is 4, so the result is the 2 bytes
    // from 2.
    KRVString variable(int pos) {
        const int len = static_cast<int>(length());
        if (pos < 1 || pos > len)
            return KRVString();
        const int close = findByte(quote, pos + 1);
        const int end = close ? close : len + 1;
        return subString(static_cast<unsigned>(pos) + 1, static_cast<unsigned>(end - pos - 1));
    }
    // start is the byte before the name (its opening quote), moved back four more when the byte
    // before that quote is '-'. end is the closing quote, or the next '>' when a '-' follows it,
    // or the text's length when a quote or '>' is missing.
    void replaceSpan(int pos, int& start, int& end) {
        const int len = static_cast<int>(length());
        start = pos - 1;
        if (pos > 5 && pos - 2 <= len && at(pos - 2) == '-')
            start = pos - 5;
        const int open = findByte(quote, start);
        const int close = open ? findByte(quote, open + 1) : 0;
        if (close == 0) {
            end = len;
            return;
        }
        end = close;
        if (close < len && at(close + 1) == '-') {
            const int gt = findByte('>', close + 1);
            end = gt ? gt : len;
        }
    }
    // Needs pos >= 2 so an opening quote can precede the name. The span is clipped into the text
    // and replaced whole, quotes included: in x"ab"y with pos 3 the span is 2 to 5, and edit(1, 4,
    // ...) leaves x, value, y.
    void replaceVariable(const KRVString& value, int pos) {
        const unsigned len = length();
        if (pos < 2 || pos > static_cast<int>(len))
            return;
        int start = 0;
        int end = 0;
        replaceSpan(pos, start, end);
        unsigned first = static_cast<unsigned>(start);
        unsigned last = static_cast<unsigned>(end);
        if (first == 0)
            first = 1;
        if (first > len + 1)
            first = len + 1;
        if (last > len)
            last = len;
        edit(first - 1, last >= first ? last - first + 1 : 0, static_cast<char*>(value),
             value.length());
    }
    KRVString subString(unsigned start, unsigned count) {
        if (start == 0)
            start = 1;
        const unsigned len = length();
        if (start > len)
            return KRVString();
        const unsigned n = std::min(count, len - start + 1);
        // Moves the gap only when the span straddles it, so the returned bytes are contiguous.
        if (start - 1 < gapStart && start - 1 + n > gapStart)
            moveGap(start - 1);
        return KRVString(physical(start - 1), n);
    }
    void remove(unsigned start, unsigned count) {
        const unsigned len = length();
        if (start == 0 || start > len)
            return;
        // A start outside the text does nothing, and count is clipped at the end.
        edit(start - 1, std::min(count, len - start + 1), nullptr, 0);
    }
    void insert(const KRVString& s, unsigned pos) {
        // pos is used as a 0-based index clipped to the end, so s lands after the first pos bytes.
        edit(std::min(pos, length()), 0, static_cast<char*>(s), s.length());
    }
    KRVString str() {
        // Moving the gap to the end leaves the whole text contiguous at the front of buf.
        moveGap(length());
        return KRVString(buf.data(), length());
    }

private:
    // Byte at 1-based position i, NUL outside the text.
    char at(int i) const {
        if (i < 1 || i > static_cast<int>(length()))
            return '\0';
        return *physical(static_cast<size_t>(i) - 1);
    }
    const char* physical(size_t index) const {
        // Indexes below gapStart lie before the gap; the rest are shifted past it by its width.
        return buf.data() + (index < gapStart ? index : index + (gapEnd - gapStart));
    }
    int findByte(char c, int from) {
        // Returns 0 both for no hit and for a from outside the text, so callers read 0 as not
        // found.
        if (from < 1 || from > static_cast<int>(length()))
            return 0;
        return static_cast<int>(search(&c, 1, static_cast<unsigned>(from)));
    }
    // KRVString::indexOf on plain bytes.
    unsigned search(const char* p, unsigned n, unsigned from) {
        if (from == 0)
            from = 1;
        const unsigned len = length();
        if (n == 0 || from > len || n > len - from + 1)
            return 0;
        // After this step the text from from on lies past the gap in one run, which memchr and
        // memcmp can scan. In a front-to-back scan the gap follows the scan, so later edits move
        // few bytes.
        if (from - 1 < gapStart)
            moveGap(from - 1);
        const char* base = physical(from - 1);
        // last bounds the start of a match: for len 5, from 1 and n 2, matches may start at base
        // to base+3.
        const char* last = base + (len - from + 1) - n + 1;
        for (const char* s = base; s < last;) {
            const void* hit = std::memchr(s, p[0], static_cast<size_t>(last - s));
            if (!hit)
                return 0;
            const char* h = static_cast<const char*>(hit);
            if (std::memcmp(h, p, n) == 0)
                return static_cast<unsigned>(h - base) + from;
            s = h + 1;
        }
        return 0;
    }
    void moveGap(size_t index) {
        // Moving left copies the n bytes before the gap to its end; moving right copies the n
        // bytes after it to its start. Either way the gap width and the text order stay.
        if (index < gapStart) {
            const size_t n = gapStart - index;
            std::memmove(buf.data() + gapEnd - n, buf.data() + index, n);
            gapStart = index;
            gapEnd -= n;
        } else if (index > gapStart) {
            const size_t n = index - gapStart;
            std::memmove(buf.data() + gapStart, buf.data() + gapEnd, n);
            gapStart += n;
            gapEnd += n;
        }
    }
    // Replaces count bytes at 0-based index at by the n bytes at p.
    void edit(size_t at, size_t count, const char* p, size_t n) {
        moveGap(at);
        // Widening the gap at its end drops the count replaced bytes without copying them.
        gapEnd += count;
        if (gapEnd - gapStart < n) {
            const size_t tail = buf.size() - gapEnd;
            // Grows to twice the size, or to enough for the new bytes plus 256, keeping the text
            // before the gap at the front and the tail at the end.
            std::vector<char> grown(std::max(buf.size() * 2, gapStart + n + tail + 256));
            std::memcpy(grown.data(), buf.data(), gapStart);
            std::memcpy(grown.data() + grown.size() - tail, buf.data() + gapEnd, tail);
            gapEnd = grown.size() - tail;
            buf.swap(grown);
        }
        if (n != 0)
            std::memcpy(buf.data() + gapStart, p, n);
        // The new bytes become text by moving gapStart past them.
        gapStart += n;
    }

    // Invariant: gapStart <= gapEnd <= buf.size(), and the text is buf[0, gapStart) followed by
    // buf[gapEnd, end).
    std::vector<char> buf;
    size_t gapStart = 0;
    size_t gapEnd = 0;
    char quote;
};
