// KRMgrCGI: abstract base of every page class. It owns what all pages share:
// the decoded form, the hidden variables carried from page to page, the
// template path and text, the HTTP header and the page's converters. A failed
// request ends through the error page (KRErrorPage) with exit(-1).
//
// Every value written into a page goes through KRHtml exactly once: hidden
// input values as attribute values, error texts and their parameters as
// text. Markup built here (INPUT elements, quotes, "<P>" breaks) is not.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "cgi/KRVBuffer.h"
#include "diag/KrvMessage.h"
#include "form/CPOSTData.h"
#include "fs/KRVFactory.h"
#include "fs/KrvFileCodes.h"
#include "text/KRVString.h"

class Converter;

// Scope codes carried by the page objects (0: none read).
enum KrvScope : int {
    KRV_SCOPE_NONE = 0,
    KRV_SCOPE_SYSTEM = 1,
    KRV_SCOPE_USER = 2,
    KRV_SCOPE_TERM = 4,
    KRV_SCOPE_GROUP = 6,
    KRV_SCOPE_GENERAL = 7,
};

// The form's word for a scope code ("SYSTEM", "TERM", "USER", "GROUP",
// "GENERAL"); "" for any other code.
const char* krvScopeWord(int scope);

// Converter slots of the page.
enum KrvConverterSlot : int {
    KRV_CONV_CODE_TO_JOB = 0,
    KRV_CONV_JOB_TO_CODE = 1,
    KRV_CONV_LATIN1_TO_TARGET = 2,
    KRV_CONV_TARGET_TO_LATIN1 = 3,
    KRV_CONV_UCS2_TO_TARGET = 4,
    KRV_CONV_TARGET_TO_UCS2 = 5,
    KRV_CONV_OUTPUT = 6, // working code page to target
    KRV_CONV_INPUT = 7,  // target to working code page
    KRV_CONV_SLOTS = 8,
};

// The page's converters by slot. Each slot owns its converter (released through
// KRVFactory); readers get a plain pointer, null for an empty slot.
class KRConverterSlots {
public:
    Converter* operator[](int slot) const { return slots[static_cast<size_t>(slot)].get(); }
    // Puts c in the slot, releasing what it held.
    void set(int slot, ConverterPtr c) { slots[static_cast<size_t>(slot)] = std::move(c); }
    void clear(int slot) { slots[static_cast<size_t>(slot)].reset(); }

private:
    std::array<ConverterPtr, KRV_CONV_SLOTS> slots;
};

class KRMgrCGI {
    // The error page reads and fills the page's state.
    friend class KRErrorPage;

public:
    // All flags 0, strings empty, converters 0 and 1 from the environment
    // utilities (null on this platform), the process locale saved. Tracing is
    // switched off (gIsTraceOn = 0) unless the marker "/usr/krovane/traceOn"
    // exists.
    KRMgrCGI();
    // Releases all eight converters and restores the locale saved at
    // construction.
    virtual ~KRMgrCGI();
    KRMgrCGI(const KRMgrCGI&) = delete;
    KRMgrCGI& operator=(const KRMgrCGI&) = delete;

    // ---- Virtual slots 2 to 6 (slot 1 is the destructor) -----------------
    virtual void setHtmlTemplate() = 0;
    virtual void processFormInput() = 0;
    virtual void renderHtml() = 0;
    virtual void buildHiddenVariables() = 0;
    // Prepares a value for use between the double quotes of an attribute:
    // strips surrounding white space and attribute-escapes it (every double
    // quote with escapeAll 1; with 0 a quote in the first or last position
    // stays). The result is escaped: never escape it again.
    virtual void processReplText(KRVString& text, int escapeAll);

    // ---- Header and output ------------------------------------------------
    // "PRAGMA: NO-CACHE\nCONTENT-TYPE:TEXT/HTML" ["; CHARSET=" charset] "\n\n",
    // written once; later calls do nothing.
    void writeContentType();
    // Writes the whole text (through the output converter when there is one),
    // embedded NULs included; returns the count of bytes written.
    int writeString(const KRVString& text);

    // ---- Form reading: a missing, empty, unaccepted value or one holding a
    // NUL byte ends the request with "KRV7002" naming the variable ----------
    void readClientType();   // one of the client names, case-sensitive
    void readScopeType();    // SYSTEM, TERM, USER, GROUP, GENERAL
    void readUpdateObject(); // by scope; "KRV7002" names the scope's variable
    void readKrvUser();
    void readKrvIPaddr();
    void readKrvTerm();  // "YES" / "NO"
    void readKrvAdmin(); // "YES" / "NO"
    void readKrvKey();
    void readKrvNLV(); // below "/usr/krovane/", no ".." component
    void readKrvServer();
    // A 5-character value (language_country) is mapped to the product's
    // locale name; then the file converters for it are created.
    void readLocale();

