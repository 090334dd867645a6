// KRMgrCGI: hidden variables, header and templates shared by all page classes.
#include "cgi/KRMgrCGI.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cgi/KRErrorPage.h"
#include "cgi/KRHtml.h"
#include "cgi/KRLangDir.h"
#include "cgi/KRTemplate.h"
#include "diag/KrvCgiEnv.h"
#include "diag/KrvIdentity.h"
#include "fs/KRVFactory.h"
#include "fs/KrvFile.h"
#include "fs/KrvFileCodes.h"
#include "fs/KrvInstallPaths.h"
#include "fs/KrvReadLimit.h"
#include "prefs/KrvClientTypes.h"
#include "psa/KrvTrace.h"
#include "text/Converter.h"
#include "text/KrvConversionException.h"
#include "text/KrvConvertText.h"
#include "text/KRVLang.h"

namespace {

// Scope codes paired with their form words. readScopeType parses through this table, and
// krvScopeWord and appendScopeType write back through it, so both directions stay the same.
struct ScopeWord {
    int code;
    const char* word;
};
const ScopeWord kScopes[] = {{KRV_SCOPE_SYSTEM, "SYSTEM"},
                             {KRV_SCOPE_TERM, "TERM"},
                             {KRV_SCOPE_USER, "USER"},
                             {KRV_SCOPE_GROUP, "GROUP"},
                             {KRV_SCOPE_GENERAL, "GENERAL"}};

// KRVString indexes from 1 to length, and the length counts embedded NUL bytes, so any NUL inside
// the value is found.
bool hasNul(const KRVString& s) {
    for (unsigned i = 1; i <= s.length(); ++i)
        if (s[i] == '\0')
            return true;
    return false;
}

// A raw byte pointer for C functions, which stop at the first NUL.
const char* cstr(const KRVString& s) {
    return static_cast<char*>(s);
}

// Reads the whole file again without its read converter and converts the
// text here, keeping what a lossy conversion (-2) produced.
int readLossy(KrvFile& file, Converter* readConverter, Converter* writeConverter, KRVString& text,
              int& rc) {
    // With no read converter the file yields its raw bytes. The converters are restored before any
    // return, so the file keeps them for closeFile.
    file.setConverters(nullptr, writeConverter);
    KRVString raw;
    int bytesRead = 0;
    int ok = file.readAllFile(raw, bytesRead, rc);
    file.setConverters(readConverter, writeConverter);
    if (!ok)
        return 0;
    if (!readConverter) {
        text = raw;
        return 1;
    }
    KRVString out;
    // Only -1 counts as failure. Any other result, including the lossy -2, keeps the converted
    // text.
    if (readConverter->Convert(raw, out, rc) == -1)
        return 0;
    text = out;
    return 1;
}

} // namespace

// A code not in the table gives the empty string.
const char* krvScopeWord(int scope) {
    for (const ScopeWord& s : kScopes)
        if (s.code == scope)
            return s.word;
    return "";
}

KRMgrCGI::KRMgrCGI()
    : headerWritten(0), quietErrors(0), scopeType(0), krvTerm(0), krvAdmin(0), environmentSet(0),
      quoteStr("\""), quoteEntity("&quot;"), errorCode(), isJavaCGI(0) {
    KRV_TRACE(0x1900);
    // This tells the calls that fill the error record how many bytes it holds.
    errorCode.bytesProvided = static_cast<int32_t>(sizeof(errorCode));

    // The locale is saved here so that the destructor can set it back.
    const char* current = std::setlocale(LC_ALL, nullptr);
    if (current)
        savedLocale = current;

    converters.set(KRV_CONV_CODE_TO_JOB, getCodeToJobConverter());
    converters.set(KRV_CONV_JOB_TO_CODE, getJobToCodeConverter());
    KRVString markerPath(KRV_TRACE_MARKER);
    // The quote, the entity and the marker path are put into the job's code page. That is the code
    // page the template file is read through (CODE_TO_JOB is passed to makeHtmlTemplateFile), so
    // the quote matches the quotes in the template text.
    krvConvertOrKeep(converters[KRV_CONV_CODE_TO_JOB], quoteStr);
    krvConvertOrKeep(converters[KRV_CONV_CODE_TO_JOB], quoteEntity);
    krvConvertOrKeep(converters[KRV_CONV_CODE_TO_JOB], markerPath);

    // Built once, as <INPUT TYPE="HIDDEN" NAME=" in the converted quote; appendHiddenEscaped
    // continues it.
    hiddenPrefix =
        KRVString("<INPUT TYPE=") + quoteStr + "HIDDEN" + quoteStr + " " + "NAME=" + quoteStr;
    tokenPrefix = quoteStr + "KRV_SUB_";

    KrvFilePtr marker = KRVFactory::makeSimpleFile(markerPath, nullptr);
    int rc = 0;
    // Tracing stays on only when the marker file can be made and exists.
    if (!marker || !marker->fileExist(rc))
        gIsTraceOn = 0;
}

