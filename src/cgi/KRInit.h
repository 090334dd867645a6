// Process set-up and tear-down around the one request of the CGI program.
#pragma once

#include "text/KRVString.h"

// In secure mode first strips the environment to the CGI meta-variables
// (krvKeepCgiEnvironment). Sets krvProcessName, initialises the logging library, makes SIGHUP,
// SIGINT, SIGTERM and SIGPIPE end the request (see krvEndRequestOnSignals) and opens the log of the
// product's message table with the texts of krvCatalogName(). Returns 0, or the non-zero code of
// the system initialisation (then nothing else was done). A failing log initialisation is not an
// error: the request goes on without a log. argc and argv are not used.
int initCGI(const KRVString& processName, int argc, char** argv);

// Destroys every element still in the process-wide element registry. The
// arguments are not used.
void cleanupCGI(const KRVString& processName, const int& rc);
