// Preference parsing: ResourceGroup reading a control file of 120 resources and
// system and user files of 30 each (UCS-2 files in a temporary installation
// tree; the user is root, whom the real user database knows), and the lookups the page makes for
// each template token.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "diag/KrvCgiEnv.h"
#include "fs/KRVFactory.h"
#include "prefs/ResourceGroup.h"
#include "text/Converter.h"
#include "text/KRVString.h"

namespace {

// Writes big-endian UCS-2 with an FE FF mark: each byte of text is preceded by a zero byte, so "A"
// becomes 00 41. The parent directory is created first through mkdir -p. Any failure aborts the
// whole benchmark.
void writeUcs2(const std::string& path, const std::string& text) {
    std::string dir = path.substr(0, path.rfind('/'));
    std::string cmd = "mkdir -p '" + dir + "'";
    if (std::system(cmd.c_str()) != 0)
        std::abort();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fputc(0xFE, f);
    std::fputc(0xFF, f);
    for (unsigned char c : text) {
        std::fputc(0, f);
        std::fputc(c, f);
    }
    std::fclose(f);
}

struct Tree {
    // Builds the tree, points KROVANE_ROOT at it and creates the converters the resource groups
    // borrow.
    Tree() {
        char tmpl[] = "/tmp/zrdk-micro-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        root = tmpl;
        setenv("KROVANE_ROOT", root.c_str(), 1);
        std::string control, system, user;
        // The control file gets all 120 names. The system file gets i % 4 == 0 (0, 4, 8, …) and
        // the user file gets i % 4 == 1 (1, 5, 9, …), 30 each. The user lines end in CR LF and the
        // system lines have two blanks after the colon, so both line forms are parsed.
        for (int i = 0; i < 120; ++i) {
            std::string name = "KR5250*Option" + std::to_string(i);
            control += name + ": control " + std::to_string(i) + "\n";
            if (i % 4 == 0)
                system += name + ":  system " + std::to_string(i) + "\n";
            if (i % 4 == 1)
                user += name + ": user " + std::to_string(i) + "\r\n";
        }
        writeUcs2(root + "/SysDef/KR5250/pref", control);
        writeUcs2(root + "/krv/SysDef/KR5250/pref", system);
        writeUcs2(root + "/krv/users/root/KR5250/pref", user);
        KRVString codePage;
        // EN_US gives the target code page; read converts UCS-2 to it and write converts back.
        KRVString target = getTargetCodePageFromLocale(KRVString("EN_US"), codePage);
        read = getUCS2ToTargetConverter(target);
        write = getTargetToUCS2Converter(target);
    }
    // Runs at program exit, because the Tree is a function-local static; a failing rm is only
    // reported.
    ~Tree() {
        std::string cmd = "rm -rf '" + root + "'";
        if (std::system(cmd.c_str()) != 0)
            std::perror("rm");
    }
    std::string root;
    ConverterPtr read;
    ConverterPtr write;
};

// Built on the first call and shared by every benchmark in this file.
Tree& tree() {
    static Tree t;
    return t;
}

// The caller owns the returned group and must delete it. The converters are borrowed from the
// static Tree, which outlives every group. The three paths have the same layout below /usr/krovane
// as the files Tree writes below its root.
ResourceGroup* makeGroup() {
    return new ResourceGroup(KRVString("KR5250"), KRVString("/usr/krovane/SysDef//KR5250/pref"),
                             KRVString("/usr/krovane/krv/SysDef//KR5250/pref"), KRVString(""),
                             KRVString("/usr/krovane/krv/users/root/KR5250/pref"),
                             KRVString("krvadmin"), nullptr, tree().read.get(), tree().write.get());
}

void BM_ReadResourceData(benchmark::State& state) {
    // Forces the tree to be created before the timed loop starts.
    tree();
    for (auto _ : state) {
        ResourceGroup* group = makeGroup();
        int rc = 0;
        // On failure the run is marked skipped and the loop left; the group is deleted on both
        // paths.
        if (group->readResourceData(rc) != CRS_NO_ERROR) {
            state.SkipWithError("readResourceData failed");
            delete group;
            break;
        }
        delete group;
    }
}
BENCHMARK(BM_ReadResourceData);

// One lookup per template token of a 120-resource page.
void BM_UserValueLookups(benchmark::State& state) {
    tree();
    // Read once before the loop, so only getUserResourceValue is timed.
    ResourceGroup* group = makeGroup();
    int rc = 0;
    if (group->readResourceData(rc) != CRS_NO_ERROR) {
        state.SkipWithError("readResourceData failed");
        delete group;
        return;
    }
    // Names 0 to 119 cover resources set in all three files, in control and system only, in
    // control and user only, and in control alone.
    for (auto _ : state)
        for (int i = 0; i < 120; ++i)
            benchmark::DoNotOptimize(
                group
                    ->getUserResourceValue(KRVString(("KR5250*Option" + std::to_string(i)).c_str()))
                    .length());
    delete group;
}
BENCHMARK(BM_UserValueLookups);

} // namespace
