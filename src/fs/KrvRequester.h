// The user a request runs for, as the program's entry established it: files given to a
// group belong to him. The file layer never reads the environment for it.
#pragma once

#include <string>

namespace krvfs {

// Sets the requesting user's name; trailing white space is dropped. Empty at start.
void setRequestingUser(std::string name);
// The name last set; empty when none was.
const std::string& requestingUser();

} // namespace krvfs
