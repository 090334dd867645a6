// Message formatting: header stamp, prefixes, error-number conversions and the
// positional substitution of values. Texts are data: conversions are parsed here and
// each value is rendered on its own, so no text ever reaches printf as a format.
#include "psa/psaInternal.h"

#include <cstring>
#include <ctime>

// Copies at most the room left before the last byte and drops the rest. For example, with 5 bytes
// of room and n of 8, 5 bytes are copied. data always ends in a NUL afterwards.
void _psaBuf::add(const char* s, size_t n) {
    size_t room = sizeof(data) - 1 - len;
    if (n > room)
        n = room;
    std::memcpy(data + len, s, n);
    len += n;
    data[len] = '\0';
}

void _psaBuf::add(const char* s) {
    if (s)
        add(s, std::strlen(s));
}

// Writes local time as month/day hours:minutes:seconds, zero-padded, with no year, followed by one
// blank.
void _psaTimeStamp(_psaBuf& out) {
    time_t now = time(nullptr);
    struct tm tmv {};
    localtime_r(&now, &tmv);
    char stamp[64];
    int n = snprintf(stamp, sizeof stamp, "%02d/%02d %02d:%02d:%02d ", tmv.tm_mon + 1, tmv.tm_mday,
                     tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    if (n > 0)
        out.add(stamp, static_cast<size_t>(n));
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads "%N$" at p (p at '%'): returns N (1..999) and sets *after past '$', else 0.
int positional(const char* p, const char** after) {
    // Reads at most three digits. "%1234$s" reads 123, finds '4' where '$' must be, and returns 0;
    // "%0$s" also returns 0.
    const char* q = p + 1;
    int n = 0;
    int digits = 0;
    while (isDigit(*q) && digits < 3) {
        n = n * 10 + (*q - '0');
        ++q;
        ++digits;
    }
    if (digits == 0 || *q != '$' || n == 0)
        return 0;
    *after = q + 1;
    return n;
}

bool isErrnoConversion(char c) {
    return c == 'm' || c == 'y';
}

void addNumber(_psaBuf& out, long long v) {
    char num[32];
    int n = snprintf(num, sizeof num, "%lld", v);
    if (n > 0)
        out.add(num, static_cast<size_t>(n));
}

} // namespace

// Runs two passes over the text. The first collects the positions of "%N$m" and "%N$y", up to 64
// of them. The second replaces each 'm' or 'y' conversion with " err " and renumbers the
// positional conversions above a removed one. For example, "%1$m %2$s" becomes " <err>  %1$s",
// because position 2 drops to 1.
void _psaResolveErrno(const char* text, int err, _psaBuf& out) {
    if (!text)
        return;
    // Positions named by removed conversions, so higher positions can be lowered.
    int removed[64];
    int removedCount = 0;
    for (const char* p = text; *p; ++p) {
        if (*p != '%')
            continue;
        // Skips "%%" here so that a following "1$m" is not taken as a conversion.
        if (p[1] == '%') {
            ++p;
            continue;
        }
        const char* after = nullptr;
        int n = positional(p, &after);
        if (n && isErrnoConversion(*after) && removedCount < 64)
            removed[removedCount++] = n;
    }
    for (const char* p = text; *p;) {
        if (*p != '%') {
            out.addChar(*p++);
            continue;
        }
        if (p[1] == '%') {
            // "%%" is kept as two characters; _psaSubstitute later turns it into one '%'.
            out.add(p, 2);
            p += 2;
            continue;
        }
        // A plain "%m" or "%y" names no position, so it lowers no other position.
        if (isErrnoConversion(p[1])) {
            out.addChar(' ');
            addNumber(out, err);
            out.addChar(' ');
            p += 2;
            continue;
        }
        const char* after = nullptr;
        int n = positional(p, &after);
        // A non-positional conversion such as "%s" is copied one character at a time and left for
        // _psaSubstitute.
        if (!n) {
            out.addChar(*p++);
            continue;
        }
        if (isErrnoConversion(*after)) {
            out.addChar(' ');
            addNumber(out, err);
            out.addChar(' ');
            p = after + 1;
            continue;
        }
        // Each removed position below n lowers n by one. For example, with removed {1, 3}, "%4$"
        // becomes "%2$"; the text after '$' is copied by later iterations.
        int lowered = n;
        for (int i = 0; i < removedCount; ++i)
            if (removed[i] < n)
                --lowered;
        out.addChar('%');
        addNumber(out, lowered);
        out.addChar('$');
        p = after;
    }
}

namespace {

// The test for a non-zero c is needed because strchr also matches the terminating NUL.
bool isConversion(char c) {
    return c && std::strchr("sdiuxXocfFeEgG", c) != nullptr;
}

// Renders one value for a parsed conversion. Flags, width and precision come from the text and
// are bounded; the format handed to snprintf is built here from known pieces only.
void renderValue(_psaBuf& out, const psaValue& v, const char* flags, int width, int precision,
                 char conv) {
    bool floating = std::strchr("fFeEgG", conv) != nullptr;
    bool textual = v.kind == psaValue::Text;
    // Texts keep only the justification flag; other flags mean nothing for them.
    const char* useFlags = textual ? (std::strchr(flags, '-') ? "-" : "") : flags;
    char fmt[48];
    // The format is '%', the flags (at most 7), the width and the precision, then the conversion.
    // Width and precision are capped at 2999 by _psaSubstitute, so the result fits in 48 bytes.
    int k = snprintf(fmt, sizeof fmt, "%%%s", useFlags);
    if (width > 0)
        k += snprintf(fmt + k, sizeof fmt - static_cast<size_t>(k), "%d", width);
    // A precision is left out for a double under a non-floating conversion, because that case
    // supplies its own ".0f". For example, "%.2d" with 2.7 renders as "%.0f", giving 3.
    if (precision >= 0 && !(v.kind == psaValue::Double && !floating))
        k += snprintf(fmt + k, sizeof fmt - static_cast<size_t>(k), ".%d", precision);
    char* tail = fmt + k;
    size_t room = sizeof fmt - static_cast<size_t>(k);
    char result[PSA_FORMAT_BUFFER];
    int n = 0;
    switch (v.kind) {
    case psaValue::Int:
    case psaValue::UInt:
        if (floating) {
            snprintf(tail, room, "%c", conv);
            double d =
                v.kind == psaValue::Int ? static_cast<double>(v.i) : static_cast<double>(v.u);
            n = snprintf(result, sizeof result, fmt, d);
        } else if (conv == 'c') {
            snprintf(tail, room, "c");
            long long c = v.kind == psaValue::Int ? v.i : static_cast<long long>(v.u);
            n = snprintf(result, sizeof result, fmt,
                         static_cast<int>(static_cast<unsigned char>(c)));
        } else if (v.kind == psaValue::Int && (conv == 'd' || conv == 'i' || conv == 's')) {
            snprintf(tail, room, "lld");
            n = snprintf(result, sizeof result, fmt, v.i);
        } else {
            char c = (conv == 's' || conv == 'd' || conv == 'i') ? 'u' : conv;
            snprintf(tail, room, "ll%c", c);
            unsigned long long u =
                v.kind == psaValue::UInt ? v.u : static_cast<unsigned long long>(v.i);
            n = snprintf(result, sizeof result, fmt, u);
        }
        break;
    case psaValue::Double:
        if (floating)
            snprintf(tail, room, "%c", conv);
        else
            snprintf(tail, room, "%s", conv == 's' ? "g" : ".0f");
        n = snprintf(result, sizeof result, fmt, v.d);
        break;
    // Covers Text and also NameOut, which _psaSubstitute never passes here; a null text prints as
    // empty.
    default:
        snprintf(tail, room, "s");
        n = snprintf(result, sizeof result, fmt, v.text ? v.text : "");
        break;
    }
    // snprintf returns the length it would have written, so the copy is capped at the bytes that
    // are really in result.
    if (n > 0) {
        size_t len =
            static_cast<size_t>(n) < sizeof result ? static_cast<size_t>(n) : sizeof result - 1;
        out.add(result, len);
    }
}

} // namespace

// Parses each conversion as an optional "N$", flags, width, precision, length modifiers and a
// conversion character, then renders the matching value on its own with renderValue.
void _psaSubstitute(const char* text, int valueCount, const psaValue* values, _psaBuf& out) {
    if (!text)
        return;
    int next = 0;
    for (const char* p = text; *p;) {
        if (*p != '%') {
            out.addChar(*p++);
            continue;
        }
        if (p[1] == '%') {
            out.addChar('%');
            p += 2;
            continue;
        }
        const char* start = p;
        const char* q = p + 1;
        int pos = positional(p, &q);
        // positional changes q only on success, so q is reset to just past the '%'.
        if (!pos)
            q = p + 1;
        char flags[8] = {};
        int nf = 0;
        while (*q && std::strchr("-+ #0'", *q)) {
            // The apostrophe flag is accepted and dropped; flags beyond seven are dropped too.
            if (nf < 7 && *q != '\'')
                flags[nf++] = *q;
            ++q;
        }
        int width = 0;
        bool bad = false;
        int digits = 0;
        // Past four digits the conversion is malformed; stop adding so a long
        // run of digits cannot overflow.
        while (isDigit(*q)) {
            if (++digits > 4)
                bad = true;
            else
                width = width * 10 + (*q - '0');
            ++q;
        }
        int precision = -1;
        if (*q == '.') {
            ++q;
            precision = 0;
            digits = 0;
            while (isDigit(*q)) {
                if (++digits > 4)
                    bad = true;
                else
                    precision = precision * 10 + (*q - '0');
                ++q;
            }
        }
        // Length modifiers are skipped: the value's kind, not the text, decides its size.
        while (*q && std::strchr("hlLqjzt", *q))
            ++q;
        char conv = *q;
        // Unknown conversions such as "%n" or "%p" also land here; only the '%' is copied, and the
        // letters that follow are copied as plain text.
        if (bad || !isConversion(conv)) {
            // Malformed: the '%' stays as text and scanning goes on after it.
            out.addChar(*p++);
            continue;
        }
        ++q;
        // The counter advances only for non-positional conversions. So in "%2$s %s", the "%s"
        // takes the first value.
        int index = pos ? pos - 1 : next++;
        // A conversion without a value, or naming a psaNameOut, is copied exactly as written, from
        // the '%' to the conversion character.
        if (index < 0 || index >= valueCount || values[index].kind == psaValue::NameOut) {
            out.add(start, static_cast<size_t>(q - start));
        } else {
            if (width > PSA_FORMAT_BUFFER - 1)
                width = PSA_FORMAT_BUFFER - 1;
            if (precision > PSA_FORMAT_BUFFER - 1)
                precision = PSA_FORMAT_BUFFER - 1;
            renderValue(out, values[index], flags, width, precision, conv);
        }
        p = q;
    }
}

// Builds the severity prefix, the nesting dots and name, the definition prefix with one blank, and
// the text. The whole string then goes through error-number resolution and substitution, so a '%'
// inside a prefix or a nesting name is parsed as a conversion too.
void _psaFormatMessage(const psaSeverity* sev, uint32_t options, const char* prefix,
                       const char* text, int err, int valueCount, const psaValue* values,
                       _psaBuf& out) {
    _psaBuf raw;
    if (sev && sev->prefix)
        raw.add(sev->prefix);
    if (options & PSA_OPT_NESTING) {
        _psaAnchor* a = _psaGetAnchor(false);
        if (a) {
            _psaLockGuard g(a->nestingLock);
            if (a->nesting) {
                for (int i = 0; i < a->nesting->levels && i < PSA_FORMAT_BUFFER; ++i)
                    raw.add("..", 2);
                raw.add(a->nesting->name);
                raw.add(": ", 2);
            }
        }
    }
    if (prefix) {
        raw.add(prefix);
        raw.addChar(' ');
    }
    raw.add(text);
    _psaBuf resolved;
    _psaResolveErrno(raw.c_str(), err, resolved);
    _psaSubstitute(resolved.c_str(), valueCount, values, out);
    // A newline is added unless PSA_OPT_NO_NEWLINE is set or the message already ends in one.
    if (!(options & PSA_OPT_NO_NEWLINE) && (out.len == 0 || out.data[out.len - 1] != '\n'))
        out.addChar('\n');
}
