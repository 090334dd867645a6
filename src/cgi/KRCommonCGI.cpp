// KRCommonCGI: form reading, verification of the update object, template
// choice and the generic page renderer.
#include "cgi/KRCommonCGI.h"

#include <string_view>

#include "cgi/KRErrorPage.h"
#include "cgi/KRHtml.h"
#include "cgi/KRTemplate.h"
#include "cgi/KRTokenTable.h"
#include "cgi/KRVerify.h"
#include "diag/KrvMessage.h"
#include "prefs/KrvClientTypes.h"
#include "prefs/ObjectLookup.h"
#include "psa/KrvTrace.h"
#include "text/KrvConvertText.h"

namespace {

// krvConvertOrKeep; the trace records a failed conversion.
void convertInPlace(Converter* conv, KRVString& text, int16_t traceId) {
    int rc = 0;
    // A return of -1 is traced with step 9 and rc and not reported further, so callers carry on
    // with whatever text holds.
    if (krvConvertOrKeep(conv, text, rc) == -1) {
        KRV_TRACE_POINT(traceId, 9);
        KRV_TRACE_VALUE(rc);
    }
}

} // namespace

// The "!" and the image directory name go through the code-to-job converter before the markers are
// built. The markers therefore hold converted text.
KRCommonCGI::KRCommonCGI() : verifyFlag(0) {
    KRV_TRACE(0x2601);
    KRVString bang("!");
    KRVString image("image");
    convertInPlace(converters[KRV_CONV_CODE_TO_JOB], bang, 0x2601);
    convertInPlace(converters[KRV_CONV_CODE_TO_JOB], image, 0x2601);
    // With quoteStr a double quote, repeatEndMarker reads <!--"KRV_SUB_REND, which is the start of
    // a template's <!--"KRV_SUB_REND"--> line.
    KRVString opener = KRVString("<") + bang + "--" + quoteStr;
    repeatEndMarker = opener + "KRV_SUB_REND";
    displayEndMarker = opener + "KRV_SUB_DEND";
    // The GRAPHIC token appends the client type's graphic to this prefix.
    imageDir = KRVString("../") + image;
}

KRCommonCGI::~KRCommonCGI() {
    KRV_TRACE(0x2602);
}

// The opposite direction to pathForMessage: krvNLV goes from job to code page to form a path.
KRVString KRCommonCGI::languageDirectory() {
    KRVString dir(krvNLV);
    convertInPlace(converters[KRV_CONV_JOB_TO_CODE], dir, 0x2603);
    return dir;
}

KRVString KRCommonCGI::pathForMessage(const KRVString& path) {
    KRVString p(path);
    convertInPlace(converters[KRV_CONV_CODE_TO_JOB], p, 0x2604);
    return p;
}

// Non-administrators always get /setmain.htm. An administrator gets the client type's admin page,
// or /scope.htm when the type is unknown or has no admin page. The language directory is put in
// front.
void KRCommonCGI::setHtmlTemplate() {
    KRV_TRACE(0x2605);
    const char* file = "/setmain.htm";
    if (krvAdmin == 1) {
        const KrvClientType* type = krvClientType(clientType);
        file = type != nullptr && type->adminPage != nullptr ? type->adminPage : "/scope.htm";
    }
    htmlTemplate = languageDirectory() + file;
}

// The message carries the job parameters from KRErrorPage and no second message.
void KRCommonCGI::raiseJobError(const char* id) {
    KrvMessage msg{KrvMessageId(id)};
    KRErrorPage::addJobParms(msg);
    renderErrorHtml(msg, KrvMessage());
}

void KRCommonCGI::readPostedContext() {
    // Either a decoding failure or a form not marked as received raises KRV7004 before any field
    // is read.
    if (postData.GetPOSTData() != 0 || postData.PostDataReceived() != 1)
        raiseJobError("KRV7004");
    // The fields are read in a fixed order, with the locale and NLV before checkAuthentication and
    // the user and the rest after it.
    readLocale();
    readKrvNLV();
    checkAuthentication();
    readKrvUser();
    readKrvTerm();
    readKrvIPaddr();
    readKrvAdmin();
    readKrvKey();
    readKrvServer();
    readClientType();
}

// The hidden fields are written back in this order, which differs from the read order.
void KRCommonCGI::appendContext() {
    appendKrvUser();
    appendKrvIPaddr();
    appendKrvTerm();
    appendKrvAdmin();
    appendKrvKey();
    appendKrvNLV();
    appendLocale();
    appendKrvServer();
}

