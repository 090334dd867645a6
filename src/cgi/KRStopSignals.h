// How the request ends when the web server or the client goes away: by signal.
#pragma once

// Registers the program's psa callbacks for SIGHUP, SIGINT and SIGTERM and
// catches SIGPIPE: any of them unlinks the request's new (uncommitted) files
// and ends the process at once with exit status 128 + the signal number,
// writing nothing more. Call after psaSystemInitialize. 0 on success, else a
// psa error code (PSA_ERR_FAILED or PSA_ERR_SIGNAL).
int krvEndRequestOnSignals();
