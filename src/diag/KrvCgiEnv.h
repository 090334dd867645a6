// CGI environment utilities: the host for links back to the server, the page's code set
// and its converters, catalog texts made ready for HTML, and the platform's fixed answers.
#pragma once

#include "diag/KrvMessage.h"
#include "fs/KRVFactory.h"
#include "text/Converter.h"
#include "text/KRVString.h"

// The program name ("ZRDKMPGT"), set by initCGI; the job name of every message.
extern KRVString krvProcessName;

// The value of an environment variable; empty when unset.
KRVString krvEnvValue(const char* name);

// ---- Host and server values ----------------------------------------------
// HTTP_HOST, or SERVER_NAME when that is empty; ":" + SERVER_PORT is added when the
// host has no ':' and the port is set and not "80". The converter is not used.
KRVString getKrvHostValue(Converter* converter);
// SERVER_NAME, empty when unset.
KRVString getKrvWebIpAddress(Converter* converter);

// ---- Code pages and converters ---------------------------------------------
// The code set of the first language-table row whose manager language version equals
// locale exactly, else "88591"; codePage receives the same value.
KRVString getTargetCodePageFromLocale(const KRVString& locale, KRVString& codePage);
// Null when target is "unicode"; else a new converter, owned by the handle (released
// through KRVFactory::deleteConverter), from UCS-2 to target / from target to UCS-2.
ConverterPtr getUCS2ToTargetConverter(const KRVString& target);
ConverterPtr getTargetToUCS2Converter(const KRVString& target);
// Null: the platform needs no Latin-1 or job code-page conversion.
ConverterPtr getLatin1ToTargetConverter(const KRVString& target);
ConverterPtr getTargetToLatin1Converter(const KRVString& target);
ConverterPtr getCodeToJobConverter();
ConverterPtr getJobToCodeConverter();
// "00000".
KRVString getNonCgiCodePage();
// The process's current locale (all categories) as the platform names it; the error
// record is not touched.
KRVString getLangIdFromPlatform(const KRVString& langId, error_code_struct& error,
                                KRVString feature);

// ---- Messages and texts ------------------------------------------------------
// Replaces every "&P", then every "&N", then every "&B" by "<P>".
void processMessageText(KRVString& text);
// Leaves text unchanged.
void insertLineFeeds(KRVString& text);
// Does nothing; returns 0.
int sendEscpMsgUp(KRVString id, const void* data, int length);
// First-failure capture while tracing is on: error id (first 13 bytes of errorId), this
// function's id in the upper half of the error code, text1 and text2 with their NULs in
// the capture text (cut at 512 bytes).
void logLangIdMappingError(const KRVString& errorId, const KRVString& text1,
                           const KRVString& text2);

// ---- Constant answers ----------------------------------------------------------
void getProductId(KRVString& id);                      // "5799Z42"
KRVString getPlatformValue();                          // "OKT"
KRVString getShowLogonValue();                         // "NO"
char getBrowserCodPDirPrefix(const KRVString& locale); // '*'
// Leaves library unchanged.
void getNLVLibrary(KRVString nlv, KRVString& library);
// Returns 0; the outputs are unchanged.
int getLoadId(const KRVString& product, const KRVString& option, KRVString& loadId,
              KRVString& library, error_code_struct& error);
