// CPOSTDataBase: decodes the URL-encoded form body into name/value entries,
// applies the locale the form names, and renders what was received for debugging.
#pragma once

#include "containers/KRVOwningElementList.h"
#include "fs/KRVFactory.h"
#include "text/KRVString.h"

class Converter;

// The entries are POSTentry objects in the order their names first occur; the
// decoded form owns them and deletes them with itself (those a registry clean-up
// has not deleted first). Derived classes supply reading the body and the
// converter for escaped characters.
class CPOSTDataBase : public KRVOwningElementList {
public:
    // Empty list, empty raw data, no converters.
    CPOSTDataBase();
    // Deletes the entries that are still registered (a registry clean-up may have
    // run first).
    ~CPOSTDataBase() override;
    CPOSTDataBase(const CPOSTDataBase&) = delete;
    CPOSTDataBase& operator=(const CPOSTDataBase&) = delete;

    // Reads, splits and decodes the body; call once per request.
    //  - REQUEST_METHOD other than exactly "POST": returns 0, PostDataReceived() 0,
    //    nothing read.
    //  - Otherwise PostDataReceived() is 1. A read failure returns ReadPOSTIn's
    //    status with no entries; an empty body returns 0 with no entries.
    //  - Pairs are split at '&' and at their first '='. '+' becomes blank in names
    //    and values; only values are %XX-decoded ('+' first, so %2B stays '+').
    //    A pair without '=' is that name with an empty value; an empty pair (two
    //    adjacent '&') is skipped; '=' within a value stays. A repeated name adds
    //    "," and the (unconverted) value to its entry; a new entry's value goes
    //    through the value converter when one is set.
    // Returns 0 on success.
    int GetPOSTData();

    // Value of the entry whose name equals name exactly; empty when none.
    KRVString ValueOf(const KRVString& name) const;
    // 1 when an entry named name exactly was received (also with an empty value).
    int HasEntry(const KRVString& name) const;
    // Number of entries (distinct names).
    int NumberOfEntries() const;
    // 1 when the request method was POST; 0 otherwise.
    int PostDataReceived() const;

    // "Element <n><br>\nName = <name><br>\nvalue = <value><br>\n<br>\n" per entry,
    // numbered from 1. No HTML escaping.
    KRVString DumpNameValues() const;
    // "Raw input data received via post is:<br>\n" + raw data + "<br>\n<br>\n".
    KRVString DumpRawData() const;

    // Keeps converter (not owned, may be null) as the value converter and converts
    // every stored value in place with it, in list order; statuses are ignored.
    void convertData(Converter* converter);

    // Decodes %XX escapes in place: 16 * digit(hi) + digit(lo) becomes the bytes of
    // that number (KRVString::d2c; an invalid, negative number gives nothing), each
    // passed through the escape converter when set. A '%' with fewer than two
    // characters after it stays as it is.
    void ConvertEscapeChars(KRVString& text);
    // 'a'..'f' and 'A'..'F' give 10..15; every other byte gives its (unsigned)
    // code minus 48 after lower-case letters were made upper case, so '0'..'9'
    // give 0..9 and 'z' gives 42.
    int ConvertHexToDecimal(char c) const;
    // Applies the locale in the first "KRV_TAG_LOCALE" field of data (searched as
    // a whole, data unchanged): a bare language_country value ("JA_JP") is mapped
    // to an installed locale, the process locale is set for all categories
    // (failure: message "KRV7042", locale unchanged), and for JA_JP, KO_KR, ZH_TW
    // and ZH_CN the class-library string type is switched into double-byte mode.
    // Nothing happens when the field, its '=', its closing '&' or a '_' in the
    // value is missing.
    void Internationalize(KRVString& data);

    // Reads the body into data (set empty first). 0, or a failure status with
    // data empty.
    virtual int ReadPOSTIn(KRVString& data) = 0;
    // Sets converter for escaped characters (may set null): a converter made by
    // KRVFactory, which the form then owns until decoding ends. Non-zero stops
    // decoding.
    virtual int SetConverter(Converter*& converter) = 0;

private:
    // Splits and decodes work (the body followed by "&").
    void decodePairs(const KRVString& work);

    int received;
    KRVString rawData;
    ConverterPtr escapeConverter; // only while GetPOSTData decodes
    Converter* valueConverter;
};
