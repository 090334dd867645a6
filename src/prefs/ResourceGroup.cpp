// Reading, merging and writing back the four preference levels of one application.
#include "ResourceGroup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "KRVFactory.h"
#include "KrvFile.h"
#include "KrvTrace.h"
#include "Resource.h"

namespace krvprefs {

bool splitResourceLine(KRVString line, KRVString& name, KRVString& value) {
    line.stripTrailing();
    const unsigned colon = line.indexOfWithinSBCS(':');
    if (colon == 0)
        return false;
    name = line.subString(1, colon - 1);
    name.strip();
    if (name.length() == 0)
        return false;
    value = colon < line.length() ? line.subString(colon + 1, line.length() - colon) : KRVString();
    value.stripLeading();
    return true;
}

KRVString ownerFromPath(const KRVString& path, const char* prefix) {
    const unsigned prefixLength = static_cast<unsigned>(std::strlen(prefix));
    const char* p = path;
    const unsigned length = path.length();
    if (length <= prefixLength || std::memcmp(p, prefix, prefixLength) != 0)
        return KRVString();
    unsigned end = prefixLength;
    while (end < length && p[end] != '/')
        ++end;
    // No '/' after the component: the path names a file in the directory itself.
    if (end >= length || end == prefixLength)
        return KRVString();
    KRVString owner(p + prefixLength, end - prefixLength);
    if (owner == "." || owner == "..")
        return KRVString();
    return owner;
}

} // namespace krvprefs

namespace {

const char kGroupsPrefix[] = "/usr/krovane/krv/groups/";
const char kUsersPrefix[] = "/usr/krovane/krv/users/";

// Appends "name: value\n" to file; the text is converted in place, so it is built anew.
int writeLine(KrvFile* file, const KRVString& name, const KRVString& value, int& rc) {
    KRVString line = name + ": " + value + "\n";
    int written = 0;
    return file->writeFile(line, written, rc);
}

} // namespace

ResourceGroup::ResourceGroup(const KRVString& client, const KRVString& controlFile,
                             const KRVString& xSystemFile, const KRVString& xGroupFile,
                             const KRVString& xUserFile, const KRVString& userExec,
                             Converter* nameConverter, Converter* readConverter,
                             Converter* writeConverter)
    : client(client), controlFile(controlFile), xSystemFile(xSystemFile), xGroupFile(xGroupFile),
      xUserFile(xUserFile), userExec(userExec), systemFile(nullptr), groupFile(nullptr),
      userFile(nullptr), nameConverter(nameConverter), readConverter(readConverter),
      writeConverter(writeConverter), cursor(resources) {
    KRV_TRACE(0x2C01);
}

ResourceGroup::~ResourceGroup() {
    KRV_TRACE(0x2C02);
    cleanupFiles();
    KRVElementCursor c(resources);
    for (c.setToFirst(); c.isValid(); c.setToNext())
        delete c.element();
    resources.removeAll();
}

Resource* ResourceGroup::findResource(const KRVString& name) const {
    KRV_TRACE(0x2C03);
    if (!resources.locateElementWithKey(name, cursor))
        return nullptr;
    return static_cast<Resource*>(cursor.element());
}

Resource* ResourceGroup::findOrAppend(const KRVString& name) {
    KRV_TRACE(0x2C04);
    Resource* r = findResource(name);
    if (r == nullptr) {
        r = new Resource(name, KRVString());
        resources.add(r);
    }
    return r;
}

int ResourceGroup::openLevel(KrvFile*& file, const KRVString& fileName, unsigned groupAuth,
                             unsigned otherAuth, const KRVString& owner, int ownerType, bool write,
                             KRVString& text, int& rc) {
    KRV_TRACE(0x2C05);
    file = KRVFactory::createApplPrefFile(fileName, nameConverter);
    file->setConverters(readConverter, writeConverter);
    const int opened =
        write ? file->openFile(READWRITE, rc, YES, YES, RWXACCESS, groupAuth, otherAuth, owner,
                               static_cast<ownertype>(ownerType))
              : file->openFile(READONLY, rc, NO, NO, NOACCESS, NOACCESS, NOACCESS, KRVString(),
                               NO_OWNER);
    if (!opened && !write && rc == ENOENT) {
        // Only read: a missing file or directory is an empty level, and stays missing.
        rc = 0;
        KRVFactory::deleteKrvFile(file);
        return 1;
    }
    if (!opened) {
        KRV_TRACE_POINT(0x2C05, 1);
        KRV_TRACE_VALUE(rc);
        return 0;
    }
    int bytesRead = 0;
    if (!file->readAllFile(text, bytesRead, rc)) {
        KRV_TRACE_POINT(0x2C05, 2);
        KRV_TRACE_VALUE(rc);
        return -1;
    }
    if (!write) {
        int ignored = 0;
        file->closeFileAbort(ignored);
        KRVFactory::deleteKrvFile(file);
    }
    return 1;
}

