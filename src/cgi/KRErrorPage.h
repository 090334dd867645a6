// KRErrorPage: the one error path of the pages. Every failed request ends
// here: the message is logged, the error template of the language directory
// is filled with its texts and written, and the process exits with -1.
//
// It works on the page object's state (template path and text, hidden
// variables, converters, error record) and is its friend for that; pages
// reach it through KRMgrCGI::renderErrorHtml, environmentError and raiseError.
#pragma once

#include "diag/KrvMessage.h"
#include "text/KRVString.h"

class KRMgrCGI;

class KRErrorPage {
public:
    // Appends the three job parameters (job name, user name, job number), each
    // at its own length.
    static void addJobParms(KrvMessage& msg);

    // Ends the request with the error page of id: parm at width, then the job
    // parameters; detail may be empty.
    [[noreturn]] static void raise(KRMgrCGI& page, const KrvMessageId& id, const KRVString& parm,
                                   int width, const KrvMessage& detail);

    // Logs detail and msg (unless the page's quietErrors), then writes the error
    // page: for "ZOLTA_GET_INFO" the two plain lines client type and message id;
    // else the template error1.htm (no detail), error2.htm (detail) or error.htm
    // (quiet) of the language directory with its tokens replaced, or one line of
    // fallback markup when the template cannot be read. Message texts are
    // escaped as text with the catalog's break pairs turned into "<P>"; the
    // server is attribute-escaped. The hidden variables are built first when
    // the page has none yet. Ends with exit(-1).
    [[noreturn]] static void render(KRMgrCGI& page, const KrvMessage& msg,
                                    const KrvMessage& detail);

    // Reports the page's error record: an id containing "KRV" is shown itself
    // with the record's data; any other id becomes the detail of "KRV7005" for
    // the signed-on user. The data length is bytesAvailable - 16, clamped to
    // what the record holds.
    [[noreturn]] static void environmentError(KRMgrCGI& page);
};
