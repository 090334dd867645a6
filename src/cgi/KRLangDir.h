// Trust check of the language directory a form names: its templates are read as root.
#pragma once

// True when installPath ("/usr/krovane/...", already free of "..") names a
// directory that only root can change: the installation root and each
// directory from it down to installPath are real directories (no link at any
// level), owned by root and not writable by group or others, and the path does
// not lead into krv/, where users own directories. A component that does not
// exist ends the walk with true: nothing can be read from it, and no one but
// root can create it below a directory that passed. Any other failure is false.
bool krvTrustedLangDir(const char* installPath);
