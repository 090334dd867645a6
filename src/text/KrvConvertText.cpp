// Optional conversion of a text.
#include "text/KrvConvertText.h"

#include "text/Converter.h"

int krvConvertOrKeep(Converter* conv, KRVString& text, int& rc) {
    rc = 0;
    if (conv == nullptr)
        return 0;
    // The whole-string form leaves its output alone on failure.
    return conv->Convert(text, text, rc);
}

int krvConvertOrKeep(Converter* conv, KRVString& text) {
    int rc = 0;
    return krvConvertOrKeep(conv, text, rc);
}

KRVString krvConverted(Converter* conv, const KRVString& text) {
    KRVString out(text);
    krvConvertOrKeep(conv, out);
    return out;
}