KRMgrCGI::~KRMgrCGI() {
    KRV_TRACE(0x1901);
    if (savedLocale)
        std::setlocale(LC_ALL, savedLocale->c_str());
}

char KRMgrCGI::quoteChar() const {
    // This is the first byte of the converted quote, or '"' when the conversion left it empty.
    return quoteStr.length() ? quoteStr[1] : '"';
}

// ---- Header and output ---------------------------------------------------

void KRMgrCGI::writeContentType() {
    KRV_TRACE(0x1902);
    // The header is written at most once per process, so both the normal page and the error page
    // can call this.
    if (headerWritten)
        return;
    KRVString header("PRAGMA: NO-CACHE\nCONTENT-TYPE:TEXT/HTML");
    if (charset.length()) {
        header += "; CHARSET=";
        header += charset;
    }
    header += "\n\n";
    // The header goes through writeString, so it is also converted when an output converter
    // exists.
    writeString(header);
    headerWritten = 1;
}

// The whole text goes out: a stray NUL must not cut the page short.
static int writeBytes(const KRVString& text) {
    // Returns the number of bytes fwrite wrote. A short write shows as a smaller count.
    size_t n = std::fwrite(static_cast<char*>(text), 1, text.length(), stdout);
    return static_cast<int>(n);
}

int KRMgrCGI::writeString(const KRVString& text) {
    KRV_TRACE(0x1903);
    // An output converter exists only when createFileConverters found different target and working
    // code pages. The conversion's rc is ignored, and whatever was converted is written.
    if (Converter* out = converters[KRV_CONV_OUTPUT]) {
        KRVString in(text), converted;
        int rc = 0;
        out->Convert(in, converted, rc);
        return writeBytes(converted);
    }
    return writeBytes(text);
}

// ---- Errors ----------------------------------------------------------------

void KRMgrCGI::raiseError(const KrvMessageId& id, const KRVString& parm, int width,
                          const KrvMessage& detail) {
    // All three error routes forward to KRErrorPage and do not come back.
    KRErrorPage::raise(*this, id, parm, width, detail);
}

void KRMgrCGI::renderErrorHtml(const KrvMessage& msg, const KrvMessage& detail) {
    KRErrorPage::render(*this, msg, detail);
}

void KRMgrCGI::environmentError() {
    KRErrorPage::environmentError(*this);
}

// ---- Form reading ------------------------------------------------------------

KRVString KRMgrCGI::readHidden(const char* name) {
    // An empty or missing field and a field with a NUL both end the request with "KRV7002", naming
    // the field at width 30.
    KRVString value = postData.ValueOf(name);
    // A NUL would cut the file names built from the value.
    if (value.length() == 0 || hasNul(value))
        raiseError("KRV7002", name, 30);
    return value;
}

void KRMgrCGI::readClientType() {
    KRV_TRACE(0x1907);
    KRVString value = readHidden("KRV_TAG_CLIENT");
    // The value must be a type that krvClientType knows, and its javaClient flag alone makes the
    // page answer in the Java client's plain form.
    const KrvClientType* type = krvClientType(value);
    if (type == nullptr)
        raiseError("KRV7002", "KRV_TAG_CLIENT", 30);
    clientType = value;
    if (type->javaClient)
        isJavaCGI = 1;
}

void KRMgrCGI::readScopeType() {
    KRV_TRACE(0x1908);
    KRVString value = readHidden("KRV_TAG_SCOPE");
    // The match is exact and case-sensitive: "user" does not match "USER".
    for (const ScopeWord& s : kScopes) {
        if (value == s.word) {
            scopeType = s.code;
            return;
        }
    }
    raiseError("KRV7002", "KRV_TAG_SCOPE", 30);
}

