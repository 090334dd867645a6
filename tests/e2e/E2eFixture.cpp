// End-to-end fixture: the made-up installation tree and its users.
#include "E2eFixture.h"

namespace zrdke2e {

E2eFixture::E2eFixture() : CgiFixture("anna", "krv.example") {
    // The administrator gets uid 0; anna gets uid 1001 and is the only member of group 100.
    addUser("krvadmin", 0, 0);
    addUser("anna", 1001, 100);
    addGroup("staff", 100, {"anna"});
    for (const char* dir :
         {"/usr/krovane/krv/users", "/usr/krovane/krv/groups", "/usr/krovane/krv/StationConfig",
          "/usr/krovane/krv/SysDef", "/usr/krovane/SysDef"})
        zrdktest::makeDirs(path(dir));
    zrdktest::makeDirs(path(kNlv));
}

void E2eFixture::writeErrorTemplates(const std::string& nlv) {
    // The three templates differ only in their "T=" line, so a page shows which template was
    // chosen.
    for (const char* name : {"error1", "error2", "error"}) {
        writeTemplate(std::string(name) + ".htm",
                      std::string("<HTML><BODY>\nT=") + name +
                          "\n"
                          "ID=<!--\"KRV_SUB_ESCAPE_ID\"-->\n"
                          "L1=<!--\"KRV_SUB_ESCAPE_L1\"-->\n"
                          "L2=<!--\"KRV_SUB_ESCAPE_L2\"-->\n"
                          "DID=<!--\"KRV_SUB_DIAG_ID\"-->\n"
                          "DL1=<!--\"KRV_SUB_DIAG_L1\"-->\n"
                          "DL2=<!--\"KRV_SUB_DIAG_L2\"-->\n"
                          "SERVER=<!--\"KRV_SUB_SERVER\"-->\n"
                          "<FORM METHOD=\"POST\">\n<!--\"KRV_SUB_HIDDEN\"-->\n</FORM>\n"
                          "END\n</BODY></HTML>\n",
                      nlv);
    }
}

// Only the starts of lines are compared, so the key "ID" does not match the "DID=" line. For
// "T=error1\nID=KRV7002\n" and "ID", the result is "KRV7002" without the newline, and the first
// matching line wins.
std::string E2eFixture::line(const std::string& page, const std::string& key) {
    std::string want = key + "=";
    size_t pos = 0;
    while (pos < page.size()) {
        size_t end = page.find('\n', pos);
        if (end == std::string::npos)
            end = page.size();
        if (page.compare(pos, want.size(), want) == 0)
            return page.substr(pos + want.size(), end - pos - want.size());
        pos = end + 1;
    }
    return "<missing>";
}

} // namespace zrdke2e
