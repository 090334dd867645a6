// The string target in a double-byte locale with internationalisation on.
#define FUZZ_STRINGS_DBCS 1
#include "fuzz_strings.cpp"
