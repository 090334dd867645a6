// End-to-end fixture: an installation tree with the system directories and
// made-up error templates, the users "krvadmin" (an administrator) and "anna",
// and runs of the built zrdkmpgt signed on as anna.
#pragma once

#include <string>

#include "support/CgiFixture.h"

namespace zrdke2e {

using zrdktest::CgiRun;
using zrdktest::Fields;
using zrdktest::hiddenInputs;
using zrdktest::kHeader;
using zrdktest::kNlv;
using zrdktest::removeField;
using zrdktest::setField;

class E2eFixture : public zrdktest::CgiFixture {
protected:
    // Besides root: "krvadmin" (uid 0) and "anna" (uid 1001, group "staff"
    // 100); the system directories and kNlv; server "krv.example".
    E2eFixture();

    // error1.htm, error2.htm and error.htm in kNlv: lines "T=<name>", "ID=",
    // "L1=", "L2=", "DID=", "DL1=", "DL2=", "SERVER=" with the error tokens in
    // comment form, then the hidden inputs and "END". Read them with line().
    void writeErrorTemplates(const std::string& nlv = kNlv);
    // A preference file (UCS-2) at its installation path, for example
    // "/usr/krovane/krv/users/anna/KR5250/pref".
    void writePrefFile(const std::string& installPath, const std::string& utf8) {
        writeUcs2(installPath, utf8);
    }
    // Value of the line "key=..." of a page made from writeErrorTemplates;
    // "<missing>" when there is no such line.
    static std::string line(const std::string& page, const std::string& key);
};

} // namespace zrdke2e
