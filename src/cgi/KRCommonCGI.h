// KRCommonCGI: the page layer every manager page shares above the base: form
// reading, the standard hidden variables, the check that the user, group or
// terminal a page is about exists, the template choice of the generic pages
// and a generic title/text/graphic page renderer with one token table.
#pragma once

#include "cgi/KRMgrCGI.h"
#include "text/KRVString.h"

class KRCommonCGI : public KRMgrCGI {
public:
    // Builds the base, then the block end markers <!--"KRV_SUB_REND and
    // <!--"KRV_SUB_DEND and the image directory "../image" (the "!" and
    // "image" in the job's code page when the base has a converter for it).
    KRCommonCGI();
    ~KRCommonCGI() override;

    // Template path: language directory + "/setmain.htm" for a
    // non-administrator; for an administrator by client type "/term.htm",
    // "/printer.htm", "/ugrp1.htm", "/zolta.htm", else "/scope.htm".
    void setHtmlTemplate() override;
    // Reads the POST body ("KRV7004" when it is missing or unreadable), then
    // locale, language, authentication, user, terminal flag, IP address,
    // administrator flag, key, server, client type and the hidden-variable
    // checks. Errors end the request.
    void processFormInput() override;
    // The generic page: hidden variables, template, then in one pass the
    // tokens KRV_SUB_DBEGIN (block kept), KRV_SUB_GRAPHIC (quoted
    // "../image/<graphic>"), KRV_SUB_TITLE, KRV_SUB_SYSTEM_TEXT,
    // KRV_SUB_GROUP_TEXT, KRV_SUB_USER_TEXT (catalog texts by client type,
    // text-escaped; these and the graphic are empty for client types without
    // texts), KRV_SUB_SERVER (escaped), KRV_SUB_HIDDEN and KRV_SUB_STOP;
    // other tokens stay. Values are not searched for tokens. The page goes to
    // standard output through the output converter.
    void renderHtml() override;
    // User, IP address, terminal, administrator, key, language, locale,
    // server, warning, client type.
    void buildHiddenVariables() override;

    // Appends "KRV_TAG_WARNING" with the warning ("TERM" after a terminal
    // that was not found, else empty).
    void appendWarning();
    // "KRV_TAG_VERIFY": "YES" sets the verify flag, "NO" clears it; anything
    // else (case-sensitive) ends the request with "KRV7002".
    void readVerify();
    // readVerify, then by scope: USER (and 3) verifyUserId, GROUP
    // verifyGroup, TERM (and 5) verifyTerminal when the verify flag is set,
    // else the name loses its colons and is lower-cased (only when it had a
    // colon). SYSTEM, GENERAL and no scope check nothing.
    void verifyUpdateObject();
    // The user must be a login name: "KRV7023" when the lookup failed (detail
    // from rc or from the error record), else "KRV7034" (administrator) or
    // "KRV7018" when it does not exist. A user who is not an administrator may
    // only name himself; any other existing user also gives "KRV7018".
    void verifyUserId();
    // As verifyUserId for a group: "KRV7041", "KRV7039" or "KRV7018"; a user who
    // is not an administrator gets "KRV7018" for a group he does not belong to.
    void verifyGroup();
    // 1 when user's primary group or a group that lists user as a member is group.
    static int isMemberOf(const KRVString& user, const KRVString& group);
    // Looks the terminal up without its colons; when found the list's form of
    // the name replaces the update object, else the warning becomes "TERM"
    // (no error) and the name stays as typed.
    void verifyTerminal();

    // Replaces the token whose name begins at position (just behind its
    // opening quote) in text: the plain form loses its quotes and name, the
    // comment form (byte "-" two before position) its whole comment. A
    // position outside the text changes nothing.
    void replaceVariableInBuffer(KRVString& text, const KRVString& value, int position);

protected:
    // Error page for id with the three job parameters only.
    [[noreturn]] void raiseJobError(const char* id);
    // Reads the POST body ("KRV7004" when there is none) and the hidden variables
    // every page carries: locale, language, authentication, user, terminal,
    // address, administrator, key, server and client type, in that order.
    void readPostedContext();
    // Writes back user, address, terminal, administrator, key, language, locale
    // and server, in that order.
    void appendContext();
    // The generic page's tokens filled into the template text read, then the
    // page written out. Display blocks stay when browse is 1; otherwise the
    // text from behind the first ">" after a begin token up to the end marker
    // goes, and a block without ">" or end marker ends the request with
    // "KRV7003" naming the template.
    void writeGenericPage(int browse);
    // A path converted into the job's code page for a message parameter.
    KRVString pathForMessage(const KRVString& path);
    // The language directory in the file system's code page.
    KRVString languageDirectory();

    KRVString repeatEndMarker;
    KRVString displayEndMarker;
    KRVString imageDir;
    int verifyFlag;
    KRVString warning;

private:
    // The first-level catalog text of id, trailing blanks removed.
    static KRVString pageText(const char* id);
    // The "verify...": a failed lookup, or an object that does not exist.
    [[noreturn]] void objectError(const char* lookupId, const char* missingId, int rc);
};