void KRCommonCGI::processFormInput() {
    KRV_TRACE(0x2606);
    // Reading the posted context comes first; checkHiddenVars then runs on the values it stored.
    readPostedContext();
    checkHiddenVars();
}

void KRCommonCGI::buildHiddenVariables() {
    KRV_TRACE(0x2607);
    appendContext();
    appendWarning();
    appendClientType();
}

void KRCommonCGI::appendWarning() {
    KRV_TRACE(0x2608);
    // warning is cleared by verifyUpdateObject and may be set to "TERM" by verifyTerminal.
    appendHiddenString(KRVString("KRV_TAG_WARNING"), warning);
}

void KRCommonCGI::readVerify() {
    KRV_TRACE(0x2609);
    KRVString value = postData.ValueOf(KRVString("KRV_TAG_VERIFY"));
    // Only an exact "YES" or "NO" is accepted; any other value, including an empty one, raises
    // KRV7002 naming the field.
    if (value == "YES")
        verifyFlag = 1;
    else if (value == "NO")
        verifyFlag = 0;
    else
        raiseError(KrvMessageId("KRV7002"), KRVString("KRV_TAG_VERIFY"), 30);
}

void KRCommonCGI::verifyUpdateObject() {
    KRV_TRACE(0x260A);
    readVerify();
    // Cleared before the checks, so a warning from an earlier verification never carries over.
    warning = KRVString();
    switch (scopeType) {
    case KRV_SCOPE_USER:
    case 3:
        verifyUserId();
        break;
    case KRV_SCOPE_TERM:
    case 5:
        // With verification off, the colons are removed and the name is lower-cased without a
        // lookup. verifyTerminal also removes the colons but does not lower-case.
        if (verifyFlag == 1) {
            verifyTerminal();
        } else if (updateObject.indexOf(':') != 0) {
            updateObject.change(":", "");
            updateObject.lowerCase();
        }
        break;
    case KRV_SCOPE_GROUP:
        verifyGroup();
        break;
    // Any other scope type is accepted without a check.
    default:
        break;
    }
}

// The message is chosen in this order: a non-zero rc gives lookupId with rc's message. Otherwise
// exception bytes give lookupId with the 7-character exception id and its data. With neither,
// missingId is used with no detail.
void KRCommonCGI::objectError(const char* lookupId, const char* missingId, int rc) {
    KRV_TRACE(0x260B);
    KrvMessage detail;
    const char* id = missingId;
    if (rc != 0) {
        id = lookupId;
        detail = KrvMessage(rc);
    } else if (errorCode.bytesAvailable > 0) {
        id = lookupId;
        detail = KrvMessage(KrvMessageId(KRVString(errorCode.exceptionId, 7)));
        // 16 bytes of bytesAvailable are taken off and the result is clamped to 0 up to the
        // buffer's size. For example, 40 gives 24 bytes (if the buffer holds that many) and 10
        // gives 0.
        int n = errorCode.bytesAvailable - 16;
        if (n > static_cast<int>(sizeof(errorCode.exceptionData)))
            n = static_cast<int>(sizeof(errorCode.exceptionData));
        detail.setReplText(errorCode.exceptionData, n < 0 ? 0 : n);
    }
    raiseError(KrvMessageId(id), updateObject, 20, detail);
}

void KRCommonCGI::verifyUserId() {
    KRV_TRACE(0x260C);
    int rc = 0;
    // A result of 1 means the user was found; any other result falls through to the error below.
    if (verifyUser(updateObject, converters[KRV_CONV_CODE_TO_JOB], errorCode, rc) == 1) {
        // Only an administrator may look at another user's settings.
        if (krvAdmin != 1 && !(updateObject == krvUser))
            objectError("KRV7023", "KRV7018", 0);
        return;
    }
    // An administrator gets KRV7034 for an unknown user; everyone else gets KRV7018.
    objectError("KRV7023", krvAdmin == 1 ? "KRV7034" : "KRV7018", rc);
}

void KRCommonCGI::verifyGroup() {
    KRV_TRACE(0x260D);
    int rc = 0;
    // Same pattern as verifyUserId, with the group messages.
    if (verifyGrp(updateObject, converters[KRV_CONV_CODE_TO_JOB], errorCode, rc) == 1) {
        // A user who is not an administrator sees only the groups he belongs to.
        if (krvAdmin != 1 && !isMemberOf(krvUser, updateObject))
            objectError("KRV7041", "KRV7018", 0);
        return;
    }
    objectError("KRV7041", krvAdmin == 1 ? "KRV7039" : "KRV7018", rc);
}

int KRCommonCGI::isMemberOf(const KRVString& user, const KRVString& group) {
    KRV_TRACE(0x2611);
    // By lookup: directory services often do not enumerate their groups.
    return isGroupMember(user, group);
}