    // ---- Checks (errors end the request) ------------------------------------
    // "KRV7005" unless the web server's AUTH_TYPE is "Basic" (any case).
    void checkAuthentication();
    // "KRV7005" unless REMOTE_USER equals KRV_TAG_KRVUSER byte for byte;
    // "KRV7020" for administrator mode by a non-administrator; "KRV7005" when
    // the user is not in the users' group.
    void checkHiddenVars();

    // ---- Writing back into hiddenVars ---------------------------------------
    void appendClientType();
    void appendScopeType();    // the scope word; empty for an unknown code
    void appendUpdateObject(); // nothing for SYSTEM; empty name for GENERAL
    void appendKrvUser();
    void appendKrvIPaddr();
    void appendKrvTerm();  // "YES" if 1, else "NO"
    void appendKrvAdmin(); // "YES" if 1, else "NO"
    void appendKrvKey();
    void appendKrvNLV();
    void appendKrvServer();
    void appendLocale();
    // <INPUT TYPE="HIDDEN" NAME="name" VALUE="value"> and a line feed; the
    // value is attribute-escaped here.
    void appendHiddenString(const KRVString& name, const KRVString& value);

    // ---- Templates ---------------------------------------------------------
    // Reads the UCS-2 template htmlTemplate into templateText (trailing
    // white space stripped). A lossy conversion is logged ("KRV7053") and the
    // text kept. On failure: with reportError YES the "KRV7001" error page
    // (does not return); with NO it returns 0. Returns 1 on success.
    int readHtmlTemplate(int reportError);

    // Token operations (see KRTemplateTokens), in place on templateText:
    // name of the token whose opening quote is at pos; replacement of the
    // token whose name starts at pos.
    KRVString getVariable(int pos);
    void replaceVariable(const KRVString& value, int pos);
    // Streaming, on buffer; the Rep forms work in the current repeat block.
    KRVString getVariable(int& start, int& end);
    void getVariableBounds(int pos, int& start, int& end);
    void replaceVariable(const KRVString& value, int& start, int& end);
    void replaceVariable(const char* value, int& start, int& end);
    KRVString getRepVariable(int& start, int& end);
    void getRepVariableBounds(int pos, int& start, int& end);
    void replaceRepVariable(const KRVString& value, int& start, int& end);
    void replaceRepVariable(const char* value, int& start, int& end);
    // Removes every line feed.
    void removeLineFeeds(KRVString& text);

    // ---- Errors (never return; see KRErrorPage) ------------------------------
    // Logs detail and msg (unless quietErrors) and writes the error page.
    [[noreturn]] void renderErrorHtml(const KrvMessage& msg, const KrvMessage& detail);
    // Reports the error recorded in errorCode.
    [[noreturn]] void environmentError();

    // ---- Environment -----------------------------------------------------
    void setupEnvironment(); // environmentSet = 1; krvKey cut at its first NUL
    void restoreEnvironment();
    // Fills converter slots 2 to 5 for the locale's target code page; 6 and 7
    // only when the working code page differs (never on this platform).
    void createFileConverters(const KRVString& locale);
    void deleteFileConverters(); // slots 2 to 5

    // ---- Accessors -----------------------------------------------------------
    const KRVString& getKrvUser() const { return krvUser; }
    int getIsJavaCGI() const { return isJavaCGI; }
    // 1 when "/usr/krovane/SysDef/oKendo.ins" exists.
    int showZolta();

protected:
    // Ends the request with the error page of id: the first parameter value
    // at width, then the three job parameters; detail may be empty.
    [[noreturn]] void raiseError(const KrvMessageId& id, const KRVString& parm, int width,
                                 const KrvMessage& detail = KrvMessage());
    // Reads a hidden variable: "KRV7002" naming it when the value is empty or
    // holds a NUL byte.
    KRVString readHidden(const char* name);
    // As appendHiddenString, for a value that is already attribute-escaped.
    void appendHiddenEscaped(const KRVString& name, const KRVString& escapedValue);
    // The quote character of the markup (first byte of quoteStr).
    char quoteChar() const;

    int headerWritten;
    int quietErrors;
    CPOSTData postData;
    KRVString clientType;
    int scopeType;
    KRVString htmlTemplate;
    KRVString templateText;
    KRVString hiddenVars;
    KRVString updateObject;
    KRVString krvUser;
    KRVString krvIPaddr;
    int krvTerm;
    int krvAdmin;
    KRVString krvKey;
    KRVString krvNLV;
    KRVString krvServer;
    KRVString locale;
    KRVString charset;
    int environmentSet;
    KRVString quoteStr;
    KRVString quoteEntity;
    KRVString hiddenPrefix;
    KRVString tokenPrefix;
    error_code_struct errorCode;
    KRVBuffer buffer;
    int isJavaCGI;
    KRConverterSlots converters;
    std::optional<std::string> savedLocale; // none when the platform named none
};