void ResourceGroup::setWrittenLevels(unsigned levels) {
    writtenLevels = levels & LEVEL_ALL;
}

int ResourceGroup::readResourceData(int& rc) {
    KRV_TRACE(0x2C06);
    rc = 0;
    // Level files of an earlier read would otherwise be lost while still open.
    cleanupFiles();

    KrvFile* control = KRVFactory::createApplPrefFile(controlFile, nameConverter);
    control->setConverters(readConverter, writeConverter);
    if (!control->openFile(READONLY, rc, NO, NO, NOACCESS, NOACCESS, NOACCESS, KRVString(),
                           NO_OWNER)) {
        KRV_TRACE_POINT(0x2C06, 1);
        KRV_TRACE_VALUE(rc);
        int ignored = 0;
        control->closeFileAbort(ignored);
        KRVFactory::deleteKrvFile(control);
        return CRS_CONTROL_OPEN;
    }
    KRVString text;
    int bytesRead = 0;
    int ok = 0;
    try {
        ok = control->readAllFile(text, bytesRead, rc);
    } catch (...) {
        // A lossy conversion is the caller's to report; the file is released first.
        int ignored = 0;
        control->closeFileAbort(ignored);
        KRVFactory::deleteKrvFile(control);
        throw;
    }
    if (!ok) {
        KRV_TRACE_POINT(0x2C06, 2);
        KRV_TRACE_VALUE(rc);
        int ignored = 0;
        control->closeFileAbort(ignored);
        KRVFactory::deleteKrvFile(control);
        return CRS_CONTROL_READ;
    }
    // Every control line makes a record; a repeated name is found first by lookups.
    krvprefs::forEachResourceLine(text, [this](const KRVString& name, const KRVString& value) {
        resources.add(new Resource(name, value));
    });
    int closeRc = 0;
    control->closeFile(closeRc);
    KRVFactory::deleteKrvFile(control);

    if (xSystemFile.length() != 0) {
        text = KRVString();
        const int r = openLevel(systemFile, xSystemFile, RXACCESS, RXACCESS, KRVString("root"),
                                SYSTEM_OWNER, (writtenLevels & LEVEL_SYSTEM) != 0, text, rc);
        if (r != 1) {
            cleanupFiles();
            return r == 0 ? CRS_SYSTEM_OPEN : CRS_SYSTEM_READ;
        }
        krvprefs::forEachResourceLine(text, [this](const KRVString& name, const KRVString& value) {
            findOrAppend(name)->setSystemValue(value);
        });
    }
    if (xGroupFile.length() != 0) {
        text = KRVString();
        const int r =
            openLevel(groupFile, xGroupFile, RXACCESS, RXACCESS,
                      krvprefs::ownerFromPath(xGroupFile, kGroupsPrefix), GROUP_OWNER,
                      (writtenLevels & LEVEL_GROUP) != 0, text, rc);
        if (r != 1) {
            cleanupFiles();
            return r == 0 ? CRS_GROUP_OPEN : CRS_GROUP_READ;
        }
        krvprefs::forEachResourceLine(text, [this](const KRVString& name, const KRVString& value) {
            findOrAppend(name)->setGroupValue(value);
        });
    }
    if (xUserFile.length() != 0) {
        text = KRVString();
        const int r =
            openLevel(userFile, xUserFile, NOACCESS, NOACCESS,
                      krvprefs::ownerFromPath(xUserFile, kUsersPrefix), USER_OWNER,
                      (writtenLevels & LEVEL_USER) != 0, text, rc);
        if (r != 1) {
            cleanupFiles();
            return r == 0 ? CRS_USER_OPEN : CRS_USER_READ;
        }
        krvprefs::forEachResourceLine(text, [this](const KRVString& name, const KRVString& value) {
            findOrAppend(name)->setUserValue(value);
        });
    }
    return CRS_NO_ERROR;
}

int ResourceGroup::updateXServerFiles(int& rc) {
    KRV_TRACE(0x2C07);
    rc = 0;
    KRVElementCursor c(resources);
    for (c.setToFirst(); c.isValid(); c.setToNext()) {
        const Resource* r = static_cast<const Resource*>(c.element());
        if (systemFile != nullptr && r->getSystemValue().length() != 0 &&
            !writeLine(systemFile, r->getName(), r->getSystemValue(), rc))
            return CRS_SYSTEM_WRITE;
        if (groupFile != nullptr && r->getGroupValue().length() != 0 &&
            !writeLine(groupFile, r->getName(), r->getGroupValue(), rc))
            return CRS_GROUP_WRITE;
        if (userFile != nullptr && r->getUserValue().length() != 0 &&
            !writeLine(userFile, r->getName(), r->getUserValue(), rc))
            return CRS_USER_WRITE;
    }
    if (systemFile != nullptr) {
        if (!systemFile->closeFile(rc))
            return CRS_SYSTEM_CLOSE;
        KRVFactory::deleteKrvFile(systemFile);
    }
    if (groupFile != nullptr) {
        if (!groupFile->closeFile(rc))
            return CRS_GROUP_CLOSE;
        KRVFactory::deleteKrvFile(groupFile);
    }
    if (userFile != nullptr) {
        if (!userFile->closeFile(rc))
            return CRS_USER_CLOSE;
        KRVFactory::deleteKrvFile(userFile);
    }
    return CRS_NO_ERROR;
}

