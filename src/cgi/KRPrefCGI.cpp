// KRPrefCGI: selection of the preference files of one client application.
#include "cgi/KRPrefCGI.h"

#include "cgi/KRSaveRules.h"
#include "cgi/KRVerify.h"
#include "fs/KRVFactory.h"
#include "fs/KrvFile.h"
#include "fs/KrvInstallPaths.h"
#include "prefs/KrvClientTypes.h"
#include "psa/KrvTrace.h"
#include "text/KrvConvertText.h"

#include <cerrno>

namespace {

// krvConvertOrKeep; the trace records a failed conversion.
void convertName(Converter* conv, KRVString& text) {
    // krvConvertOrKeep reports a failure as -1 and puts the converter's code in rc. Only that case
    // is traced, and the caller goes on with text as the call left it.
    int rc = 0;
    if (krvConvertOrKeep(conv, text, rc) == -1) {
        KRV_TRACE_POINT(0x2A0A, 1);
        KRV_TRACE_VALUE(rc);
    }
}

} // namespace

// The five resource names start in this form. convertPrefStrings later turns them into the job's
// code page.
KRPrefCGI::KRPrefCGI()
    : colorMapResource("ColorMapPath"), defaultColorMapResource("DefaultColorMapPath"),
      keymapResource("Keymap"), pathResource("Path"), playbackResource("PlayBackPath") {
    KRV_TRACE(0x2A01);
}

KRPrefCGI::~KRPrefCGI() {
    KRV_TRACE(0x2A02);
}

void KRPrefCGI::processFormInput() {
    KRV_TRACE(0x2A03);
    readPostedContext();
    readScopeType();
    readUpdateObject();
    checkHiddenVars();
}

// Each setter builds its path from clientType, scopeType, krvAdmin and updateObject as they stand,
// so this call belongs after the form input has been read. setHtmlTemplate is virtual and resolves
// to the derived page's template.
void KRPrefCGI::setFiles() {
    KRV_TRACE(0x2A04);
    setControlFile();
    setSystemFile();
    setGroupFile();
    setUserFile();
    setHtmlTemplate();
}

// An unknown client type passes nullptr to krvClientText, just as a type without a preference
// directory does. Every setter treats the empty result as no file.
KRVString KRPrefCGI::applicationDirectory() const {
    const KrvClientType* type = krvClientType(clientType);
    return krvClientText(type != nullptr ? type->prefDir : nullptr);
}

KRVString KRPrefCGI::objectPathName() {
    // The name is converted from the job's code page first, so the safety check judges the same
    // bytes that will form the path.
    KRVString name(updateObject);
    convertName(converters[KRV_CONV_JOB_TO_CODE], name);
    // The name becomes a directory of the installation tree: never let it
    // climb out of it or reach into another object's directory.
    if (!isSafeObjectName(name)) {
        KRV_TRACE_POINT(0x2A0B, 1);
        // An empty result makes setGroupFile and setUserFile leave their path empty.
        return KRVString();
    }
    return name;
}

void KRPrefCGI::setControlFile() {
    KRV_TRACE(0x2A05);
    KRVString dir = applicationDirectory();
    // For dir "d" the path is KRV_CONTROL_DIR + "d/pref". A client type without a directory gets
    // an empty path.
    controlFile = dir.length() == 0 ? KRVString() : KRVString(KRV_CONTROL_DIR) + dir + "/pref";
}

void KRPrefCGI::setSystemFile() {
    KRV_TRACE(0x2A06);
    KRVString dir = applicationDirectory();
    // When krvAdmin is 0 or there is no directory, the system path stays empty.
    systemFile = (krvAdmin == 0 || dir.length() == 0) ? KRVString()
                                                      : KRVString(KRV_SYSTEM_DIR) + dir + "/pref";
}

void KRPrefCGI::setGroupFile() {
    KRV_TRACE(0x2A07);
    // The path is cleared first, so each early return leaves it empty instead of keeping a path
    // from an earlier call.
    groupFile = KRVString();
    KRVString dir = applicationDirectory();
    if (scopeType != KRV_SCOPE_GROUP || dir.length() == 0)
        return;
    KRVString name = objectPathName();
    if (name.length() == 0)
        return;
    // For name "sales" and dir "d" the path is KRV_GROUPS_DIR + "sales/d/pref".
    groupFile = KRVString(KRV_GROUPS_DIR) + name + "/" + dir + "/pref";
}

void KRPrefCGI::setUserFile() {
    KRV_TRACE(0x2A08);
    userFile = KRVString();
    KRVString dir = applicationDirectory();
    if (scopeType != KRV_SCOPE_USER || dir.length() == 0)
        return;
    KRVString name = objectPathName();
    if (name.length() == 0)
        return;
    userFile = KRVString(KRV_USERS_DIR) + name + "/" + dir + "/pref";
}

KRVString KRPrefCGI::getResourceName(const KRVString& variable) {
    KRV_TRACE(0x2A09);
    const unsigned prefixLength = 8; // "KRV_SUB_"
    if (variable.length() <= prefixLength)
        return KRVString();
    // subString counts from 1. "KRV_SUB_Keymap" has 14 characters, so subString(9, 6) gives
    // "Keymap"; the first 8 characters are dropped without being checked.
    return variable.subString(prefixLength + 1, variable.length() - prefixLength);
}

void KRPrefCGI::convertPrefStrings() {
    KRV_TRACE(0x2A0A);
    Converter* conv = converters[KRV_CONV_CODE_TO_JOB];
    if (conv == nullptr)
        return;
    convertName(conv, colorMapResource);
    convertName(conv, defaultColorMapResource);
    convertName(conv, keymapResource);
    convertName(conv, pathResource);
    convertName(conv, playbackResource);
}

const KRVString& KRPrefCGI::levelFile() const {
    // The string is static so that scopes without a level file can still return a reference that
    // outlives the call.
    static const KRVString none;
    switch (scopeType) {
    case KRV_SCOPE_USER:
        return userFile;
    case KRV_SCOPE_GROUP:
        return groupFile;
    case KRV_SCOPE_SYSTEM:
        return systemFile;
    default:
        return none;
    }
}

KRVString KRPrefCGI::levelVersion(int& rc) {
    KRV_TRACE(0x2A0C);
    rc = 0;
    const KRVString& path = levelFile();
    // No level file is read as an absent file, which gives the version text of no content.
    if (path.length() == 0)
        return KRVString(fileVersionText(std::string(), false).c_str());
    // The bytes as stored: no code-set conversion takes part in the version.
    KrvFilePtr file = KRVFactory::makeSimpleFile(path, converters[KRV_CONV_CODE_TO_JOB]);
    KRVString text;
    int bytesRead = 0;
    KRVString version;
    if (!file->openFile(READONLY, rc, NO, NO, NOACCESS, NOACCESS, NOACCESS, KRVString(),
                        NO_OWNER)) {
        // A missing file is not an error: rc is cleared and the version of no content is returned.
        // Any other open failure leaves version empty and rc as the open set it.
        if (rc == ENOENT) {
            rc = 0;
            version = KRVString(fileVersionText(std::string(), false).c_str());
        }
    } else if (file->readAllFile(text, bytesRead, rc)) {
        version = KRVString(fileVersionText(std::string(text.bytes()), true).c_str());
    }
    int ignored = 0;
    // This runs on every path, a failed open included. Its own code goes to ignored, so rc keeps
    // the cause reported to the caller.
    file->closeFileAbort(ignored);
    return version;
}
