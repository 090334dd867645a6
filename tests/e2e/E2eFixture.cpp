// End-to-end fixture: installation tree, users and runs of zrdkmpgt.
#include "E2eFixture.h"

namespace zrdke2e {

namespace {
const std::string kInstall = "/usr/krovane";
} // namespace

Fields hiddenInputs(const std::string& page) {
    static const std::string kStart = "<INPUT TYPE=\"HIDDEN\" NAME=\"";
    Fields out;
    for (size_t pos = page.find(kStart); pos != std::string::npos;
         pos = page.find(kStart, pos + 1)) {
        size_t nameStart = pos + kStart.size();
        size_t nameEnd = page.find('"', nameStart);
        if (nameEnd == std::string::npos)
            break;
        size_t valueStart = page.find("VALUE=\"", nameEnd);
        if (valueStart == std::string::npos)
            break;
        valueStart += 7;
        size_t valueEnd = page.find("\">", valueStart);
        if (valueEnd == std::string::npos)
            break;
        out.emplace_back(page.substr(nameStart, nameEnd - nameStart),
                         page.substr(valueStart, valueEnd - valueStart));
    }
    return out;
}

int E2eRun::headerCount() const {
    int n = 0;
    for (size_t pos = out.find(kHeader); pos != std::string::npos; pos = out.find(kHeader, pos + 1))
        ++n;
    return n;
}

std::string E2eRun::body() const {
    return out.compare(0, kHeader.size(), kHeader) == 0 ? out.substr(kHeader.size()) : out;
}

E2eFixture::E2eFixture() {
    nss_.addUser("root", 0, 0, "/root");
    nss_.addUser("krvadmin", 0, 0);
    nss_.addUser("anna", 1001, 100);
    nss_.addGroup("root", 0);
    nss_.addGroup("staff", 100, {"anna"});
    cgiEnv = {{"REQUEST_METHOD", "POST"},     {"AUTH_TYPE", "Basic"}, {"REMOTE_USER", "anna"},
              {"SERVER_NAME", "krv.example"}, {"SERVER_PORT", "80"},  {"HTTP_HOST", "krv.example"}};
    for (const char* dir :
         {"/usr/krovane/krv/users", "/usr/krovane/krv/groups", "/usr/krovane/krv/StationConfig",
          "/usr/krovane/krv/SysDef", "/usr/krovane/SysDef"})
        zrdktest::makeDirs(path(dir));
    zrdktest::makeDirs(path(kNlv));
}

std::string E2eFixture::path(const std::string& installPath) const {
    if (installPath.compare(0, kInstall.size(), kInstall) == 0 &&
        (installPath.size() == kInstall.size() || installPath[kInstall.size()] == '/'))
        return root() + installPath.substr(kInstall.size());
    return root() + "/" + installPath;
}

void E2eFixture::writeRaw(const std::string& installPath, const std::string& bytes) {
    ASSERT_TRUE(zrdktest::writeFile(path(installPath), bytes)) << installPath;
}

void E2eFixture::writeUcs2(const std::string& installPath, const std::string& utf8) {
    ASSERT_TRUE(zrdktest::writeUcs2File(path(installPath), utf8)) << installPath;
}

void E2eFixture::writeTemplate(const std::string& fileName, const std::string& utf8,
                               const std::string& nlv) {
    writeUcs2(nlv + "/" + fileName, utf8);
}

void E2eFixture::writeErrorTemplates(const std::string& nlv) {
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

void E2eFixture::writePrefFile(const std::string& installPath, const std::string& utf8) {
    writeUcs2(installPath, utf8);
}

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

void E2eFixture::addUser(const std::string& name, unsigned uid, unsigned gid,
                         const std::string& home) {
    nss_.addUser(name, uid, gid, home);
    nssDirty_ = true;
}

void E2eFixture::addGroup(const std::string& name, unsigned gid,
                          const std::vector<std::string>& members) {
    nss_.addGroup(name, gid, members);
    nssDirty_ = true;
}

Fields E2eFixture::validHidden(const std::string& user, bool admin, const std::string& client,
                               const std::string& scope, const std::string& object) const {
    Fields f = {{"KRV_TAG_KRVUSER", user},   {"KRV_TAG_KRVIPADDR", "10.1.2.3"},
                {"KRV_TAG_KRVTERM", "NO"},   {"KRV_TAG_KRVADMIN", admin ? "YES" : "NO"},
                {"KRV_TAG_KEY", "K42"},      {"KRV_TAG_NLV", kNlv},
                {"KRV_TAG_LOCALE", "EN_US"}, {"KRV_TAG_SERVER", "krv.example"},
                {"KRV_TAG_SCOPE", scope},    {"KRV_TAG_CLIENT", client}};
    if (scope == "USER")
        f.emplace_back("KRV_TAG_USER", object.empty() ? user : object);
    else if (scope == "GROUP")
        f.emplace_back("KRV_TAG_GROUP", object);
    else if (scope == "TERM")
        f.emplace_back("KRV_TAG_TERM", object);
    return f;
}

E2eRun E2eFixture::run(const Fields& form) {
    return runBody(zrdktest::formBody(form));
}

E2eRun E2eFixture::runBody(const std::string& body) {
    if (nssDirty_) {
        nss_.write();
        nssDirty_ = false;
    }
    std::map<std::string, std::string> env = nss_.env();
    env["KROVANE_ROOT"] = root();
    env["NLSPATH"] = zrdktest::binaryDir() + "/data/msg/EN_US/%N";
    env.insert_or_assign("LANG", std::string(1, 'C'));
    if (!cgiEnv.count("CONTENT_LENGTH"))
        env["CONTENT_LENGTH"] = std::to_string(body.size());
    for (const auto& [k, v] : cgiEnv)
        env[k] = v;
    zrdktest::ProcessResult p = zrdktest::runProcess(
        command.empty() ? std::vector<std::string>{zrdktest::programPath()} : command, env, body);
    E2eRun r;
    r.exitStatus = p.exitStatus;
    r.signal = p.signal;
    r.out = std::move(p.out);
    r.err = std::move(p.err);
    return r;
}

} // namespace zrdke2e
