// Name of the user on whose behalf the request runs, as the file code uses it when a
// new file is given to a group.
#pragma once

#include <string>

// The user name of the job information (REMOTE_USER, at most 20 bytes) without
// trailing white space; empty when REMOTE_USER is unset.
std::string krvRequestingUserName();
