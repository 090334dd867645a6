// KRTokenTable: a page's token table and the one-pass fill.
#include "cgi/KRTokenTable.h"

#include <algorithm>
#include <utility>

void KRTokenTable::on(std::string_view name, Filler filler) {
    // insert_or_assign is what makes a later entry for a name replace the earlier one.
    fillers.insert_or_assign(std::string(name), std::move(filler));
}

void KRTokenTable::put(std::string_view name, const KRVString& value) {
    // The lambda captures value by copy, so the caller's string need not outlive the table.
    on(name, [value](KRTokenFill& f) { f.put(value); });
}

void KRTokenTable::keep(std::string_view name) {
    on(name, [](KRTokenFill&) {});
}

void KRTokenTable::stopAt(std::string_view name) {
    on(name, [](KRTokenFill& f) { f.action = KRTokenFill::stop; });
}

void KRTokenTable::otherwise(Filler filler) {
    fallback = std::move(filler);
}

int KRTokenTable::fill(KRVString& text, const KRTokenScanner& scanner) const {
    // The scan runs over a std::string copy, because a rescan rebuilds in. out stays empty until
    // the first replacement.
    std::string in(text.bytes());
    std::string out;
    size_t written = 0; // first byte of in not yet in out
    int replaced = 0;
    for (size_t q = scanner.find(in, 0); q != std::string::npos;) {
        KRTokenFill f;
        // f.text views in, which a rescan replaces.
        f.text = in;
        f.token = scanner.at(in, q);
        f.start = f.token.start;
        f.end = f.token.end;
        auto it = fillers.find(f.token.name);
        // The map's std::less<> allows a lookup by string_view without building a string. With no
        // entry and no fallback, filler is empty and the token is kept.
        const Filler& filler = it != fillers.end() ? it->second : fallback;
        if (filler)
            filler(f);
        if (f.action == KRTokenFill::stop)
            break;
        // A kept token's closing quote cannot open another token: the scan
        // goes on behind the token, as the streaming copy does.
        size_t next = std::max(q + 1, f.token.end);
        if (f.action == KRTokenFill::replace || f.action == KRTokenFill::rescan) {
            if (replaced++ == 0)
                out.reserve(in.size() + in.size() / 2);
            // Clamping keeps start at or after written, so bytes already emitted are not repeated,
            // and keeps end between start and the text's end. Example: a filler start of 2 with
            // written at 10 becomes 10.
            size_t start = std::clamp(f.start, written, in.size());
            size_t end = std::clamp(f.end, start, in.size());
            out.append(in, written, start - written);
            // The value followed by the unread rest becomes the new input. out already holds
            // everything before the span, so written and next both restart at 0.
            if (f.action == KRTokenFill::rescan) {
                std::string rest(f.value.bytes());
                rest.append(in, end);
                in = std::move(rest);
                written = next = 0;
            } else {
                out.append(f.value.bytes());
                written = end;
                // next is at least q + 1, so the loop always moves forward even over an empty
                // span.
                next = std::max(q + 1, end);
            }
        }
        q = scanner.find(in, next);
    }
    // Keeps and stops alone count as no change: text is not rebuilt and 0 is returned.
    if (replaced == 0)
        return 0;
    out.append(in, written);
    text = KRVString(out.data(), static_cast<unsigned>(out.size()));
    return replaced;
}