// readScopeType must run first. SYSTEM and GENERAL always get their word, so they never fail. If
// no scope has been read, name stays "" and an empty updateObject ends the request with that empty
// name.
void KRMgrCGI::readUpdateObject() {
    KRV_TRACE(0x1909);
    const char* name = "";
    switch (scopeType) {
    case KRV_SCOPE_SYSTEM:
        updateObject = "SYSTEM";
        break;
    case KRV_SCOPE_GENERAL:
        updateObject = "GENERAL";
        break;
    case KRV_SCOPE_USER:
    case KRV_SCOPE_TERM:
    case KRV_SCOPE_GROUP: {
        name = scopeType == KRV_SCOPE_USER   ? "KRV_TAG_USER"
               : scopeType == KRV_SCOPE_TERM ? "KRV_TAG_TERM"
                                             : "KRV_TAG_GROUP";
        // The field is read without readHidden, so the empty check waits until after the
        // normalizer has run.
        KRVString value = postData.ValueOf(name);
        if (hasNul(value))
            raiseError("KRV7002", name, 30);
        if (scopeType == KRV_SCOPE_USER)
            normalizeUserName(value);
        else if (scopeType == KRV_SCOPE_TERM)
            normalizeTerminalName(value);
        else
            normalizeGroupName(value);
        updateObject = value;
        break;
    }
    default:
        break;
    }
    if (updateObject.length() == 0)
        raiseError("KRV7002", name, 30);
}

void KRMgrCGI::readKrvUser() {
    KRV_TRACE(0x190A);
    krvUser = readHidden("KRV_TAG_KRVUSER");
}

void KRMgrCGI::readKrvIPaddr() {
    KRV_TRACE(0x190B);
    krvIPaddr = readHidden("KRV_TAG_KRVIPADDR");
}

namespace {
// "YES" 1, "NO" 0, anything else -1.
int yesNo(const KRVString& value) {
    // The match is case-sensitive, so "yes" gives -1 and the callers end the request.
    if (value == "YES")
        return 1;
    if (value == "NO")
        return 0;
    return -1;
}
} // namespace

void KRMgrCGI::readKrvTerm() {
    KRV_TRACE(0x190C);
    int flag = yesNo(readHidden("KRV_TAG_KRVTERM"));
    if (flag < 0)
        raiseError("KRV7002", "KRV_TAG_KRVTERM", 30);
    krvTerm = flag;
}

void KRMgrCGI::readKrvAdmin() {
    KRV_TRACE(0x190D);
    int flag = yesNo(readHidden("KRV_TAG_KRVADMIN"));
    if (flag < 0)
        raiseError("KRV7002", "KRV_TAG_KRVADMIN", 30);
    krvAdmin = flag;
}

void KRMgrCGI::readKrvKey() {
    KRV_TRACE(0x190E);
    krvKey = readHidden("KRV_TAG_KEY");
}

void KRMgrCGI::readKrvNLV() {
    KRV_TRACE(0x190F);
    KRVString value = readHidden("KRV_TAG_NLV");
    // The language directory names template files that are read as root: it must
    // lie in the installation tree, may not climb out of it, and only root may
    // change it or any directory above it.
    const char* text = value;
    // Example: "/x/../y" is refused, because ".." is a whole component. A component such as "..b"
    // or "b.." is allowed. The prefix test and the ".." scan come before krvTrustedLangDir, which
    // expects a path already free of "..".
    bool inside = std::strncmp(text, KRV_INSTALL_DIR, sizeof(KRV_INSTALL_DIR) - 1) == 0;
    for (const char* p = text; inside && *p; ++p)
        if (p[0] == '.' && p[1] == '.' && (p == text || p[-1] == '/') &&
            (p[2] == '/' || p[2] == '\0'))
            inside = false;
    if (!inside || !krvTrustedLangDir(text))
        raiseError("KRV7002", "KRV_TAG_NLV", 30);
    krvNLV = value;
}

void KRMgrCGI::readKrvServer() {
    KRV_TRACE(0x1910);
    krvServer = readHidden("KRV_TAG_SERVER");
}

