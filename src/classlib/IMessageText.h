// Message text lookup in a catalog.
//
// The text is fetched with catopen(name, 0) / catgets from set 1 under the
// message number, inserts "%1".."%9" are replaced, a trailing CR LF is
// dropped, and the catalog is closed again. When the catalog or the message
// cannot be read, the text is "Unable to load text from message file." and
// successful() is false.
#ifndef ZRDK_CLASSLIB_IMESSAGETEXT_H
#define ZRDK_CLASSLIB_IMESSAGETEXT_H

class IMessageText {
public:
    // The fallback text of a failed lookup.
    static const char* const fallbackText; // "Unable to load text from message file."

    // Looks up messageId in the catalog messageFileName (null: the class
    // library's catalog, messageFile()). The inserts count up to the first
    // null one; "%n" with n greater than that count is copied unchanged.
    IMessageText(unsigned long messageId, const char* messageFileName = nullptr,
                 const char* text1 = nullptr, const char* text2 = nullptr,
                 const char* text3 = nullptr, const char* text4 = nullptr,
                 const char* text5 = nullptr, const char* text6 = nullptr,
                 const char* text7 = nullptr, const char* text8 = nullptr,
                 const char* text9 = nullptr);
    IMessageText(const IMessageText& other);
    IMessageText& operator=(const IMessageText& other);
    ~IMessageText();

    const char* text() const { return msgText; }
    operator const char*() const { return msgText; }
    bool successful() const { return ok; }

    // Replaces the text only when the lookup failed (a null text is ignored).
    IMessageText& setDefaultText(const char* text);

    // The class library's catalog name: the environment variable
    // "VOPRA MSGFILE", or "pxacl.cat" when unset; read once and kept.
    static const char* messageFile();
    // Replaces the kept catalog name (null: read the environment again on
    // the next query).
    static void setMessageFile(const char* name);

private:
    void setText(const char* text);

    char* msgText; // owned heap copy
    bool ok;
};

#endif
