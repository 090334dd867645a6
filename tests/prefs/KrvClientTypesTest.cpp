// The client type table: which names the form may send, and rows that are
// whole (a half-filled row would send a page to a missing template or text).
#include <gtest/gtest.h>

#include <string>

#include "prefs/KrvClientTypes.h"

namespace {

const char* const kAccepted[] = {"KR5250", "KR3270",  "VEZOR", "TERMINAL",      "RUN",   "MENUITEM",
                                 "SET",    "KRB",     "ROZ",   "INET",          "JVMAV", "LANG",
                                 "USRGRP", "PRINTER", "ZOLTA", "ZOLTA_GET_INFO"};

TEST(KrvClientTypes, AcceptsExactNamesOnly) {
    for (const char* name : kAccepted) {
        const KrvClientType* t = krvClientType(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_STREQ(t->name, name);
        EXPECT_EQ(t->javaClient, std::string(name) == "ZOLTA_GET_INFO") << name;
    }
    for (const char* name : {"kr5250", "VEZor", "KR5250 ", "", "ZOLTA_GET"})
        EXPECT_EQ(krvClientType(name), nullptr) << name;
}

TEST(KrvClientTypes, RowsAreWhole) {
    for (const char* name : kAccepted) {
        SCOPED_TRACE(name);
        const KrvClientType& t = *krvClientType(name);
        const bool dir = t.prefDir != nullptr;
        EXPECT_EQ(t.objectFile == KRV_OBJFILE_PREF, dir);
        // Preference pages and file lists exist only where preference files do.
        const KrvClientPages& p = t.prefPages;
        const int pages = (p.system != nullptr) + (p.group != nullptr) + (p.other != nullptr) +
                          (p.user != nullptr);
        EXPECT_EQ(pages, dir ? 4 : 0);
        EXPECT_TRUE(t.listWord == nullptr || dir);
        const KrvClientTexts& x = t.texts;
        const int texts = (x.title != nullptr) + (x.systemText != nullptr) +
                          (x.groupText != nullptr) + (x.userText != nullptr) +
                          (x.graphic != nullptr);
        EXPECT_TRUE(texts == 0 || texts == 5);
    }
    EXPECT_EQ(std::string(krvClientText(nullptr).bytes()), "");
}

} // namespace
