// KRHtml: byte-wise HTML escaping for text content and attribute values.
#include "cgi/KRHtml.h"

#include <string>

namespace {

enum class Place { text, attribute, message };

// Entity for byte c at index i of an n-byte value, or null to copy it.
const char* entityFor(const char* p, unsigned i, unsigned n, Place place, bool keepEnds) {
    switch (p[i]) {
    case '&':
        if (place == Place::message && i + 1 < n &&
            (p[i + 1] == 'P' || p[i + 1] == 'N' || p[i + 1] == 'B'))
            return nullptr;
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        if (place != Place::attribute)
            return nullptr;
        if (keepEnds && (i == 0 || i + 1 == n))
            return nullptr;
        return "&quot;";
    case '\'':
        return place == Place::attribute ? "&#39;" : nullptr;
    case '\0':
        // A NUL has no place in a page; show it as the replacement character.
        return "&#xFFFD;";
    default:
        return nullptr;
    }
}

// Escaped bytes, built in a string that grows geometrically.
std::string escapedBytes(const char* p, unsigned n, Place place, bool keepEnds) {
    std::string out;
    if (p == nullptr)
        return out;
    out.reserve(n + 16);
    for (unsigned i = 0; i < n; ++i) {
        const char* entity = entityFor(p, i, n, place, keepEnds);
        if (entity != nullptr)
            out += entity;
        else
            out += p[i];
    }
    return out;
}

KRVString escaped(const KRVString& value, Place place, bool keepEnds) {
    std::string bytes = escapedBytes(static_cast<char*>(value), value.length(), place, keepEnds);
    return KRVString(bytes.data(), static_cast<unsigned>(bytes.size()));
}

} // namespace

KRVString KRHtml::escapeText(const KRVString& value) {
    return escaped(value, Place::text, false);
}

KRVString KRHtml::escapeAttribute(const KRVString& value, bool keepEnclosingQuotes) {
    return escaped(value, Place::attribute, keepEnclosingQuotes);
}

KRVString KRHtml::escapeMessageText(const KRVString& value) {
    return escaped(value, Place::message, false);
}
