// KRErrorPage: logs a failed request's messages and writes its error page.
#include "cgi/KRErrorPage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cgi/KRHtml.h"
#include "cgi/KRMgrCGI.h"
#include "cgi/KRTokenTable.h"
#include "diag/KrvCgiEnv.h"
#include "fs/KrvFileCodes.h"
#include "psa/KrvTrace.h"
#include "text/KrvConvertText.h"

namespace {

// Break pairs ("&P", "&N", "&B") belong to the catalog text alone: a value's "&"
// travels as this placeholder byte through the escaping and ends as "&amp;".
const char kValueAmpersand = '\x1A';

// Each "&" in a value becomes the placeholder byte, and a value byte that already is the
// placeholder becomes "?" so that it cannot pass for an ampersand. Example: a value "A&P" becomes
// "A", placeholder, "P". It is therefore not read as a break pair, and pageText later writes it as
// "A&amp;P" instead of a "<P>" break.
void markValueAmpersands(KRVString& value) {
    std::string out(value.bytes());
    for (char& c : out) {
        if (c == kValueAmpersand)
            c = '?';
        else if (c == '&')
            c = kValueAmpersand;
    }
    value = KRVString(out.data(), static_cast<unsigned>(out.size()));
}

// Message texts for the page (got with markValueAmpersands): escaped as text,
// then the catalog's break pairs become "<P>".
void pageText(KRVString& text) {
    // The order is required. escapeMessageText keeps only the "&" of "&P", "&N" and "&B", and
    // processMessageText then turns those pairs into "<P>". The value ampersands pass both steps
    // as the placeholder, so they become "&amp;" only after both have run.
    text = KRHtml::escapeMessageText(text);
    processMessageText(text);
    std::string out;
    const char* p = static_cast<char*>(text);
    for (unsigned i = 0; i < text.length(); ++i) {
        if (p[i] == kValueAmpersand)
            out += "&amp;";
        else
            out += p[i];
    }
    text = KRVString(out.data(), static_cast<unsigned>(out.size()));
}

// This ends every page path: stdout is flushed and the process exits with -1, so no caller regains
// control.
[[noreturn]] void finish() {
    std::fflush(stdout);
    std::exit(-1);
}

} // namespace

// The job values come from getJobInfo, and each is given its own length as its width. They always
// come after a message's own parameter.
void KRErrorPage::addJobParms(KrvMessage& msg) {
    KRVString jobName, userName, jobNumber;
    getJobInfo(jobName, userName, jobNumber);
    msg.addParm(jobName, static_cast<int>(jobName.length()));
    msg.addParm(userName, static_cast<int>(userName.length()));
    msg.addParm(jobNumber, static_cast<int>(jobNumber.length()));
}

// The order of the message parameters is fixed: parm at width first, then the three job
// parameters.
void KRErrorPage::raise(KRMgrCGI& page, const KrvMessageId& id, const KRVString& parm, int width,
                        const KrvMessage& detail) {
    KRV_TRACE(0x1904);
    KrvMessage msg(id);
    msg.addParm(parm, width);
    addJobParms(msg);
    render(page, msg, detail);
}

