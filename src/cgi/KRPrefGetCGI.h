// KRPrefGetCGI: the preference page. Reads the preference files chosen for the
// request, fills every resource token of the template with the value of the
// level being edited, offers the signed-on user's colour map, keymap and
// playback files as selection lists with the current file marked, and writes
// the page to standard output.
#pragma once

#include "cgi/KRPrefCGI.h"
#include "text/KRVString.h"

class KRVElementList;
class KRVOwningElementList;
class ResourceGroup;
struct KRTokenFill;

class KRPrefGetCGI : public KRPrefCGI {
public:
    KRPrefGetCGI();
    ~KRPrefGetCGI() override;

    // Language directory + the preference page of client type and level
    // (KrvClientTypes): SYSTEM scope, administrator and GROUP, administrator
    // and any other scope, not an administrator. Scope SYSTEM wins over the
    // administrator flag. A client type without preference pages gets the
    // bare directory.
    void setHtmlTemplate() override;
    // User, IP address, terminal, administrator, key, language, locale,
    // server, scope, update object, client type (no warning).
    void buildHiddenVariables() override;
    // The page. Errors ("KRV7006", "KRV7007", "KRV7008", "KRV7036" for the
    // preference files, "KRV7003" for a repeat block without end marker, and
    // those of the template read) end the request.
    //  - Resource tokens: the value of the scope's level (USER user, GROUP
    //    group, else system), "DEFAULT" when empty, attribute-escaped, in
    //    double quotes.
    //  - KRV_SUB_*_SELECTION: DEFAULT (no value), NONE (value "0") or
    //    NOSELECTION (a file), without quotes.
    //  - KRV_SUB_RBEGIN: the block up to <!--"KRV_SUB_REND is repeated per
    //    entry of the list its first "ZZZ_..." variable names.
    //  - KRV_SUB_SERVER (escaped), KRV_SUB_HIDDEN, KRV_SUB_STOP.
    //  - KRV_SUB_VERSION: the level file's version text (levelVersion) in
    //    double quotes; KRV_SUB_STATUS: the status text, text-escaped (empty on
    //    a page that follows no save).
    // Values put into the page are not searched for tokens again.
    void renderHtml() override;

    // prefix := "/usr/krovane/krv/users/" + signed-on user. Empty when the
    // user name could not be one path component (no list is then built).
    void setDirPathPrefix(KRVString& prefix);
    // The file lists below own the FileEntry objects put into them.
    // Lists prefix + "/KR5250/C" (or "/KR3270/C") files "*.advanced" into
    // both lists and marks the current default colour map and colour map
    // values of the scope's level.
    void setColorMapFileLists(const KRVString& prefix, const ResourceGroup& group,
                              KRVString& dftCurrent, KRVString& current,
                              KRVOwningElementList* dftList, KRVOwningElementList* list);
    // Lists prefix + "/KR5250/K" and marks the current keymap. A keymap path
    // value of "1" stands for all further "<client>*Keymap...Path" values of
    // the level, joined by ",".
    void setKeyMapFileList(const KRVString& prefix, const ResourceGroup& group, KRVString& current,
                           KRVOwningElementList* list);
    // Lists prefix + "/KR5250/P" and marks the current playback file.
    void setPlaybackFileList(const KRVString& prefix, const ResourceGroup& group,
                             KRVString& current, KRVOwningElementList* list);
    // Appends a FileEntry per entry of dir matching pattern, keyed by the
    // client-side path ("/krovane/userbase/users/..."); nothing when the
    // directory cannot be listed.
    void queryFiles(const KRVString& dir, const KRVString& pattern, KRVOwningElementList* list);
    // dir is a list directory "<users dir><user>/<client>/<C|K|P>". For every
    // comma-separated item of current except "0" of the form "<client users
    // dir><owner>/<client>/<C|K|P>/<name>" (the same kind of list, any owner,
    // a name without '/') whose entry exists in that owner's list directory and
    // is not a link (the directory reached by the link-free walk, the name asked
    // of it without following links): a FileEntry of that owner marked current,
    // replacing (and deleting) an entry of the same key. Any other item names no
    // file of a list.
    void addCurrentValue(const KRVString& dir, const KRVString& current,
                         KRVOwningElementList* list);
    // Inserts at insertAt (1-based position in the template text) one copy of
    // block per list entry, in list order, with the "<listName>_VALUE"
    // variable replaced by the entry's quoted, escaped key (+ " SELECTED" for
    // the current one) and "<listName>_TEXT" by "name (owner)", escaped.
    void fillInList(const KRVString& listName, const KRVString& block, int insertAt,
                    const KRVElementList* list);

protected:
    // The page from the template already read and the group's values: the
    // selection lists, the token scan of renderHtml, the output.
    void renderPage(const ResourceGroup& group);

    // Confirmation shown through KRV_SUB_STATUS (plain text); empty by default.
    KRVString statusText;

    // The resource's value at the scope's level.
    KRVString levelValue(const ResourceGroup& group, const KRVString& name) const;
    // Resource prefix and user directory of the selection lists (KR5250,
    // KR3270); empty for a client without lists.
    KRVString clientWord() const;
    // Error page for a failed readResourceData of group: "KRV7053" naming the file
    // is logged first when a conversion lost characters.
    [[noreturn]] void resourceError(const ResourceGroup& group, int crs, int rc);

private:
    // The four selection lists of one rendering.
    struct Lists {
        KRVElementList* colorMap;
        KRVElementList* dftColorMap;
        KRVElementList* keymap;
        KRVElementList* playback;
    };
    // The filler of KRV_SUB_RBEGIN: the block behind the token gives way to
    // one copy per entry of its list, and the scan goes through the copies.
    void repeatBlock(KRTokenFill& fill, const Lists& lists);
    // The copies of block fillInList inserts, one after the other.
    KRVString listCopies(const KRVString& listName, const KRVString& block,
                         const KRVElementList* list);
};