void KRCommonCGI::verifyTerminal() {
    KRV_TRACE(0x260E);
    KRVString name(updateObject);
    name.change(":", "");
    KRVString stored;
    int rc = 0;
    // A result of 0 only sets the TERM warning; the terminal is still accepted.
    if (verifyTerm(name, converters[KRV_CONV_CODE_TO_JOB], stored, rc) == 0) {
        KRV_TRACE_POINT(0x260E, 1);
        warning = KRVString("TERM");
    }
    // A non-empty stored name replaces updateObject whatever verifyTerm returned.
    if (stored.length() != 0)
        updateObject = stored;
}

void KRCommonCGI::replaceVariableInBuffer(KRVString& text, const KRVString& value, int position) {
    KRV_TRACE(0x260F);
    // The page's own quote character is passed, so tokens are delimited as the template writes
    // them.
    KRTemplateTokens::replaceVariable(text, value, position, quoteChar());
}

KRVString KRCommonCGI::pageText(const char* id) {
    KRVString first, second;
    // Only the first text is used, with trailing blanks stripped.
    getMessage(KRVString(id), nullptr, 0, first, second);
    first.stripTrailing();
    return first;
}

void KRCommonCGI::renderHtml() {
    KRV_TRACE(0x2610);
    // Hidden variables are built first because writeGenericPage substitutes hiddenVars for
    // KRV_SUB_HIDDEN; readHtmlTemplate loads templateText before it is filled.
    buildHiddenVariables();
    readHtmlTemplate(YES);
    writeGenericPage(dspTermBrowse());
}

void KRCommonCGI::writeGenericPage(int browse) {
    const KrvClientType* type = krvClientType(clientType);
    // texts is null when the client type is unknown or has no title.
    const KrvClientTexts* texts = type != nullptr && type->texts.title ? &type->texts : nullptr;
    // A client type without texts has no graphic either: these tokens go empty.
    auto text = [texts](const char* KrvClientTexts::*id) {
        // Each token reads its field through the member pointer, so one factory serves all four
        // text tokens.
        return [texts, id](KRTokenFill& f) {
            f.put(texts != nullptr ? KRHtml::escapeText(pageText(texts->*id)) : KRVString());
        };
    };

    KRTokenTable tokens;
    tokens.stopAt("KRV_SUB_STOP");
    tokens.on("KRV_SUB_DBEGIN", [this, browse](KRTokenFill& f) {
        // For browse 1 the handler returns without calling put.
        if (browse == 1)
            return;
        // The block runs from behind the first ">" after the token's name up
        // to the end marker, which stays.
        const std::string_view page = f.text;
        // The search starts just after the token's name. For quote at 10 and a 14-character name,
        // it starts at 25.
        const size_t gt = page.find('>', f.token.quote + 1 + f.token.name.size());
        const size_t blockEnd = gt == std::string_view::npos
                                    ? std::string_view::npos
                                    : page.find(displayEndMarker.bytes(), gt + 1);
        // A missing '>' or end marker raises KRV7003 naming the template.
        if (blockEnd == std::string_view::npos)
            raiseError(KrvMessageId("KRV7003"), pathForMessage(htmlTemplate), 255);
        // Widens the span from the token to the whole block, so put(empty) deletes the block and
        // leaves the token and end marker in place.
        f.start = gt + 1;
        f.end = blockEnd;
        f.put(KRVString());
    });
    tokens.on("KRV_SUB_GRAPHIC", [this, texts](KRTokenFill& f) {
        // Quoted so it stands as an attribute value: quote, "../image", the graphic, quote.
        f.put(texts != nullptr ? quoteStr + imageDir + texts->graphic + quoteStr : KRVString());
    });
    tokens.on("KRV_SUB_TITLE", text(&KrvClientTexts::title));
    tokens.on("KRV_SUB_SYSTEM_TEXT", text(&KrvClientTexts::systemText));
    tokens.on("KRV_SUB_GROUP_TEXT", text(&KrvClientTexts::groupText));
    tokens.on("KRV_SUB_USER_TEXT", text(&KrvClientTexts::userText));
    // The server name is escaped for an attribute; hiddenVars goes in unescaped.
    tokens.put("KRV_SUB_SERVER", KRHtml::escapeAttribute(krvServer));
    tokens.put("KRV_SUB_HIDDEN", hiddenVars);
    // The scanner uses the same quote character as replaceVariableInBuffer.
    tokens.fill(templateText, KRTokenScanner(quoteChar()));
    writeString(templateText);
}
