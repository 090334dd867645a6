// IString and KRVString editing, run side by side with a model on std::string
// for the operations whose result is fixed byte for byte (single-byte process,
// internationalisation off). Every step also checks that a shared copy taken
// before the edit is left alone (copy on write) and that the KRVString's lazy
// class-library copy follows its edits.
//
// Input: a start text, then operations (an opcode byte and its arguments).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "classlib/IString.h"
#include "support/Check.h"
#include "support/TextBytes.h"
#include "text/KRVString.h"

namespace {

using zrdktest::istr;
using zrdktest::kstr;
using zrdktest::str;


// Double-byte variant (fuzz_strings_dbcs): an EUC locale with
// internationalisation on. The model then holds only for plain ASCII (no NUL
// and no shift bytes 0x0E/0x0F); other steps check the invariants alone.
#ifdef FUZZ_STRINGS_DBCS
constexpr bool gDbcs = true;
#else
constexpr bool gDbcs = false;
#endif
// Each step sets gExact. When it is false, MCHECK skips its check and the model is reset from the
// real string at the end of the step. Only the invariants in checkIString and checkKrv still
// apply.
bool gExact = true;

#define MCHECK(cond)                                                                               \
    do {                                                                                           \
        if (gExact)                                                                                \
            CHECK(cond);                                                                           \
    } while (0)

// Rejects NUL and the shift bytes 0x0E and 0x0F. Where plain char is signed, bytes 0x80 and above
// are negative and are rejected too.
bool plain(const std::string& s) {
    for (char c : s)
        if (c <= 0 || c == 0x0E || c == 0x0F)
            return false;
    return true;
}
// A step is skipped when the model's length plus the argument sizes would exceed 16384 bytes. This
// keeps padding, copy and overlay steps from growing without bound.
constexpr size_t kMaxLen = 1 << 14;

// Space and bytes 9 to 13 are white; this decides where the Words spans and strip step 8 cut.
bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// 1-based position of the first match at or after start (0 as 1); 0 when none.
unsigned findFrom(const std::string& s, const std::string& t, unsigned start) {
    // An empty pattern is never found. A start of 0 is treated as 1. Example: s "abab", t "b",
    // start 3 gives from 2, a hit at 3, and the result 4.
    if (t.empty())
        return 0;
    size_t from = start == 0 ? 0 : start - 1;
    if (from >= s.size())
        return 0;
    size_t hit = s.find(t, from);
    return hit == std::string::npos ? 0 : static_cast<unsigned>(hit + 1);
}

// Last match beginning at or before start (lowered to where t still fits).
unsigned findLast(const std::string& s, const std::string& t, unsigned start) {
    // The search starts no later than the last place t still fits. Example: s "abab", t "ab",
    // start UINT_MAX gives at = 2 and the result 3; start 1 gives at = 0 and the result 1.
    if (t.empty() || t.size() > s.size() || start == 0)
        return 0;
    size_t at = std::min<size_t>(start - 1, s.size() - t.size());
    size_t hit = s.rfind(t, at);
    return hit == std::string::npos ? 0 : static_cast<unsigned>(hit + 1);
}

// Replaces up to max non-overlapping matches from start onward and keeps the text before start.
// Example: "aaaa", pat "aa", rep "b", start 2 gives "a" + "b" + "a" = "aba". A start past the end,
// or an empty pattern, leaves s unchanged.
std::string changeModel(const std::string& s, const std::string& pat, const std::string& rep,
                        unsigned start, unsigned max) {
    if (pat.empty())
        return s;
    std::string out;
    size_t from = start == 0 ? 0 : start - 1;
    if (from > s.size())
        return s;
    out = s.substr(0, from);
    size_t pos = from;
    unsigned done = 0;
    while (done < max) {
        size_t hit = s.find(pat, pos);
        if (hit == std::string::npos)
            break;
        out.append(s, pos, hit - pos);
        out += rep;
        pos = hit + pat.size();
        ++done;
    }
    out.append(s, pos, std::string::npos);
    return out;
}

// Cases each byte through std::toupper and std::tolower in the process's current C locale, the
// same setting the strings under test see.
std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Words are maximal runs of non-white bytes. For "  ab c" the spans are {2,4} and {5,6}.
struct Words {
    std::vector<std::pair<size_t, size_t>> spans; // begin, end (exclusive), 0-based
    explicit Words(const std::string& s) {
        size_t i = 0;
        while (true) {
            while (i < s.size() && isWhite(s[i]))
                ++i;
            if (i >= s.size())
                break;
            size_t b = i;
            while (i < s.size() && !isWhite(s[i]))
                ++i;
            spans.push_back({b, i});
        }
    }
};

// Capacity must stay above the length so the terminating NUL fits. The getIString check catches a
// class-library copy that was not refreshed after an edit.
void checkKrv(const KRVString& k, const std::string& m) {
    CHECK(k.length() == m.size());
    CHECK(k.capacity() > k.length());
    CHECK(str(k) == m);
    // The class-library copy must follow every edit.
    CHECK(str(k.getIString()) == m);
    const char* z = static_cast<char*>(k);
    CHECK(z[m.size()] == '\0');
}

void checkIString(const IString& s, const std::string& m) {
    CHECK(s.length() == m.size());
    CHECK(str(s) == m);
    CHECK(s.contents()[m.size()] == '\0');
}

void stepIString(FuzzedDataProvider& in, IString& s, std::string& m) {
    // shared and before hold the state from before the edit. Both are checked at the end, so an
    // edit that writes into a buffer shared with shared fails the step.
    IString shared = s; // must not change: copy on write
    std::string before = m;
    uint8_t op = in.ConsumeIntegral<uint8_t>() % 24;
    // IString steps record 0 to 23 here and KRVString steps record 100 plus the opcode, so the two
    // kinds can be told apart.
    zrdktest::checkStep = op;
    std::string t = in.ConsumeRandomLengthString(64);
    // a and b run up to four past the current length so positions beyond the end are tried. pad
    // may be any byte, NUL included.
    unsigned a = in.ConsumeIntegralInRange<unsigned>(0, static_cast<unsigned>(m.size()) + 4);
    unsigned b = in.ConsumeIntegralInRange<unsigned>(0, static_cast<unsigned>(m.size()) + 4);
    char pad = static_cast<char>(in.ConsumeIntegral<uint8_t>());
    if (m.size() + t.size() + a + b > kMaxLen)
        return;
    gExact = !gDbcs || (plain(m) && plain(t) && plain(std::string(1, pad)));
    switch (op) {
    case 0:
        s += istr(t);
        m += t;
        break;
    // Example: m "ab", a 4, pad '.', t "X" gives "ab..X".
    case 1: // insert after a bytes; beyond the end pads up to a first
        s.insert(istr(t), a, pad);
        if (a > m.size())
            m.append(a - m.size(), pad);
        m.insert(a, t);
        break;
    case 2: { // remove(start, count)
        s.remove(a, b);
        // A start of 0 counts as 1 and a start past the end removes nothing. std::string::erase
        // clips the count, e.g. "abc" with a 2, b 9 gives "a".
        size_t st = a == 0 ? 1 : a;
        if (st <= m.size())
            m.erase(st - 1, b);
        break;
    }
    case 3: {
        s.remove(a);
        size_t st = a == 0 ? 1 : a;
        if (st <= m.size())
            m.erase(st - 1);
        break;
    }
    case 4: {
        std::string rep = in.ConsumeRandomLengthString(16);
        gExact = gExact && (!gDbcs || plain(rep));
        // An empty pattern ends the step before the closing checks run. The replacement is read
        // first either way, so input use stays the same.
        if (t.empty())
            return;
        s.change(istr(t), istr(rep), a, b == 0 ? UINT_MAX : b);
        m = changeModel(m, t, rep, a, b == 0 ? UINT_MAX : b);
        break;
    }
    case 5: { // overlay from a (0 as 1), gap padded
        s.overlayWith(istr(t), a, pad);
        // Example: m "abc", a 5, t "XY", pad '-' gives at 4, then "abc-", then "abc-XY".
        size_t at = a == 0 ? 0 : a - 1;
        if (at > m.size())
            m.append(at - m.size(), pad);
        if (at + t.size() > m.size())
            m.resize(at + t.size());
        m.replace(at, t.size(), t);
        break;
    }
    case 6:
        s.leftJustify(a, pad);
        if (a <= m.size())
            m.resize(a);
        else
            m.append(a - m.size(), pad);
        break;
    case 7:
        // Keeps the rightmost a bytes or pads on the left. Example: "abc" with a 2 gives "bc".
        s.rightJustify(a, pad);
        if (a <= m.size())
            m = m.substr(m.size() - a);
        else
            m = std::string(a - m.size(), pad) + m;
        break;
    case 8: {
        // A shrink keeps the middle, starting at (size-a)/2. An odd surplus of padding goes to the
        // right. Examples: "abcde" with a 2 gives "bc"; "abc" with a 6 gives one pad, "abc", then
        // two pads.
        s.center(a, pad);
        if (a < m.size()) {
            m = m.substr((m.size() - a) / 2, a);
        } else if (a > m.size()) {
            size_t miss = a - m.size();
            m = std::string(miss / 2, pad) + m + std::string(miss - miss / 2, pad);
        }
        break;
    }
    case 9: {
        s.stripLeading(pad);
        size_t i = m.find_first_not_of(pad);
        m = i == std::string::npos ? "" : m.substr(i);
        break;
    }
    case 10: {
        s.stripTrailing(pad);
        size_t i = m.find_last_not_of(pad);
        m = i == std::string::npos ? "" : m.substr(0, i + 1);
        break;
    }
    case 11:
        s.upperCase();
        m = upper(m);
        break;
    case 12:
        s.lowerCase();
        m = lower(m);
        break;
    case 13:
        s.reverse();
        std::reverse(m.begin(), m.end());
        break;
    case 14: {
        // The count n is 0 to 3, and 0 leaves an empty string.
        unsigned n = a % 4;
        if (m.size() * n > kMaxLen)
            return;
        s.copy(n);
        std::string r;
        for (unsigned i = 0; i < n; ++i)
            r += m;
        m = r;
        break;
    }
    case 15: { // searches: no change
        MCHECK(s.indexOf(istr(t), a) == findFrom(m, t, a));
        // A start of 0 is passed to lastIndexOf as UINT_MAX so the search begins at the end.
        MCHECK(s.lastIndexOf(istr(t), a == 0 ? UINT_MAX : a) ==
              findLast(m, t, a == 0 ? UINT_MAX : a));
        if (t.size() == 1)
            MCHECK(s.indexOf(t[0], a) == findFrom(m, t, a));
        break;
    }
    case 16: { // subString(start, length, pad)
        // The result is always b bytes long. A start past the end yields b pad bytes.
        size_t st = a == 0 ? 0 : a - 1;
        std::string exp = st < m.size() ? m.substr(st, b) : "";
        exp.append(b - exp.size(), pad);
        MCHECK(str(s.subString(a, b, pad)) == exp);
        MCHECK(str(s.subString(a)) == (st < m.size() ? m.substr(st) : ""));
        break;
    }
    case 17: { // coding conversions come back
        IString x = s;
        // c2x doubles the length and c2b multiplies it by eight. Converting back with x2c or b2c
        // must restore every byte, NUL included.
        x.c2x();
        MCHECK(x.length() == 2 * m.size());
        MCHECK(x.isEmpty() || x.isHexDigits());
        x.x2c();
        MCHECK(str(x) == m);
        IString y = s;
        y.c2b();
        MCHECK(y.length() == 8 * m.size());
        y.b2c();
        MCHECK(str(y) == m);
        break;
    }
    case 18: { // writable index beyond the end pads with blanks
        // Writing index i past the end first fills with blanks, not with pad. Example: m "ab", a 4
        // gives "ab   " with pad at the fifth byte.
        unsigned i = a + 1;
        s[i] = pad;
        if (i > m.size())
            m.append(i - m.size(), ' ');
        m[i - 1] = pad;
        break;
    }
    case 19: { // occurrences, non-overlapping
        unsigned n = 0;
        if (!t.empty()) {
            // After a match the count resumes past it, so "aaaa" holds "aa" twice, not three
            // times.
            size_t from = a == 0 ? 0 : a - 1;
            while (from < m.size()) {
                size_t hit = m.find(t, from);
                if (hit == std::string::npos)
                    break;
                ++n;
                from = hit + t.size();
            }
        }
        MCHECK(s.occurrencesOf(istr(t), a) == n);
        break;
    }
    case 20: { // comparison: byte-wise with the shorter less on a common prefix
        IString o = istr(t);
        int c = std::memcmp(m.data(), t.data(), std::min(m.size(), t.size()));
        IString::Comparison exp = c < 0 ? IString::lessThan
                                  : c > 0 ? IString::greaterThan
                                  : m.size() < t.size() ? IString::lessThan
                                  : m.size() > t.size() ? IString::greaterThan
                                                        : IString::equal;
        MCHECK(s.compare(o) == exp);
        MCHECK((s == o) == (m == t));
        break;
    }
    case 21: { // concatenation leaves both operands alone
        IString r = s + istr(t);
        MCHECK(str(r) == m + t);
        IString l = istr(t) + s;
        MCHECK(str(l) == t + m);
        break;
    }
    case 22: {
        s = istr(t);
        m = t;
        break;
    }
    default: { // isAbbrevFor: prefix of at least minLength bytes
        // m must be a prefix of t and at least a % 4 bytes long. Example: m "ab", t "abc", a 3
        // gives false.
        bool exp = t.size() >= m.size() && t.compare(0, m.size(), m) == 0 && m.size() >= (a % 4);
        MCHECK(s.isAbbrevFor(istr(t), a % 4) == exp);
        break;
    }
    }
    // Resyncing here lets later exact steps compare against what the string really holds.
    if (!gExact)
        m = str(s);
    checkIString(s, m);
    checkIString(shared, before);
}

void stepKrv(FuzzedDataProvider& in, KRVString& k, std::string& m) {
    KRVString copy = k;
    std::string before = m;
    uint8_t op = in.ConsumeIntegral<uint8_t>() % 24;
    // (no comment)
    zrdktest::checkStep = 100 + op;
    std::string t = in.ConsumeRandomLengthString(64);
    unsigned a = in.ConsumeIntegralInRange<unsigned>(0, static_cast<unsigned>(m.size()) + 4);
    unsigned b = in.ConsumeIntegralInRange<unsigned>(0, static_cast<unsigned>(m.size()) + 4);
    char c = static_cast<char>(in.ConsumeIntegral<uint8_t>());
    if (m.size() + t.size() + a + b > kMaxLen)
        return;
    gExact = !gDbcs || (plain(m) && plain(t) && plain(std::string(1, c)));
    switch (op) {
    case 0:
        k += kstr(t);
        m += t;
        break;
    case 1:
        k += c;
        m += c;
        break;
    case 2: // insert after a bytes; beyond the end appends
        k.insert(kstr(t), a);
        // Unlike IString step 1, an insert past the end appends with no padding.
        m.insert(std::min<size_t>(a, m.size()), t);
        break;
    case 3: { // replace first..last with the documented clipping
        k.replace(kstr(t), a, b);
        // first is 1-based with 0 as 1, and a first past the end appends. last is clipped to the
        // length, and a last before first replaces nothing, so t is inserted. Examples: "abcdef"
        // with a 2, b 4, t "X" gives "aXef"; with a 5, b 2 it gives "abcdXef".
        size_t first = a == 0 ? 1 : a;
        if (first > m.size()) {
            m += t;
        } else {
            size_t last = std::min<size_t>(b, m.size());
            size_t n = last + 1 > first ? last + 1 - first : 0;
            m.replace(first - 1, n, t);
        }
        break;
    }
    case 4: {
        std::string rep = in.ConsumeRandomLengthString(16);
        gExact = gExact && (!gDbcs || plain(rep));
        // An empty pattern is not skipped here; changeModel returns m unchanged for it.
        k.change(kstr(t), kstr(rep), a, b == 0 ? UINT_MAX : b);
        m = changeModel(m, t, rep, a, b == 0 ? UINT_MAX : b);
        break;
    }
    case 5: { // byte change
        // Up to b bytes equal to c are changed, with 0 meaning no limit, starting at a. An empty t
        // uses 'x' as the new byte.
        char to = t.empty() ? 'x' : t[0];
        k.change(c, to, a, b == 0 ? UINT_MAX : b);
        unsigned left = b == 0 ? UINT_MAX : b;
        for (size_t i = a == 0 ? 0 : a - 1; i < m.size() && left > 0; ++i)
            if (m[i] == c) {
                m[i] = to;
                --left;
            }
        break;
    }
    case 6: // remove: start 0 or beyond the length removes nothing
        k.remove(a, b);
        if (a >= 1 && a <= m.size())
            m.erase(a - 1, b);
        break;
    case 7: {
        // out starts as "stale", so the check shows parse overwrites it. out gets the text before
        // the first c and k keeps the text after it. Example: "k=v" with '=' gives out "k" and k
        // "v". If c is absent, out takes everything and k becomes empty.
        KRVString out("stale");
        k.parse(out, c);
        size_t p = m.find(c);
        if (p == std::string::npos) {
            MCHECK(str(out) == m);
            m.clear();
        } else {
            MCHECK(str(out) == m.substr(0, p));
            m.erase(0, p + 1);
        }
        break;
    }
    case 8: {
        k.strip();
        size_t e = m.size();
        while (e > 0 && isWhite(m[e - 1]))
            --e;
        size_t s = 0;
        while (s < e && isWhite(m[s]))
            ++s;
        m = m.substr(s, e - s);
        break;
    }
    case 9: {
        k.stripLeading(c);
        size_t i = m.find_first_not_of(c);
        m = i == std::string::npos ? "" : m.substr(i);
        break;
    }
    case 10: {
        k.stripTrailing(c);
        size_t i = m.find_last_not_of(c);
        m = i == std::string::npos ? "" : m.substr(0, i + 1);
        break;
    }
    case 11:
        k.upperCase();
        m = upper(m);
        break;
    case 12:
        k.lowerCase();
        m = lower(m);
        break;
    case 13:
        // Unlike IString step 6, padding is always blanks.
        k.leftJustify(a);
        if (a <= m.size())
            m.resize(a);
        else
            m.append(a - m.size(), ' ');
        break;
    case 14: {
        // The overlay starts at the first byte. Example: "abc" with "XY" gives "XYc", and a longer
        // t extends the string.
        k.overlayWith(kstr(t));
        if (t.size() > m.size())
            m.resize(t.size());
        m.replace(0, t.size(), t);
        break;
    }
    case 15: { // in-place byte write, then a class-library search must see it
        if (m.empty())
            return;
        // i runs from 1 to the length. The lastIndexOf after the write shows whether the
        // class-library copy still holds the old byte.
        unsigned i = 1 + a % static_cast<unsigned>(m.size());
        k[i] = c;
        m[i - 1] = c;
        MCHECK(k.lastIndexOf(kstr(t)) == findLast(m, t, UINT_MAX));
        break;
    }
    case 16: { // searches
        MCHECK(k.indexOf(kstr(t), a) == findFrom(m, t, a));
        MCHECK(k.indexOfWithinSBCS(kstr(t), a) == findFrom(m, t, a));
        MCHECK(k.lastIndexOf(kstr(t), a == 0 ? UINT_MAX : a) ==
              findLast(m, t, a == 0 ? UINT_MAX : a));
        unsigned any = 0;
        if (!t.empty())
            for (size_t i = a == 0 ? 0 : a - 1; i < m.size(); ++i)
                if (t.find(m[i]) != std::string::npos) {
                    any = static_cast<unsigned>(i + 1);
                    break;
                }
        MCHECK(k.indexOfAnyOf(kstr(t), a) == any);
        // includes takes a C string, so t and the model are both cut at the first NUL.
        MCHECK(k.includes(std::string(t.c_str()).c_str()) ==
              (findFrom(m, std::string(t.c_str()), 1) != 0));
        break;
    }
    case 17: { // substrings
        size_t st = a == 0 ? 0 : a - 1;
        MCHECK(str(k.subString(a, b)) == (st < m.size() ? m.substr(st, b) : ""));
        std::string rest = a > m.size() ? "" : m.substr(st);
        // The expected rest is also cut at its first NUL.
        MCHECK(str(k.subString(a)) == std::string(rest.c_str()));
        break;
    }
    case 18: { // words
        Words w(m);
        MCHECK(k.numWords() == w.spans.size());
        // n runs from 0 to one past the last word, so both out-of-range cases are tried.
        unsigned n = a % (w.spans.size() + 2);
        if (n >= 1 && n <= w.spans.size()) {
            auto sp = w.spans[n - 1];
            MCHECK(str(k.word(n)) == m.substr(sp.first, sp.second - sp.first));
            MCHECK(k.indexOfWord(n) == sp.first + 1);
            MCHECK(k.lengthOfWord(n) == sp.second - sp.first);
            unsigned cnt = b % 4;
            std::string exp;
            if (cnt > 0) {
                // words(n, cnt) runs from word n to the end of word n+cnt-1, or to the end of m
                // when fewer words remain. Example: "a bb c" with n 2, cnt 3 gives "bb c". A cnt
                // of 0 gives "".
                size_t last = n - 1 + cnt;
                size_t end = last <= w.spans.size() ? w.spans[last - 1].second : m.size();
                exp = m.substr(sp.first, end - sp.first);
            }
            MCHECK(str(k.words(n, cnt)) == exp);
        } else {
            MCHECK(k.word(n).length() == 0);
            MCHECK(k.indexOfWord(n) == 0);
        }
        break;
    }
    case 19: { // removeWords: the range of words(), white space after it stays
        Words w(m);
        unsigned n = a % (w.spans.size() + 2);
        unsigned cnt = b % 4;
        k.removeWords(n, cnt);
        // Only the text between the start of word n and that end is removed. White space before
        // and after it stays.
        if (n >= 1 && n <= w.spans.size() && cnt > 0) {
            size_t last = n - 1 + cnt;
            size_t end = last <= w.spans.size() ? w.spans[last - 1].second : m.size();
            m.erase(w.spans[n - 1].first, end - w.spans[n - 1].first);
        }
        break;
    }
    case 20: { // concatenation and comparison
        KRVString r = k + kstr(t);
        MCHECK(str(r) == m + t);
        MCHECK((k == kstr(t)) == (m == t));
        // Ordering is by length first and bytes only on equal lengths. Example: "b" < "aa" holds.
        bool less = m.size() != t.size() ? m.size() < t.size()
                                         : std::memcmp(m.data(), t.data(), m.size()) < 0;
        MCHECK((k < kstr(t)) == less);
        break;
    }
    case 21: { // numbers as strtol reads them
        // z stops at the first NUL, the same text strtol and strtoul would see.
        std::string z(m.c_str());
        MCHECK(k.asInt() == std::strtol(z.c_str(), nullptr, 10));
        MCHECK(k.asUnsigned() == std::strtoul(z.c_str(), nullptr, 10));
        break;
    }
    case 22: {
        k = kstr(t);
        m = t;
        break;
    }
    default: { // the IString round trip keeps every byte
        KRVString back(k.getIString());
        MCHECK(str(back) == m);
        break;
    }
    }
    if (!gExact)
        m = str(k);
    checkKrv(k, m);
    checkKrv(copy, before);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    unsetenv("VOPRA_I18N");
    if (gDbcs) {
        // The double-byte build fails at start-up when the ja_JP.eucJP locale is not installed.
        CHECK(std::setlocale(LC_ALL, "ja_JP.eucJP") != nullptr);
        IString::enableInternationalization(true);
    } else {
        IString::disableInternationalization();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16 * 1024)
        return 0;
    FuzzedDataProvider in(data, size);
    // The two kinds of string start from the same text but keep separate models, because each step
    // edits only one of them.
    std::string start = in.ConsumeRandomLengthString(256);
    IString s = istr(start);
    KRVString k = kstr(start);
    std::string ms = start;
    std::string mk = start;
    // At most 64 steps run, and each input bool picks an IString step or a KRVString step.
    for (int steps = 0; steps < 64 && in.remaining_bytes() > 0; ++steps) {
        if (in.ConsumeBool())
            stepIString(in, s, ms);
        else
            stepKrv(in, k, mk);
    }
    return 0;
}
