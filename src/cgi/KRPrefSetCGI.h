// KRPrefSetCGI: the save of a preference page. Takes the request through the
// same pipeline as the page (form, identity, scope and object checks, file
// choice), stores the submitted values in the one level file the page edits,
// and answers with the refreshed page and a confirmation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cgi/KRPrefGetCGI.h"
#include "text/KRVString.h"

class KRVElementList;
class ResourceGroup;

class KRPrefSetCGI : public KRPrefGetCGI {
public:
    KRPrefSetCGI();
    ~KRPrefSetCGI() override;

    // The save; call after setFiles and verifyUpdateObject. Every refusal ends
    // the request with an error page before any file or directory is made:
    //  - "KRV7057": HTTP_ORIGIN (or, without it, HTTP_REFERER) does not name
    //    HTTP_HOST, or neither is given;
    //  - "KRV7059": the scope has no level file the user may change (TERM,
    //    GENERAL; SYSTEM or GROUP for a non-administrator);
    //  - "KRV7056": KRV_TAG_VERSION is missing or is not the version of the
    //    level file, compared under the level's lock (KrvLevelLock);
    //  - "KRV7058" naming the resource: a value with a control character, one
    //    the file cannot hold, one above 4,096 characters, or a list choice the
    //    page did not offer;
    //  - "KRV7006" (control file), "KRV7007"/"KRV7008"/"KRV7036" (level file
    //    unreadable), "KRV7009"/"KRV7010"/"KRV7037" (level file not written).
    // Only fields named as resources of the control file count; an absent field
    // keeps its value, "DEFAULT" or an empty text field removes it from the
    // level. When a value changed, the level file is rewritten (replace on close,
    // directories made with the level's owners), one "KRV7060" record is logged,
    // and the status text becomes the catalog's "KRV9046" and the count.
    void saveLevel();

    // The refreshed page: as the page program renders it, from the values the
    // save left in the level file; without a save, KRPrefGetCGI::renderHtml.
    void renderHtml() override;

private:
    struct Change {
        KRVString name;
        KRVString value; // empty: not set at this level
    };

    void checkOrigin();
    void checkLevel();
    // A group of the control file and, withLevel, the level file the page edits
    // (opened for the rewrite when it is read).
    std::unique_ptr<ResourceGroup> newGroup(bool withLevel);
    // readResourceData; failures end the request ("KRV7006" or the level's id).
    void readGroup(ResourceGroup& group);
    // Changes of the submitted fields against the group's level values; only the
    // control file's resources count (refusals end the request).
    std::vector<Change> collectChanges(const ResourceGroup& view);
    // A list field (colour map, default colour map, keymaps, playback file):
    // offered holds the page's choices (FileEntry keys), current the selection
    // the page marked.
    void listChange(const ResourceGroup& view, const KRVString& name, const KRVString& posted,
                    const KRVElementList& offered, const KRVString& current,
                    std::vector<Change>& changes);
    // Sets the changes at the level and commits the level file.
    void write(ResourceGroup& group, const std::vector<Change>& changes);
    void setLevelValue(ResourceGroup& group, const KRVString& name, KRVString value) const;
    [[noreturn]] void levelAccessError(int rc);
    [[noreturn]] void badValue(const KRVString& name);

    std::vector<KRVString> changedNames;
    // The group the save read (and wrote), rendered by renderHtml.
    std::unique_ptr<ResourceGroup> saved;
};
