// Message text lookup with catopen/catgets.
#include "classlib/IMessageText.h"

#include "classlib/IResource.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <nl_types.h>
#include <string>

const char* const IMessageText::fallbackText = "Unable to load text from message file.";

namespace {
// Owned by this file. It is allocated with new[] by duplicate() and freed by setMessageFile().
char* gMessageFile = nullptr;            // the kept catalog name
IPrivateResource* gMsgFileRes = nullptr; // guards gMessageFile

IPrivateResource& messageFileResource() {
    // Checked, then checked again under the primal lock, so only one guard resource is ever
    // created. It is never deleted.
    if (gMsgFileRes == nullptr) {
        IPrimalLock lock;
        if (gMsgFileRes == nullptr) {
            gMsgFileRes = new IPrivateResource;
        }
    }
    return *gMsgFileRes;
}

char* duplicate(const char* s) {
    // + 1 copies the terminator. s must not be null, so callers substitute "" or a literal first.
    std::size_t n = std::strlen(s) + 1;
    char* p = new char[n];
    std::memcpy(p, s, n);
    return p;
}

// Replaces "%1".."%9" (up to the number of inserts) in text.
std::string substitute(const char* text, const char* const* inserts, int count) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        // "%%" is kept as the two characters, and the second '%' is skipped so it cannot start an
        // insert.
        if (p[0] == '%' && p[1] == '%') {
            out += "%%"; // copied unchanged
            ++p;
        } else if (p[0] == '%' && p[1] >= '1' && p[1] <= '9' && p[1] - '0' <= count) {
            out += inserts[p[1] - '1'];
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}
} // namespace

const char* IMessageText::messageFile() {
    IResourceLock lock(messageFileResource());
    // The name is read from the environment once. Later calls return the kept copy until
    // setMessageFile(nullptr) clears it.
    if (gMessageFile == nullptr) {
        const char* env = std::getenv("VOPRA MSGFILE");
        gMessageFile = duplicate(env != nullptr ? env : "pxacl.cat");
    }
    return gMessageFile;
}

void IMessageText::setMessageFile(const char* name) {
    IResourceLock lock(messageFileResource());
    delete[] gMessageFile;
    // A null name clears the kept copy, so the next messageFile() reads the environment again.
    gMessageFile = name != nullptr ? duplicate(name) : nullptr;
}

IMessageText::IMessageText(unsigned long messageId, const char* messageFileName, const char* text1,
                           const char* text2, const char* text3, const char* text4,
                           const char* text5, const char* text6, const char* text7,
                           const char* text8, const char* text9)
    : msgText(nullptr), ok(false) {
    const char* inserts[9] = {text1, text2, text3, text4, text5, text6, text7, text8, text9};
    int count = 0;
    // Counting stops at the first null, so an insert after a null one is never used.
    while (count < 9 && inserts[count] != nullptr) {
        ++count;
    }
    const char* catalog = messageFileName != nullptr ? messageFileName : messageFile();
    // catgets takes an int message number, so larger ids cannot be looked up. An empty catalog
    // name also gets the fallback text.
    if (messageId > static_cast<unsigned long>(INT_MAX) || catalog[0] == '\0') {
        setText(fallbackText);
        return;
    }
    nl_catd cd = catopen(catalog, 0);
    // catopen reports failure as (nl_catd)-1, not null.
    if (cd == reinterpret_cast<nl_catd>(-1)) {
        setText(fallbackText);
        return;
    }
    // Message set 1. A null default makes a missing message detectable as a null result.
    const char* raw = catgets(cd, 1, static_cast<int>(messageId), nullptr);
    if (raw == nullptr) {
        catclose(cd);
        setText(fallbackText);
        return;
    }
    std::string text = substitute(raw, inserts, count);
    if (text.size() >= 2 && text[text.size() - 2] == '\r' && text[text.size() - 1] == '\n') {
        text.resize(text.size() - 2);
    }
    // raw points into catalog storage, so substitute() has already copied it before the catalog is
    // closed.
    catclose(cd);
    setText(text.c_str());
    // Set only on a successful lookup. Every fallback path leaves ok false, and setDefaultText()
    // relies on that.
    ok = true;
}

IMessageText::IMessageText(const IMessageText& other) : msgText(nullptr), ok(other.ok) {
    setText(other.msgText);
}

IMessageText& IMessageText::operator=(const IMessageText& other) {
    if (this != &other) {
        setText(other.msgText);
        ok = other.ok;
    }
    return *this;
}

IMessageText::~IMessageText() {
    delete[] msgText;
}

void IMessageText::setText(const char* text) {
    // The new copy is made before the old one is freed, so passing this object's own msgText still
    // works. A null text becomes "".
    char* copy = duplicate(text != nullptr ? text : "");
    delete[] msgText;
    msgText = copy;
}

IMessageText& IMessageText::setDefaultText(const char* text) {
    // The fallback text of a failed lookup is replaced. A successful lookup keeps its catalog
    // text.
    if (!ok && text != nullptr) {
        setText(text);
    }
    return *this;
}
