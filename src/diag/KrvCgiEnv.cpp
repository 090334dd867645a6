// CGI environment utilities: host values, code pages and
// converters, catalog texts for HTML, and the platform's constant answers.
#include "diag/KrvCgiEnv.h"

#include <clocale>
#include <cstdlib>

#include "fs/KRVFactory.h"
#include "psa/KrvTrace.h"
#include "text/KRVLang.h"

KRVString krvProcessName;

KRVString krvEnvValue(const char* name) {
    // An unset variable yields an empty string, so callers test length rather than null.
    const char* v = std::getenv(name);
    return KRVString(v != nullptr ? v : "");
}

// ---- Host and server values ----------------------------------------------------

KRVString getKrvHostValue(Converter* converter) {
    KRV_TRACE(0x350D);
    (void)converter;
    // HTTP_HOST is preferred; SERVER_NAME is used when it is unset or empty.
    KRVString host = krvEnvValue("HTTP_HOST");
    if (host.length() == 0)
        host = krvEnvValue("SERVER_NAME");
    // Only when indexOfWithinSBCS reports 0 for ':' is SERVER_PORT considered; port 8080 appends
    // ":8080", while port 80 or an unset port leaves the host unchanged.
    if (host.indexOfWithinSBCS(':') == 0) {
        KRVString port = krvEnvValue("SERVER_PORT");
        if (port.length() != 0 && port != "80") {
            host += ':';
            host += port;
        }
    }
    return host;
}

KRVString getKrvWebIpAddress(Converter* converter) {
    KRV_TRACE(0x350E);
    (void)converter;
    // SERVER_NAME as set, empty when unset, with no port appended.
    return krvEnvValue("SERVER_NAME");
}

// ---- Code pages and converters -------------------------------------------------

KRVString getTargetCodePageFromLocale(const KRVString& locale, KRVString& codePage) {
    KRV_TRACE(0x350F);
    // Default kept when no row matches.
    codePage = KRVString("88591");
    // Rows are scanned until one with a null locale; the first row whose managerNLV equals locale
    // supplies codeSet, which is both stored in codePage and returned.
    for (const KrvLangLocale* row = LangLocaleArray; row->locale != nullptr; ++row) {
        if (locale == row->managerNLV) {
            codePage = KRVString(row->codeSet);
            break;
        }
    }
    return codePage;
}

ConverterPtr getUCS2ToTargetConverter(const KRVString& target) {
    KRV_TRACE(0x3510);
    // A "unicode" target yields a null converter; otherwise the factory gets target and "unicode",
    // in the opposite order from getTargetToUCS2Converter.
    if (target == "unicode")
        return nullptr;
    KRVString to(target);
    return KRVFactory::makeConverter(static_cast<char*>(to), "unicode");
}

ConverterPtr getTargetToUCS2Converter(const KRVString& target) {
    KRV_TRACE(0x3511);
    if (target == "unicode")
        return nullptr;
    KRVString from(target);
    return KRVFactory::makeConverter("unicode", static_cast<char*>(from));
}

ConverterPtr getLatin1ToTargetConverter(const KRVString& target) {
    KRV_TRACE(0x3512);
    (void)target;
    return nullptr;
}

ConverterPtr getTargetToLatin1Converter(const KRVString& target) {
    KRV_TRACE(0x3513);
    (void)target;
    return nullptr;
}

ConverterPtr getCodeToJobConverter() {
    KRV_TRACE(0x3514);
    return nullptr;
}

ConverterPtr getJobToCodeConverter() {
    KRV_TRACE(0x3515);
    return nullptr;
}

KRVString getNonCgiCodePage() {
    KRV_TRACE(0x3516);
    return KRVString("00000");
}

KRVString getLangIdFromPlatform(const KRVString& langId, error_code_struct& error,
                                KRVString feature) {
    KRV_TRACE(0x3517);
    (void)langId;
    (void)error;
    (void)feature;
    // A null second argument only queries the current setting without changing it; a null answer
    // gives an empty string.
    const char* name = std::setlocale(LC_ALL, nullptr);
    return KRVString(name != nullptr ? name : "");
}

// ---- Messages and texts ----------------------------------------------------------

void processMessageText(KRVString& text) {
    KRV_TRACE(0x3518);
    // Each of the three markers is rewritten as a paragraph tag, "&P" first.
    text.change("&P", "<P>");
    text.change("&N", "<P>");
    text.change("&B", "<P>");
}

void insertLineFeeds(KRVString& text) {
    KRV_TRACE(0x3519);
    (void)text;
}

int sendEscpMsgUp(KRVString id, const void* data, int length) {
    KRV_TRACE(0x351A);
    (void)id;
    (void)data;
    (void)length;
    return 0;
}

void logLangIdMappingError(const KRVString& errorId, const KRVString& text1,
                           const KRVString& text2) {
    // Entered by hand: zrdk_LogFFDC records this operation's leave.
    krvtrace::enter(0x3520);
    KRVString id(errorId), t1(text1), t2(text2);
    // The error id is captured with the same code as enter, then both texts, before zrdk_LogFFDC
    // is called.
    krvtrace::captureStart(static_cast<char*>(id), 0, 0x3520);
    krvtrace::captureText(static_cast<char*>(t1));
    krvtrace::captureText(static_cast<char*>(t2));
    zrdk_LogFFDC(0);
}

// ---- Constant answers -------------------------------------------------------------

void getProductId(KRVString& id) {
    KRV_TRACE(0x351B);
    id = KRVString("5799Z42");
}

KRVString getPlatformValue() {
    KRV_TRACE(0x351C);
    return KRVString("OKT");
}

KRVString getShowLogonValue() {
    KRV_TRACE(0x351D);
    return KRVString("NO");
}

char getBrowserCodPDirPrefix(const KRVString& locale) {
    KRV_TRACE(0x351F);
    (void)locale;
    // The locale is ignored; the answer is always '*'.
    return '*';
}

void getNLVLibrary(KRVString nlv, KRVString& library) {
    KRV_TRACE(0x3521);
    (void)nlv;
    (void)library;
}

int getLoadId(const KRVString& product, const KRVString& option, KRVString& loadId,
              KRVString& library, error_code_struct& error) {
    KRV_TRACE(0x3522);
    (void)product;
    (void)option;
    (void)loadId;
    (void)library;
    (void)error;
    return 0;
}
