// Installation tree and helpers for the preference page runs.
#include "PageFixture.h"

#include <cstdlib>

namespace zrdke2e {

// Builds one page by string concatenation, with the client prefix c put before every resource
// name. For page "kr5250u" and c "KR5250" the page starts with "PAGE=kr5250u" and the Host input
// is named "KR5250*Host". Everything after the STOP token is plain text that should reach the
// output unfilled.
std::string PageFixture::emulatorTemplate(const std::string& page, const std::string& c) {
    // One repeat block for a list. For list "KEYMAPPATH", resource "KeymapPath" and c "KR5250" it
    // gives a SELECT named "KR5250*KeymapPath" holding a single OPTION between RBEGIN and REND,
    // whose value and text are the ZZZ_KEYMAPPATH_VALUE and ZZZ_KEYMAPPATH_TEXT placeholders.
    auto block = [&](const std::string& list, const std::string& res) {
        return "<SELECT NAME=\"" + c + "*" + res +
               "\">\n<!--\"KRV_SUB_RBEGIN\"--><OPTION VALUE=\"ZZZ_" + list + "_VALUE\"><!--\"ZZZ_" +
               list + "_TEXT\"-->\n<!--\"KRV_SUB_REND\"--></SELECT>\n";
    };
    return "<HTML><BODY>\nPAGE=" + page + "\nHOST=<INPUT NAME=\"" + c + "*Host\" VALUE=\"KRV_SUB_" +
           c + "*Host\">\nPORT=<!--\"KRV_SUB_" + c +
           "*Port\"-->\nCSEL=<!--\"KRV_SUB_COLORMAPPATH_SELECTION\"-->\n"
           "DSEL=<!--\"KRV_SUB_DFTCOLORMAPPATH_SELECTION\"-->\n"
           "KSEL=<!--\"KRV_SUB_KEYMAPPATH_SELECTION\"-->\n"
           "PSEL=<!--\"KRV_SUB_PLAYBACKPATH_SELECTION\"-->\n" +
           block("COLORMAPPATH", "ColorMapPath") + block("DFTCOLORMAPPATH", "DefaultColorMapPath") +
           block("KEYMAPPATH", "KeymapPath") + block("PLAYBACKPATH", "PlayBackPath") +
           "SERVER=<!--\"KRV_SUB_SERVER\"-->\n<FORM METHOD=\"POST\">\n<!--\"KRV_SUB_HIDDEN\"-->\n"
           "</FORM>\n<!--\"KRV_SUB_STOP\"-->\"KRV_SUB_" +
           c + "*Host\"\n</BODY></HTML>\n";
}

// Writes every page template through the pageTemplate hook, so a subclass that overrides it
// changes all of them at once.
void PageFixture::SetUp() {
    writeErrorTemplates();
    for (const char* c : {"KR5250", "KR3270"}) {
        std::string s(c);
        // The control file sets Host and Port and leaves the four list resources empty.
        writePrefFile("/usr/krovane/SysDef//" + s + "/pref",
                      s + "*Host: host.example\n" + s + "*Port: 23\n" + s + "*ColorMapPath:\n" + s +
                          "*DefaultColorMapPath:\n" + s + "*KeymapPath:\n" + s +
                          "*PlayBackPath:\n");
        // Template file names are the lower-case client name plus a level letter, for example
        // kr5250s.htm through kr5250i.htm.
        std::string lower = s == "KR5250" ? "kr5250" : "kr3270";
        for (const char* level : {"s", "g", "u", "i"})
            writeTemplate(lower + level + ".htm", pageTemplate(emulatorTemplate(lower + level, s)));
    }
    // The directory is spelled VEZor while the resources inside it use the VEZOR prefix; later
    // paths keep that spelling.
    writePrefFile("/usr/krovane/SysDef//VEZor/pref", "VEZOR*Background: grey\nVEZOR*Font: fixed\n");
    writePrefFile("/usr/krovane/SysDef//ROZ/pref",
                  "ROZ*HomePage: http://krv.example/\nROZ*Proxy:\n");
    for (const char* level : {"s", "g", "u", "i"}) {
        std::string l(level);
        writeTemplate(
            "wmpref" + l + ".htm",
            pageTemplate(
                "<HTML>PAGE=wmpref" + l +
                "\nBG=<INPUT VALUE=\"KRV_SUB_VEZOR*Background\">\n"
                "FONT=<!--\"KRV_SUB_VEZOR*Font\"-->\n<!--\"KRV_SUB_HIDDEN\"-->\n</HTML>\n"));
        writeTemplate("navbrw" + l + ".htm",
                      pageTemplate("<HTML>PAGE=navbrw" + l +
                                   "\nHOME=<INPUT VALUE=\"KRV_SUB_ROZ*HomePage\">\n"
                                   "PROXY=<!--\"KRV_SUB_ROZ*Proxy\"-->\n"
                                   "SERVER=<!--\"KRV_SUB_SERVER\"-->\n<!--\"KRV_SUB_HIDDEN\"-->"
                                   "\n</HTML>\n"));
    }
}

// Only the exact value "1" turns on rewrite mode. In that mode the file is written and the check
// is skipped. The ASSERTs end only this helper, not the calling test.
void PageFixture::expectGolden(const std::string& name, const std::string& out) {
    const std::string file = zrdktest::sourceDir() + "/tests/e2e/golden/" + name;
    const char* update = std::getenv("ZRDK_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(zrdktest::writeFile(file, out)) << file;
        return;
    }
    ASSERT_TRUE(zrdktest::fileExists(file)) << "missing golden file " << file;
    EXPECT_EQ(zrdktest::readFile(file), out) << "page differs from " << file;
}

} // namespace zrdke2e
