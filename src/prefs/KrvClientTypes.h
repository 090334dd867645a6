// Client types: the one table of everything the program keys on the client
// type of the form ("KRV_TAG_CLIENT"): which names are accepted, where a
// client's settings lie, and which pages, texts and graphic show them. It
// lives with the preference data because the object lists below the pages
// key on it too.
#pragma once

#include "text/KRVString.h"

// What in a user's or group's directory shows that it holds settings of a client.
enum KrvObjectFile : int {
    KRV_OBJFILE_NONE = 0, // nothing further: the object's directory itself
    KRV_OBJFILE_PREF,     // "/" + prefDir + "/pref"
    KRV_OBJFILE_OWN,      // "/" + object name + ".kru" (user) or ".krg" (group)
    KRV_OBJFILE_STARTUP,  // "/startup.krv"
    KRV_OBJFILE_ENVVARS,  // "/envvars.krv"
    KRV_OBJFILE_ZOLTA,    // "ZOLTA", right behind the object's name
};

// The preference page of each level, below the language directory.
struct KrvClientPages {
    const char* system = nullptr; // scope SYSTEM
    const char* group = nullptr;  // administrator, scope GROUP
    const char* other = nullptr;  // administrator, any other scope
    const char* user = nullptr;   // not an administrator
};

// Catalog ids of the generic page's texts and its graphic below the image directory.
struct KrvClientTexts {
    const char* title = nullptr;
    const char* systemText = nullptr;
    const char* groupText = nullptr;
    const char* userText = nullptr;
    const char* graphic = nullptr;
};

// One accepted client type. A null text means the client has no such thing.
struct KrvClientType {
    // As the form sends it, compared case-sensitively.
    const char* name = nullptr;
    // What marks a user or group as having the client's settings.
    KrvObjectFile objectFile = KRV_OBJFILE_NONE;
    // Directory of the client's preference file at every level.
    const char* prefDir = nullptr;
    // Resource prefix and user directory of the file selection lists.
    const char* listWord = nullptr;
    // Generic page for an administrator; "/scope.htm" when null.
    const char* adminPage = nullptr;
    // system null: no preference page.
    KrvClientPages prefPages = {};
    // title null: no texts and no graphic.
    KrvClientTexts texts = {};
    // Errors go out as two plain lines, not HTML.
    bool javaClient = false;
};

// The row of name, or null when the client type is not accepted.
const KrvClientType* krvClientType(const KRVString& name);

// The text, or empty text for a null one.
KRVString krvClientText(const char* text);
