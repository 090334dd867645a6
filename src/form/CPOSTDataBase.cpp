// CPOSTDataBase: decoding of the URL-encoded form body into keyed entries.
#include "form/CPOSTDataBase.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "diag/KrvMessage.h"
#include "form/POSTentry.h"
#include "fs/KRVFactory.h"
#include "psa/KrvTrace.h"
#include "text/Converter.h"
#include "text/KrvConvertText.h"
#include "text/KRVLang.h"

namespace {

KRVString toKrv(const std::string& s) {
    return KRVString(s.data(), static_cast<unsigned>(s.size()));
}

} // namespace

CPOSTDataBase::CPOSTDataBase() : received(0), valueConverter(nullptr) {
    KRV_TRACE(0x2704);
}

CPOSTDataBase::~CPOSTDataBase() {
    KRV_TRACE(0x2705);
}

int CPOSTDataBase::GetPOSTData() {
    KRV_TRACE(0x2706);
    // This is set before the method check, so every POST reports as received, even one whose body
    // then fails to read.
    received = 1;
    const char* method = std::getenv("REQUEST_METHOD");
    if (method == nullptr || std::strcmp(method, "POST") != 0) {
        KRV_TRACE_POINT(0x2706, 1);
        received = 0;
        return 0;
    }

    KRVString work;
    int rc = ReadPOSTIn(work);
    // An empty body (rc 0) and a read failure (rc non-zero, data left empty) both end here with no
    // entries.
    if (work.length() == 0) {
        KRV_TRACE_POINT(0x2706, 2);
        KRV_TRACE_VALUE(rc);
        return rc;
    }
    Converter* given = nullptr;
    rc = SetConverter(given);
    // From here the form owns the converter. It is freed at the end of this method, or on the
    // error return below when the form is destroyed or this method runs again.
    escapeConverter.reset(given);
    if (rc != 0) {
        KRV_TRACE_POINT(0x2706, 3);
        KRV_TRACE_VALUE(rc);
        return rc;
    }

    // rawData keeps the body as read, without the '&' appended next.
    rawData = work;
    // The appended '&' closes the last pair, so Internationalize finds an end for a locale field
    // that comes last in the body.
    work += "&";
    Internationalize(work);
    decodePairs(work);
    escapeConverter.reset();
    return rc;
}

void CPOSTDataBase::decodePairs(const KRVString& work) {
    KRV_TRACE(0x2707);
    // The separators are ASCII bytes that never occur inside a double-byte
    // character of the supported code sets, so a byte scan finds the same
    // positions as a character scan and keeps large bodies linear.
    std::string_view text = work.bytes();

    // Values are joined here and the entries made at the end, so that a body
    // full of repeated or distinct names does not cost quadratic time.
    struct Field {
        KRVString name;
        std::string value;
    };
    std::vector<Field> fields;
    std::unordered_map<std::string, size_t> index;

    size_t pos = 0;
    while (pos < text.size()) {
        size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos)
            amp = text.size();
        std::string_view pair = text.substr(pos, amp - pos);
        // When no '&' remains, pos becomes size + 1 and the loop ends.
        pos = amp + 1;
        if (pair.empty())
            continue; // "&&"

        size_t eq = pair.find('=');
        std::string_view nameBytes = pair.substr(0, eq); // whole pair without '='
        KRVString value;
        // A pair such as "a=" gets an empty value and skips escape decoding.
        if (eq != std::string_view::npos && eq + 1 < pair.size()) {
            std::string_view v = pair.substr(eq + 1);
            value = KRVString(v.data(), static_cast<unsigned>(v.size()));
            value.change('+', ' ');
            ConvertEscapeChars(value);
        }

        std::string name(nameBytes);
        for (char& c : name)
            if (c == '+')
                c = ' ';

        // Example: "a=1&a=2&b=3" gives two entries, a = "1,2" and b = "3". The name is compared
        // after the '+' replacement, so "x+y" and "x y" join into one entry.
        auto it = index.find(name);
        if (it != index.end()) {
            std::string& joined = fields[it->second].value;
            joined += ',';
            joined.append(value.bytes());
            continue;
        }
        // Only the first value of a name passes through the value converter; values joined later
        // are appended as decoded.
        krvConvertOrKeep(valueConverter, value);
        fields.push_back(Field{toKrv(name), std::string(value.bytes())});
        index.emplace(std::move(name), fields.size() - 1);
    }

    // Entries are created from fields, so they appear in the order their names first occurred.
    for (Field& f : fields)
        emplace<POSTentry>(f.name, toKrv(f.value));
    KRV_TRACE_POINT(0x2707, 1);
    KRV_TRACE_VALUE(numberOfElements());
}

KRVString CPOSTDataBase::ValueOf(const KRVString& name) const {
    KRV_TRACE(0x2708);
    KRVElementCursor cursor(*this);
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
        POSTentry* e = static_cast<POSTentry*>(cursor.element());
        if (e != nullptr && e->keyMatched(name))
            return e->value;
    }
    return KRVString();
}

int CPOSTDataBase::HasEntry(const KRVString& name) const {
    KRVElementCursor cursor(*this);
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
        POSTentry* e = static_cast<POSTentry*>(cursor.element());
        if (e != nullptr && e->keyMatched(name))
            return 1;
    }
    return 0;
}

