// Value, origin and version rules of the save request.
#include "cgi/KRSaveRules.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text/Converter.h"

KrvValueVerdict checkSaveValue(const KRVString& value, Converter* toUcs2) {
    // Without a converter each byte is one character: any byte below 0x20 and 0x7F are control
    // characters, and bytes from 0x80 up pass. The length is checked only after the control scan.
    if (toUcs2 == nullptr) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(static_cast<char*>(value));
        for (unsigned i = 0; i < value.length(); ++i)
            if (p[i] < 0x20 || p[i] == 0x7F)
                return KRV_VALUE_CONTROL;
        return value.length() > KRV_SAVE_VALUE_MAX ? KRV_VALUE_TOO_LONG : KRV_VALUE_OK;
    }
    if (value.length() == 0)
        return KRV_VALUE_OK;
    // Printable ASCII is the same character in every page code set and in UCS-2.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(static_cast<char*>(value));
    // The fast path applies only to values within the maximum. A longer all-ASCII value falls
    // through to the conversion and fails there on its code unit count.
    bool ascii = value.length() <= KRV_SAVE_VALUE_MAX;
    for (unsigned i = 0; ascii && i < value.length(); ++i)
        ascii = bytes[i] >= 0x20 && bytes[i] < 0x7F;
    if (ascii)
        return KRV_VALUE_OK;
    // Three bytes out per byte in is the whole-string limit; a value that long is
    // refused anyway.
    if (value.length() > 4 * KRV_SAVE_VALUE_MAX)
        return KRV_VALUE_TOO_LONG;
    KRVString in(value);
    KRVString out;
    int rc = 0;
    // A failed conversion or an odd byte count cannot be read as UCS-2 code units.
    if (toUcs2->Convert(in, out, rc) != 0 || out.length() % 2 != 0)
        return KRV_VALUE_UNREPRESENTABLE;
    const char* p = out;
    const unsigned units = out.length() / 2;
    for (unsigned i = 0; i < units; ++i) {
        uint16_t c;
        // memcpy reads each code unit without assuming the buffer is 2-byte aligned; the
        // converter's output is taken in host order.
        std::memcpy(&c, p + 2 * i, 2);
        // 0x7F through 0x9F covers DEL and the C1 controls.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return KRV_VALUE_CONTROL;
        // Surrogates are not characters of UCS-2.
        if (c >= 0xD800 && c <= 0xDFFF)
            return KRV_VALUE_UNREPRESENTABLE;
    }
    // The limit is counted in converted code units, not in input bytes.
    return units > KRV_SAVE_VALUE_MAX ? KRV_VALUE_TOO_LONG : KRV_VALUE_OK;
}

KRVString trimValue(const KRVString& value) {
    const char* p = value;
    unsigned b = 0, e = value.length();
    // Only spaces and tabs are trimmed; a value made only of them becomes empty.
    while (b < e && (p[b] == ' ' || p[b] == '\t'))
        ++b;
    while (e > b && (p[e - 1] == ' ' || p[e - 1] == '\t'))
        --e;
    return KRVString(p + b, e - b);
}

namespace {

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// host[:port] without the scheme's default port.
std::string authority(std::string hostPort, const std::string& scheme) {
    hostPort = lower(hostPort);
    const std::string dflt = scheme == "https" ? ":443" : scheme == "http" ? ":80" : "";
    // "H.Example:443" with https becomes "h.example"; "h:8443" keeps its port, since its last four
    // characters are not ":443". For other schemes nothing is stripped.
    if (!dflt.empty() && hostPort.size() > dflt.size() &&
        hostPort.compare(hostPort.size() - dflt.size(), dflt.size(), dflt) == 0 &&
        hostPort.find(']', hostPort.size() - dflt.size()) == std::string::npos)
        hostPort.resize(hostPort.size() - dflt.size());
    return hostPort;
}

} // namespace

bool isSameOrigin(const std::string& origin, const std::string& referer, const std::string& host) {
    // HTTP_ORIGIN wins whenever it is set; the referer is not consulted then, even if the origin
    // fails.
    const std::string& url = origin.empty() ? referer : origin;
    const size_t sep = url.find("://");
    if (url.empty() || host.empty() || sep == std::string::npos)
        return false;
    const std::string scheme = lower(url.substr(0, sep));
    if (scheme != "http" && scheme != "https")
        return false;
    const size_t start = sep + 3;
    // The authority ends at the first "/", "?" or "#", so paths, queries and fragments are not
    // compared.
    const size_t end = url.find_first_of("/?#", start);
    std::string auth =
        url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Credentials in a referrer are not part of the host.
    if (auth.find('@') != std::string::npos || auth.empty())
        return false;
    return authority(auth, scheme) == authority(host, scheme);
}

std::string fileVersionText(const std::string& bytes, bool exists) {
    // A missing file and an existing empty file get different texts: the empty file still gets the
    // "v...-0" form.
    if (!exists)
        return "none";
    uint64_t h = 14695981039346656037ULL; // FNV-1a offset basis
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    char text[48];
    // The text is at most 35 characters (1 + 16 + 1 + 16 + NUL), so 48 bytes always hold it.
    std::snprintf(text, sizeof text, "v%016llx-%zx", static_cast<unsigned long long>(h),
                  bytes.size());
    return text;
}
