// KRPrefCGI: the page layer that knows where the preference files of a client
// application lie: it chooses the control, system, group and user file for
// the client type, scope, administrator flag and update object of the form,
// and keeps the resource-name words of the file-selection resources.
#pragma once

#include "cgi/KRCommonCGI.h"
#include "text/KRVString.h"

class KRPrefCGI : public KRCommonCGI {
public:
    // All four paths empty; resource names "ColorMapPath",
    // "DefaultColorMapPath", "Keymap", "Path" and "PlayBackPath".
    KRPrefCGI();
    ~KRPrefCGI() override;

    // As KRCommonCGI::processFormInput, with the scope and the update object
    // read after the client type ("KRV7004" for a missing POST body).
    void processFormInput() override;

    // setControlFile, setSystemFile, setGroupFile, setUserFile, then the most
    // derived setHtmlTemplate.
    void setFiles();
    // Control level, always: "/usr/krovane/SysDef//<dir>/pref" with <dir>
    // the client's preference directory (KrvClientTypes); empty for a client
    // type without one.
    void setControlFile();
    // System level, only for an administrator (flag not 0):
    // "/usr/krovane/krv/SysDef//<dir>/pref"; else empty.
    void setSystemFile();
    // Group level, only for scope GROUP:
    // "/usr/krovane/krv/groups/<name>/<dir>/pref"; else empty. A name that
    // could not be one path component ("", ".", "..", "/" or NUL inside)
    // leaves the path empty: it can never pass the group check that runs
    // before any file is read. Links are the file layer's to refuse: a link on
    // the way ends the request with the level's error ("KRV7036") when read.
    void setGroupFile();
    // User level, only for scope USER: "/usr/krovane/krv/users/<name>/<dir>/pref";
    // else empty. Unsafe names as for setGroupFile; a link on the way to the file
    // ends the request with "KRV7008" when read.
    void setUserFile();

    // The token name behind the 8 characters of "KRV_SUB_" (not compared);
    // empty for a name of 8 characters or fewer.
    KRVString getResourceName(const KRVString& variable);
    // Converts the five resource names into the job's code page (nothing
    // without a converter; a failed conversion keeps the name).
    void convertPrefStrings();

    // The level file the page edits: the user file for scope USER, the group
    // file for GROUP, the system file for SYSTEM (empty for a non-administrator);
    // empty for every other scope.
    const KRVString& levelFile() const;
    // The version text of the level file's bytes (see fileVersionText): "none"
    // when the file does not exist or the page edits no level file; empty with
    // rc = errno when it cannot be read. The file is only read.
    KRVString levelVersion(int& rc);

protected:
    // The preference directory of the client type (KrvClientTypes); empty
    // for a client without preference files.
    KRVString applicationDirectory() const;
    // The update object converted for use in a file name, or empty when it is
    // not a safe path component.
    KRVString objectPathName();

    KRVString controlFile;
    KRVString systemFile;
    KRVString groupFile;
    KRVString userFile;
    KRVString colorMapResource;
    KRVString defaultColorMapResource;
    KRVString keymapResource;
    KRVString pathResource;
    KRVString playbackResource;
};