int CPOSTDataBase::NumberOfEntries() const {
    KRV_TRACE(0x2709);
    return numberOfElements();
}

int CPOSTDataBase::PostDataReceived() const {
    KRV_TRACE(0x270A);
    return received;
}

KRVString CPOSTDataBase::DumpNameValues() const {
    KRV_TRACE(0x270B);
    KRVString out;
    int n = 0;
    KRVElementCursor cursor(*this);
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
        const POSTentry* e = static_cast<const POSTentry*>(cursor.element());
        out += "Element ";
        // ++n numbers the entries from 1 in list order.
        out += KRVString(++n);
        out += "<br>\nName = ";
        out += e->name;
        out += "<br>\nvalue = ";
        out += e->value;
        out += "<br>\n<br>\n";
    }
    return out;
}

KRVString CPOSTDataBase::DumpRawData() const {
    KRV_TRACE(0x270C);
    KRVString out("Raw input data received via post is:<br>\n");
    out += rawData;
    out += "<br>\n<br>\n";
    return out;
}

void CPOSTDataBase::convertData(Converter* converter) {
    KRV_TRACE(0x270D);
    valueConverter = converter;
    if (converter == nullptr)
        return;
    KRVElementCursor cursor(*this);
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
        POSTentry* e = static_cast<POSTentry*>(cursor.element());
        int rc = 0;
        // The value is converted in place (source and target are the same string); the status in
        // rc is discarded.
        converter->Convert(e->value, e->value, rc);
    }
}

void CPOSTDataBase::ConvertEscapeChars(KRVString& text) {
    KRV_TRACE(0x270E);
    std::string_view in = text.bytes();
    // Text without a '%' is left untouched, which avoids a copy.
    if (in.find('%') == std::string_view::npos)
        return;
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        // A '%' too close to the end has no two digits to read: keep it.
        if (in[i] != '%' || i + 2 >= in.size()) {
            out += in[i++];
            continue;
        }
        // The digits are not checked: "%41" gives 16 * 4 + 1 = 65, and "%4G" gives 16 * 4 + 23 =
        // 87.
        int code = 16 * ConvertHexToDecimal(in[i + 1]) + ConvertHexToDecimal(in[i + 2]);
        KRVString ch(code);
        ch.d2c();
        krvConvertOrKeep(escapeConverter.get(), ch);
        out.append(ch.bytes());
        // The '%' and its two digits are consumed together.
        i += 3;
    }
    text = toKrv(out);
}

int CPOSTDataBase::ConvertHexToDecimal(char c) const {
    int code = static_cast<unsigned char>(c);
    // This subtracts 32, so 'c' becomes 'C' and then yields 12.
    if (code >= 'a' && code <= 'z')
        code -= 'a' - 'A';
    if (code >= 'A' && code <= 'F')
        return code - 'A' + 10;
    // Example: '7' is code 55, and 55 - 48 = 7.
    return code - 48;
}

void CPOSTDataBase::Internationalize(KRVString& data) {
    KRV_TRACE(0x270F);
    // indexOf returns 0 when the text is absent. Example: "a=1&KRV_TAG_LOCALE=JA_JP&" yields the
    // value "JA_JP".
    unsigned tag = data.indexOf("KRV_TAG_LOCALE");
    if (tag == 0)
        return;
    unsigned eq = data.indexOf('=', tag);
    if (eq == 0)
        return;
    // The '&' that GetPOSTData appends ensures a field placed last still has a closing '&'.
    unsigned amp = data.indexOf('&', eq + 1);
    if (amp == 0)
        return;
    KRVString value = data.subString(eq + 1, amp - eq - 1);
    value.change('+', ' ');
    ConvertEscapeChars(value);

    unsigned u = value.indexOf('_');
    if (u == 0)
        return;
    // Two characters must stand before the '_' to make a language_country pair.
    KRVString lc = u >= 3 ? value.subString(u - 2, 5) : KRVString();
    KRV_TRACE_POINT(0x270F, 1);
    KRV_TRACE_TEXT(static_cast<const char*>(value));
    if (value == lc) {
        int rc = 0;
        value = KRVLang::getLocaleStringFromLangCountry(lc, rc);
    }
    // A null result means the locale could not be set; the process locale stays as it was.
    if (KRVLang::setPlatformLocale(LC_ALL, static_cast<const char*>(value)) == nullptr) {
        KRV_TRACE_POINT(0x270F, 2);
        KrvMessage msg(KrvMessageId("KRV7042"));
        msg.addParm(value, 255);
        IString jobName, userName, jobNumber;
        getJobInfo(jobName, userName, jobNumber);
        msg.addParm(jobName, 20);
        msg.addParm(userName, 20);
        msg.addParm(jobNumber, 10);
        msg.sendMsg();
        return;
    }
    // lc is tested, not value, so a value that is longer than the five-character pair but holds
    // "JA_JP" around its first '_' also enables double-byte mode.
    if (lc == "JA_JP" || lc == "KO_KR" || lc == "ZH_TW" || lc == "ZH_CN") {
        if (!IString::isInternationalized())
            IString::enableInternationalization(true);
    }
}
