// Installation tree for preference page runs: the four applications' control
// files, their page templates (resource tokens, selection words and the four
// list blocks), the users, groups and station directories, and golden pages.
#pragma once

#include <string>

#include "E2eFixture.h"

namespace zrdke2e {

class PageFixture : public E2eFixture {
protected:
    void SetUp() override;

    // Hook for fixtures that need more tokens in every page template written
    // by SetUp; the template unchanged here.
    virtual std::string pageTemplate(const std::string& utf8) const { return utf8; }
    // The page template of a 5250 or 3270 client: every token kind, the four
    // repeat blocks and a STOP token with a token behind it.
    static std::string emulatorTemplate(const std::string& page, const std::string& client);
    // Compares out with tests/e2e/golden/<name>; ZRDK_UPDATE_GOLDEN=1 rewrites it.
    static void expectGolden(const std::string& name, const std::string& out);
};

} // namespace zrdke2e
