// End-to-end fixture: an installation tree in a temporary directory (given to
// the program as KROVANE_ROOT), UCS-2 templates and preference files, users
// and groups through nss_wrapper, and runs of the built zrdkmpgt with a CGI
// environment and a form body on stdin.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/TestSupport.h"

namespace zrdke2e {

using zrdktest::Fields;
using zrdktest::removeField;
using zrdktest::setField;

// Exact header bytes that start every response.
inline const std::string kHeader = "PRAGMA: NO-CACHE\nCONTENT-TYPE:TEXT/HTML\n\n";
// Language directory the valid hidden variables name (an installation path).
inline const std::string kNlv = "/usr/krovane/html/EN_US";

// Parsed hidden inputs of a page, in page order: name and value as written
// (entities not decoded).
Fields hiddenInputs(const std::string& page);

struct E2eRun {
    int exitStatus = -1; // 255 after an error page
    int signal = 0;
    std::string out; // all of stdout
    std::string err;
    // Number of header blocks in out.
    int headerCount() const;
    // out without the leading header; the whole of out when it does not start with it.
    std::string body() const;
};

class E2eFixture : public ::testing::Test {
protected:
    // Creates the users, groups, terminals and system directories and kNlv.
    E2eFixture();

    // ---- Installation tree --------------------------------------------------
    const std::string& root() const { return root_.path(); }
    // Real path of an installation path ("/usr/krovane/x" -> root()/x); any
    // other path is taken relative to root().
    std::string path(const std::string& installPath) const;
    // Writes raw bytes at an installation path.
    void writeRaw(const std::string& installPath, const std::string& bytes);
    // Writes utf8 as a UCS-2 (big-endian, FE FF) file at an installation path.
    void writeUcs2(const std::string& installPath, const std::string& utf8);
    // A template of the language directory kNlv (or nlv), as UCS-2.
    void writeTemplate(const std::string& fileName, const std::string& utf8,
                       const std::string& nlv = kNlv);
    // error1.htm, error2.htm and error.htm in kNlv: lines "T=<name>", "ID=",
    // "L1=", "L2=", "DID=", "DL1=", "DL2=", "SERVER=" with the error tokens in
    // comment form, then the hidden inputs and "END". Read them with line().
    void writeErrorTemplates(const std::string& nlv = kNlv);
    // A preference file (UCS-2) at its installation path, for example
    // "/usr/krovane/krv/users/anna/KR5250/pref".
    void writePrefFile(const std::string& installPath, const std::string& utf8);
    // Value of the line "key=..." of a page made from writeErrorTemplates;
    // "<missing>" when there is no such line.
    static std::string line(const std::string& page, const std::string& key);

    // ---- Users and groups (nss_wrapper) ----------------------------------
    // The database starts with root (uid 0), "krvadmin" (uid 0, an
    // administrator) and "anna" (uid 1001, group "staff" 100).
    void addUser(const std::string& name, unsigned uid, unsigned gid,
                 const std::string& home = "/");
    void addGroup(const std::string& name, unsigned gid,
                  const std::vector<std::string>& members = {});

    // ---- Requests -----------------------------------------------------------
    // A complete, valid set of hidden variables for user, in the order a
    // page writes them. Scope USER, TERM and GROUP name `object` (defaults
    // to the user for USER). "KRV_TAG_VERIFY" of the page layer is not
    // included.
    Fields validHidden(const std::string& user = "anna", bool admin = false,
                       const std::string& client = "KR5250", const std::string& scope = "USER",
                       const std::string& object = "") const;
    // CGI environment of the next runs: REQUEST_METHOD=POST, AUTH_TYPE=Basic,
    // REMOTE_USER=anna, SERVER_NAME/SERVER_PORT/HTTP_HOST; CONTENT_LENGTH is
    // set by run from the body unless given here. Change or erase entries freely.
    std::map<std::string, std::string> cgiEnv;
    // Command of the next runs; empty: zrdkmpgt.
    std::vector<std::string> command;
    // Runs the command (zrdkmpgt unless set) with cgiEnv (plus KROVANE_ROOT,
    // NLSPATH and nss_wrapper) and the form body on stdin.
    E2eRun run(const Fields& form);
    // As run, with a raw body.
    E2eRun runBody(const std::string& body);

private:
    zrdktest::TempDir root_;
    zrdktest::NssDb nss_;
    bool nssDirty_ = true;
};

} // namespace zrdke2e