void KRErrorPage::render(KRMgrCGI& page, const KrvMessage& message,
                         const KrvMessage& detailMessage) {
    KRV_TRACE(0x1905);
    KrvMessage msg(message), detail(detailMessage);
    // The header is written before anything else. writeContentType does nothing when a header is
    // already out, so a page that fails after writing one does not get a second.
    page.writeContentType();

    const bool hasDetail = !detail.isEmpty();
    KRVString diagId, diagL1, diagL2;
    if (hasDetail) {
        // quietErrors only stops the logging. The detail texts still go into the page.
        if (!page.quietErrors)
            detail.sendMsg();
        detail.getMsg(diagL1, diagL2, markValueAmpersands);
        pageText(diagL1);
        pageText(diagL2);
    }
    if (!page.quietErrors)
        msg.sendMsg();

    // The Java client gets its two lines before any template or escaping work, and the process
    // ends there.
    if (page.isJavaCGI) {
        // The Java client reads two plain lines: its client type and the id.
        page.writeString(page.clientType + "\n" + msg.getMsgId() + "\n");
        finish();
    }

    KRVString l1, l2;
    msg.getMsg(l1, l2, markValueAmpersands);
    pageText(l1);
    pageText(l2);
    KRVString msgId = msg.getMsgId();
    if (hasDetail)
        diagId = detail.getMsgId();
    // Both ids go into the job's code page and are then escaped as text. Without detail, diagId
    // stays empty through both steps.
    krvConvertOrKeep(page.converters[KRV_CONV_CODE_TO_JOB], msgId);
    krvConvertOrKeep(page.converters[KRV_CONV_CODE_TO_JOB], diagId);
    msgId = KRHtml::escapeText(msgId);
    diagId = KRHtml::escapeText(diagId);

    KRVString dir(page.krvNLV);
    krvConvertOrKeep(page.converters[KRV_CONV_JOB_TO_CODE], dir);
    // quietErrors takes precedence over detail: a quiet failure with detail still uses error.htm.
    page.htmlTemplate = dir + (page.quietErrors ? "/error.htm"
                               : hasDetail      ? "/error2.htm"
                                                : "/error1.htm");
    // NO keeps a template read failure from raising another error. Raising one would come back
    // into render and repeat without end, so the fallback markup is written instead.
    if (!page.readHtmlTemplate(NO)) {
        // All parts are already escaped. Without detail the three diagnostic parts are empty, so
        // the page starts "<HTML><P><P><P>" followed by the message id.
        KRVString fallback = KRVString("<HTML>") + diagId + "<P>" + diagL1 + "<P>" + diagL2 +
                             "<P>" + msgId + "<P>" + l1 + "<P>" + l2 + "</HTML>";
        page.writeString(fallback);
        finish();
    }

    // The page class's buildHiddenVariables runs only when no page code has built the hidden
    // variables yet.
    if (page.hiddenVars.length() == 0)
        page.buildHiddenVariables();

    // Any other token, and a DIAG token without detail, stays in the page.
    KRTokenTable tokens;
    tokens.stopAt("KRV_SUB_STOP");
    tokens.put("KRV_SUB_SERVER", KRHtml::escapeAttribute(page.krvServer));
    tokens.put("KRV_SUB_HIDDEN", page.hiddenVars);
    tokens.put("KRV_SUB_ESCAPE_ID", msgId);
    tokens.put("KRV_SUB_ESCAPE_L1", l1);
    tokens.put("KRV_SUB_ESCAPE_L2", l2);
    if (hasDetail) {
        tokens.put("KRV_SUB_DIAG_ID", diagId);
        tokens.put("KRV_SUB_DIAG_L1", diagL1);
        tokens.put("KRV_SUB_DIAG_L2", diagL2);
    }
    // The values put above are not escaped again here; the hidden variables already carry escaped
    // values.
    tokens.fill(page.templateText, KRTokenScanner(page.quoteChar()));
    page.writeString(page.templateText);
    finish();
}

void KRErrorPage::environmentError(KRMgrCGI& page) {
    KRV_TRACE(0x1906);
    const error_code_struct& record = page.errorCode;
    // The id is taken at the full width of the record's field.
    KRVString id(record.exceptionId, sizeof(record.exceptionId));
    // The record holds bytesAvailable - 16 bytes of data, never more than fit.
    int dataLength = record.bytesAvailable - 16;
    if (dataLength < 0)
        dataLength = 0;
    if (dataLength > static_cast<int>(sizeof(record.exceptionData)))
        dataLength = static_cast<int>(sizeof(record.exceptionData));

    KrvMessage recorded{KrvMessageId(id)};
    recorded.setReplText(record.exceptionData, dataLength);
    // render does not return, so the lines below run only for an id without "KRV".
    if (id.indexOf("KRV"))
        render(page, recorded, KrvMessage());

    KRVString user(page.krvUser);
    // The user is padded to 20 bytes to match the width given to raise.
    user.leftJustify(20);
    raise(page, "KRV7005", user, 20, recorded);
}