void ResourceGroup::cleanupFiles() {
    KRV_TRACE(0x2C08);
    for (KrvFile** f : {&systemFile, &groupFile, &userFile}) {
        if (*f == nullptr)
            continue;
        int rc = 0;
        (*f)->closeFileAbort(rc);
        KRVFactory::deleteKrvFile(*f);
    }
}

const KRVString& ResourceGroup::getClient() const {
    KRV_TRACE(0x2C09);
    return client;
}

const KRVString& ResourceGroup::getControlFile() const {
    KRV_TRACE(0x2C0A);
    return controlFile;
}

const KRVString& ResourceGroup::getXSystemFile() const {
    KRV_TRACE(0x2C0B);
    return xSystemFile;
}

const KRVString& ResourceGroup::getXGroupFile() const {
    KRV_TRACE(0x2C0C);
    return xGroupFile;
}

const KRVString& ResourceGroup::getXUserFile() const {
    KRV_TRACE(0x2C0D);
    return xUserFile;
}

const KRVString& ResourceGroup::getUserExec() const {
    KRV_TRACE(0x2C0E);
    return userExec;
}

KRVElementList& ResourceGroup::getResources() const {
    KRV_TRACE(0x2C0F);
    return resources;
}

KRVString ResourceGroup::getControlResourceValue(const KRVString& name) const {
    KRV_TRACE(0x2C10);
    const Resource* r = findResource(name);
    return r ? r->getControlValue() : KRVString();
}

KRVString ResourceGroup::getSystemResourceValue(const KRVString& name) const {
    KRV_TRACE(0x2C11);
    const Resource* r = findResource(name);
    return r ? r->getSystemValue() : KRVString();
}

KRVString ResourceGroup::getGroupResourceValue(const KRVString& name) const {
    KRV_TRACE(0x2C12);
    const Resource* r = findResource(name);
    return r ? r->getGroupValue() : KRVString();
}

KRVString ResourceGroup::getUserResourceValue(const KRVString& name) const {
    KRV_TRACE(0x2C13);
    const Resource* r = findResource(name);
    return r ? r->getUserValue() : KRVString();
}

KRVString ResourceGroup::getCurrentResourceValue(const KRVString& name) const {
    KRV_TRACE(0x2C14);
    const Resource* r = findResource(name);
    if (r == nullptr)
        return KRVString();
    if (r->getUserValue().length() != 0)
        return r->getUserValue();
    if (r->getGroupValue().length() != 0)
        return r->getGroupValue();
    if (r->getSystemValue().length() != 0)
        return r->getSystemValue();
    return r->getControlValue();
}

int ResourceGroup::setSystemResourceValue(const KRVString& name, KRVString& value) {
    KRV_TRACE(0x2C15);
    findOrAppend(name)->setSystemValue(value);
    return 1;
}

int ResourceGroup::setGroupResourceValue(const KRVString& name, KRVString& value) {
    KRV_TRACE(0x2C16);
    findOrAppend(name)->setGroupValue(value);
    return 1;
}

int ResourceGroup::setUserResourceValue(const KRVString& name, KRVString& value) {
    KRV_TRACE(0x2C17);
    findOrAppend(name)->setUserValue(value);
    return 1;
}

int ResourceGroup::deleteResource(const KRVString& name) {
    KRV_TRACE(0x2C18);
    Resource* r = findResource(name);
    const int removed = resources.removeElementWithKey(name);
    cursor.invalidate();
    // The group owns its records: a record taken out of the list is deleted here.
    if (removed)
        delete r;
    return removed;
}

void ResourceGroup::printResources() {
    KRV_TRACE(0x2C19);
    std::printf("Starting printResources...\n");
    std::printf("Number of resources: %d\n", resources.numberOfElements());
    KRVElementCursor c(resources);
    int n = 1;
    for (c.setToFirst(); c.isValid(); c.setToNext(), ++n) {
        const KRVString name = static_cast<Resource*>(c.element())->getName();
        std::printf("Resource %d: %s\n", n, static_cast<char*>(name));
        std::printf("  Control Value: %s\n", static_cast<char*>(getControlResourceValue(name)));
        std::printf("  System Value: %s\n", static_cast<char*>(getSystemResourceValue(name)));
        std::printf("  Group Value: %s\n", static_cast<char*>(getGroupResourceValue(name)));
        std::printf("  User Value: %s\n", static_cast<char*>(getUserResourceValue(name)));
        std::printf("  Current Value: %s\n", static_cast<char*>(getCurrentResourceValue(name)));
    }
}
