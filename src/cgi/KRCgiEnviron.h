// The environment a request runs with: in secure mode only the CGI meta-variables,
// and the message catalog named from the installation tree rather than NLSPATH.
#pragma once

#include <string>

// In secure mode (set-uid run, see krvSecureMode) removes every environment variable
// except the CGI meta-variables (AUTH_TYPE, CONTENT_LENGTH, CONTENT_TYPE,
// GATEWAY_INTERFACE, PATH_INFO, PATH_TRANSLATED, QUERY_STRING, REMOTE_ADDR,
// REMOTE_HOST, REMOTE_IDENT, REMOTE_USER, REQUEST_METHOD, SCRIPT_NAME, SERVER_NAME,
// SERVER_PORT, SERVER_PROTOCOL, SERVER_SOFTWARE, HTTPS and HTTP_*), so that no library
// call (iconv_open, catopen, setlocale, getpwnam, time zone) is steered by the caller.
// Outside secure mode nothing changes: tests and development runs set KROVANE_ROOT,
// NLSPATH and preload libraries on purpose. Call before any such library call.
void krvKeepCgiEnvironment();

// The language directory of the request: "JA_JP" when SCRIPT_NAME starts with
// "/cgi-bin/ja/", else "EN_US".
const char* krvRequestLanguage();

// The catalog to open for the message table: outside secure mode "krvmsg.cat" (found
// through NLSPATH) when NLSPATH is set and non-empty; otherwise the real path of
// /usr/krovane/msg/<krvRequestLanguage()>/krvmsg.cat in the installation tree.
std::string krvCatalogName();