void KRMgrCGI::readLocale() {
    KRV_TRACE(0x1911);
    KRVString value = readHidden("KRV_TAG_LOCALE");
    // A five-byte value is taken as language and country and turned into a locale string. Its rc
    // is ignored, and any other length is used as it stands.
    if (value.length() == 5) {
        int rc = 0;
        locale = KRVLang::getLocaleStringFromLangCountry(value, rc);
    } else {
        locale = value;
    }
    // When the code pages differ, this converts the posted data, and every field read after it
    // sees converted text. That is why the locale is read before the other fields.
    createFileConverters(locale);
}

// ---- Checks --------------------------------------------------------------------

void KRMgrCGI::checkAuthentication() {
    KRV_TRACE(0x1912);
    KRVString type = getAuthType();
    const char* want = "basic";
    // The type must be exactly five bytes and match "basic" in any case. Example: "Basic" passes
    // and "Digest" fails.
    bool basic = type.length() == 5;
    for (unsigned i = 1; basic && i <= 5; ++i) {
        char c = type[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        basic = c == want[i - 1];
    }
    if (!basic)
        raiseError("KRV7005", krvUser, 20);
}

void KRMgrCGI::checkHiddenVars() {
    KRV_TRACE(0x1913);
    // The remote user is normalized like the posted one, and both length and bytes must be equal.
    // The posted user therefore has to be the one the server authenticated.
    KRVString remote = getRemoteUser(krvUser);
    normalizeUserName(remote);
    if (remote.length() != krvUser.length() ||
        std::memcmp(cstr(remote), cstr(krvUser), remote.length()) != 0)
        raiseError("KRV7005", krvUser, 20);
    // An administrator flag of 1 needs isAdministrator, which fails with "KRV7020". Any other flag
    // needs membership through isInUserGrp, which fails with "KRV7005".
    if (krvAdmin == 1) {
        if (!isAdministrator(krvUser))
            raiseError("KRV7020", krvUser, 20);
    } else if (!isInUserGrp(krvUser)) {
        raiseError("KRV7005", krvUser, 20);
    }
}

// ---- Writing back --------------------------------------------------------------

void KRMgrCGI::appendHiddenEscaped(const KRVString& name, const KRVString& escapedValue) {
    // escapedValue must already be escaped, and the name is written as it is. The result is <INPUT
    // TYPE="HIDDEN" NAME="name" VALUE="value"> followed by a line feed.
    hiddenVars += hiddenPrefix;
    hiddenVars += name;
    hiddenVars += quoteStr;
    hiddenVars += " ";
    hiddenVars += "VALUE=";
    hiddenVars += quoteStr;
    hiddenVars += escapedValue;
    hiddenVars += quoteStr;
    hiddenVars += ">";
    hiddenVars += "\n";
}

void KRMgrCGI::appendHiddenString(const KRVString& name, const KRVString& value) {
    KRV_TRACE(0x1914);
    appendHiddenEscaped(name, KRHtml::escapeAttribute(value));
}

void KRMgrCGI::appendClientType() {
    KRV_TRACE(0x1915);
    appendHiddenString("KRV_TAG_CLIENT", clientType);
}

void KRMgrCGI::appendScopeType() {
    KRV_TRACE(0x1916);
    appendHiddenString("KRV_TAG_SCOPE", krvScopeWord(scopeType));
}

void KRMgrCGI::appendUpdateObject() {
    KRV_TRACE(0x1917);
    // SYSTEM writes no field, because readUpdateObject sets its object itself.
    if (scopeType == KRV_SCOPE_SYSTEM)
        return;
    const char* name = scopeType == KRV_SCOPE_TERM    ? "KRV_TAG_TERM"
                       : scopeType == KRV_SCOPE_USER  ? "KRV_TAG_USER"
                       : scopeType == KRV_SCOPE_GROUP ? "KRV_TAG_GROUP"
                                                      : "";
    KRVString value(updateObject);
    processReplText(value, 1); // escapes; must not be escaped again
    appendHiddenEscaped(name, value);
}

void KRMgrCGI::appendKrvUser() {
    KRV_TRACE(0x1918);
    appendHiddenString("KRV_TAG_KRVUSER", krvUser);
}

void KRMgrCGI::appendKrvIPaddr() {
    KRV_TRACE(0x1919);
    appendHiddenString("KRV_TAG_KRVIPADDR", krvIPaddr);
}

void KRMgrCGI::appendKrvTerm() {
    KRV_TRACE(0x191A);
    appendHiddenString("KRV_TAG_KRVTERM", krvTerm == 1 ? "YES" : "NO");
}

void KRMgrCGI::appendKrvAdmin() {
    KRV_TRACE(0x191B);
    appendHiddenString("KRV_TAG_KRVADMIN", krvAdmin == 1 ? "YES" : "NO");
}

void KRMgrCGI::appendKrvKey() {
    KRV_TRACE(0x191C);
    appendHiddenString("KRV_TAG_KEY", krvKey);
}

void KRMgrCGI::appendKrvNLV() {
    KRV_TRACE(0x191D);
    appendHiddenString("KRV_TAG_NLV", krvNLV);
}

void KRMgrCGI::appendKrvServer() {
    KRV_TRACE(0x191E);
    appendHiddenString("KRV_TAG_SERVER", krvServer);
}

void KRMgrCGI::appendLocale() {
    KRV_TRACE(0x191F);
    appendHiddenString("KRV_TAG_LOCALE", locale);
}

// ---- Templates -------------------------------------------------------------------

int KRMgrCGI::readHtmlTemplate(int reportError) {
    KRV_TRACE(0x1920);
    KrvFilePtr file =
        KRVFactory::makeHtmlTemplateFile(htmlTemplate, converters[KRV_CONV_CODE_TO_JOB]);
    int rc = 0;
    int ok = 0;
    // The read converter is UCS2_TO_TARGET and the write converter is TARGET_TO_UCS2, the same
    // order readLossy expects.
    if (file) {
        file->setConverters(converters[KRV_CONV_UCS2_TO_TARGET],
                            converters[KRV_CONV_TARGET_TO_UCS2]);
        ok = file->openFile(READONLY, rc, NO, NO, NOACCESS, NOACCESS, NOACCESS, KRVString(),
                            NO_OWNER) == 1;
        int size = 0;
        if (ok && file->getFileSize(size, rc) != 1)
            ok = 0;
        // The size is checked before reading, so an oversized template is never read into
        // templateText.
        if (ok && size > kKrvMaxReadBytes) {
            rc = EFBIG; // refused as missing: its text would cost unbounded memory
            ok = 0;
        }
        if (ok) {
            int bytesRead = 0;
            try {
                ok = file->readAllFile(templateText, bytesRead, rc) == 1;
            } catch (const KrvConversionException& e) {
                // A lossy conversion still gives a usable page: log it only.
                KrvMessage lossy{KrvMessageId("KRV7053")};
                lossy.addParm(e.getConvFile(), 255);
                lossy.sendMsg();
                // Take the text with its substitutions rather than the
                // unconverted bytes the failed read left behind.
                ok = readLossy(*file, converters[KRV_CONV_UCS2_TO_TARGET],
                               converters[KRV_CONV_TARGET_TO_UCS2], templateText, rc);
            }
            // The file is closed after each read, whether or not the read worked.
            int closeRc = 0;
            file->closeFile(closeRc);
        }
    } else {
        rc = ENOMEM;
    }
    // With reportError NO, a failure returns 0, and the caller chooses what to write.
    if (!ok && reportError == YES) {
        file.reset(); // the error page ends the process
        raiseError("KRV7001", htmlTemplate, 255, KrvMessage(rc));
    }
    file.reset();
    // The trailing strip runs on failure too, on whatever templateText holds.
    templateText.stripTrailing();
    return ok ? 1 : 0;
}

// The int-position forms work on templateText and the start/end forms on buffer. All of them pass
// the page's quote character to KRTemplateTokens.
KRVString KRMgrCGI::getVariable(int pos) {
    return KRTemplateTokens::getVariable(templateText, pos, quoteChar());
}

void KRMgrCGI::replaceVariable(const KRVString& value, int pos) {
    KRTemplateTokens::replaceVariable(templateText, value, pos, quoteChar());
}

KRVString KRMgrCGI::getVariable(int& start, int& end) {
    return KRTemplateTokens::getVariable(buffer, start, end, quoteChar());
}

void KRMgrCGI::getVariableBounds(int pos, int& start, int& end) {
    KRTemplateTokens::getVariableBounds(buffer, pos, start, end, quoteChar());
}

void KRMgrCGI::replaceVariable(const KRVString& value, int& start, int& end) {
    KRTemplateTokens::replaceVariable(buffer, value, start, end, quoteChar());
}

void KRMgrCGI::replaceVariable(const char* value, int& start, int& end) {
    KRTemplateTokens::replaceVariable(buffer, value, start, end, quoteChar());
}

KRVString KRMgrCGI::getRepVariable(int& start, int& end) {
    return KRTemplateTokens::getRepVariable(buffer, start, end, quoteChar());
}

void KRMgrCGI::getRepVariableBounds(int pos, int& start, int& end) {
    KRTemplateTokens::getRepVariableBounds(buffer, pos, start, end, quoteChar());
}

void KRMgrCGI::replaceRepVariable(const KRVString& value, int& start, int& end) {
    KRTemplateTokens::replaceRepVariable(buffer, value, start, end, quoteChar());
}

void KRMgrCGI::replaceRepVariable(const char* value, int& start, int& end) {
    KRTemplateTokens::replaceRepVariable(buffer, value, start, end, quoteChar());
}

void KRMgrCGI::processReplText(KRVString& text, int escapeAll) {
    KRTemplateTokens::processReplText(text, escapeAll);
}

void KRMgrCGI::removeLineFeeds(KRVString& text) {
    KRTemplateTokens::removeLineFeeds(text);
}

// ---- Environment -------------------------------------------------------------------

void KRMgrCGI::setupEnvironment() {
    KRV_TRACE(0x1921);
    environmentSet = 1;
    // The copy stops at the first NUL; readHidden already refuses a key with one.
    krvKey = KRVString(cstr(krvKey));
}

void KRMgrCGI::restoreEnvironment() {
    KRV_TRACE(0x1922);
    // This clears only the flag.
    if (environmentSet == 1)
        environmentSet = 0;
}

void KRMgrCGI::createFileConverters(const KRVString& forLocale) {
    KRV_TRACE(0x1923);
    // A second call replaces the converters of an earlier one.
    deleteFileConverters();
    // These are cleared as well, so a locale whose code pages match leaves no converters from an
    // earlier call.
    converters.clear(KRV_CONV_OUTPUT);
    converters.clear(KRV_CONV_INPUT);

    KRVString working;
    // The call fills working. Only when target and working differ are the output and input
    // converters made.
    KRVString target = getTargetCodePageFromLocale(forLocale, working);
    converters.set(KRV_CONV_LATIN1_TO_TARGET, getLatin1ToTargetConverter(target));
    converters.set(KRV_CONV_TARGET_TO_LATIN1, getTargetToLatin1Converter(target));
    converters.set(KRV_CONV_UCS2_TO_TARGET, getUCS2ToTargetConverter(target));
    converters.set(KRV_CONV_TARGET_TO_UCS2, getTargetToUCS2Converter(target));
    if (target != working) {
        converters.set(KRV_CONV_OUTPUT, KRVFactory::makeConverter(cstr(target), cstr(working)));
        converters.set(KRV_CONV_INPUT, KRVFactory::makeConverter(cstr(working), cstr(target)));
        // The posted data is converted in place at once, so every ValueOf after this returns
        // converted text.
        postData.convertData(converters[KRV_CONV_INPUT]);
    }
}

void KRMgrCGI::deleteFileConverters() {
    KRV_TRACE(0x1924);
    // This clears the slots from LATIN1_TO_TARGET through TARGET_TO_UCS2 by their numeric order.
    // The output and input slots are left to createFileConverters.
    for (int i = KRV_CONV_LATIN1_TO_TARGET; i <= KRV_CONV_TARGET_TO_UCS2; ++i)
        converters.clear(i);
}

int KRMgrCGI::showZolta() {
    KRV_TRACE(0x1925);
    KrvFilePtr marker =
        KRVFactory::makeSimpleFile(KRVString(KRV_ZOLTA_MARKER), converters[KRV_CONV_CODE_TO_JOB]);
    int rc = 0;
    // This returns 1 only when the marker file can be made and exists. A failed make gives 0.
    return marker && marker->fileExist(rc) ? 1 : 0;
}
