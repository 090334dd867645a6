// The client type table.
#include "prefs/KrvClientTypes.h"

namespace {

// The table order is the search order of krvClientType and the first equal name wins. Members a
// row leaves out keep the defaults of KrvClientType: null texts, KRV_OBJFILE_NONE and javaClient
// false. So "KRB" is accepted but has no marker file, pages or texts, and only the two rows with
// listWord have file selection lists. prefDir is used as written, so "VEZOR" keeps its settings
// below "VEZor".
constexpr KrvClientType kClientTypes[] = {
    {.name = "KR5250",
     .objectFile = KRV_OBJFILE_PREF,
     .prefDir = "KR5250",
     .listWord = "KR5250",
     .prefPages = {"/kr5250s.htm", "/kr5250g.htm", "/kr5250u.htm", "/kr5250i.htm"},
     .texts = {"KRV9003", "KRV9014", "KRV9037", "KRV9015", "/gb5250.gif"}},
    {.name = "KR3270",
     .objectFile = KRV_OBJFILE_PREF,
     .prefDir = "KR3270",
     .listWord = "KR3270",
     .prefPages = {"/kr3270s.htm", "/kr3270g.htm", "/kr3270u.htm", "/kr3270i.htm"},
     .texts = {"KRV9004", "KRV9016", "KRV9038", "KRV9017", "/gb3270.gif"}},
    {.name = "VEZOR",
     .objectFile = KRV_OBJFILE_PREF,
     .prefDir = "VEZor",
     .prefPages = {"/wmprefs.htm", "/wmprefg.htm", "/wmprefu.htm", "/wmprefi.htm"},
     .texts = {"KRV9002", "KRV9012", "KRV9036", "KRV9013", "/gbdesk.gif"}},
    {.name = "TERMINAL", .objectFile = KRV_OBJFILE_OWN, .adminPage = "/term.htm"},
    {.name = "RUN",
     .objectFile = KRV_OBJFILE_STARTUP,
     .texts = {"KRV9005", "KRV9018", "KRV9039", "KRV9019", "/gbfoldr.gif"}},
    {.name = "MENUITEM",
     .objectFile = KRV_OBJFILE_STARTUP,
     .texts = {"KRV9006", "KRV9020", "KRV9040", "KRV9021", "/gbfoldr.gif"}},
    {.name = "SET",
     .objectFile = KRV_OBJFILE_STARTUP,
     .texts = {"KRV9007", "KRV9022", "KRV9041", "KRV9023", "/gbfoldr.gif"}},
    {.name = "KRB"},
    {.name = "ROZ",
     .objectFile = KRV_OBJFILE_PREF,
     .prefDir = "ROZ",
     .prefPages = {"/navbrws.htm", "/navbrwg.htm", "/navbrwu.htm", "/navbrwi.htm"},
     .texts = {"KRV9009", "KRV9026", "KRV9043", "KRV9027", "/gbnav.gif"}},
    {.name = "INET",
     .objectFile = KRV_OBJFILE_STARTUP,
     .texts = {"KRV9010", "KRV9028", "KRV9044", "KRV9029", "/gbinet.gif"}},
    {.name = "JVMAV",
     .objectFile = KRV_OBJFILE_OWN,
     .texts = {"KRV9011", "KRV9030", "KRV9045", "KRV9031", "/gbjvmav.gif"}},
    {.name = "LANG",
     .objectFile = KRV_OBJFILE_ENVVARS,
     .texts = {"KRV9032", "KRV9033", "KRV9035", "KRV9034", "/gblang.gif"}},
    {.name = "USRGRP", .objectFile = KRV_OBJFILE_ENVVARS, .adminPage = "/ugrp1.htm"},
    {.name = "PRINTER", .objectFile = KRV_OBJFILE_OWN, .adminPage = "/printer.htm"},
    {.name = "ZOLTA", .objectFile = KRV_OBJFILE_ZOLTA, .adminPage = "/zolta.htm"},
    {.name = "ZOLTA_GET_INFO", .javaClient = true},
};

} // namespace

const KrvClientType* krvClientType(const KRVString& name) {
    // Linear scan over the sixteen rows with KRVString's comparison to a C string, so the case
    // must match exactly: "kr5250" finds nothing.
    for (const KrvClientType& t : kClientTypes)
        if (name == t.name)
            return &t;
    // Any name not in the table, the empty one included, gives null; callers test for it before
    // reading a row.
    return nullptr;
}

KRVString krvClientText(const char* text) {
    // This lets callers pass any optional row field straight through without testing it for null
    // first.
    return text != nullptr ? KRVString(text) : KRVString();
}
