// Growable, sortable list of texts with a value pointer per entry.
#include "containers/KrvStringSet.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "classlib/IString.h"
#include "text/KRVString.h"

namespace {

// Texts copied in by add() live until the process ends; keeping them here
// leaves them reachable rather than lost when their set goes away. The pool
// itself is never destroyed: sets with static storage may outlive it.
std::vector<std::unique_ptr<char[]>>& copiedTexts() {
    static auto* texts = new std::vector<std::unique_ptr<char[]>>;
    return *texts;
}

// Copies exactly n bytes and adds a NUL, so the stored text is always terminated; the returned
// pointer stays valid because moving the buffer into the pool keeps its address and the pool is
// never destroyed.
const char* copyText(const char* p, unsigned n) {
    auto copy = std::make_unique_for_overwrite<char[]>(n + 1);
    // Skipped for an empty text, so p is not read.
    if (n > 0)
        std::memcpy(copy.get(), p, n);
    copy[n] = '\0';
    copiedTexts().push_back(std::move(copy));
    return copiedTexts().back().get();
}

int compareKeys(KRVString* a, KRVString* b) {
    // Byte order of the upper-cased copies, stopping at the first NUL.
    return std::strcmp(static_cast<char*>(*a), static_cast<char*>(*b));
}

} // namespace

KrvStringSet::KrvStringSet(int initialCapacity)
    : strings(nullptr), lengths(nullptr), values(nullptr), capacity(0), count(0) {
    // With a zero or negative capacity the three arrays stay null, as increaseCapacity ignores
    // non-positive amounts.
    increaseCapacity(initialCapacity);
}

KrvStringSet::KrvStringSet(const KrvStringSet& other) : KrvStringSet(0) {
    addAllFrom(other);
}

void KrvStringSet::increaseCapacity(int more) {
    if (more <= 0)
        return;
    // All three arrays are reallocated together and the first count entries copied, so index i
    // names the same entry in each; e.g. capacity 200, count 200, more 200 gives 400 slots with
    // 200 kept.
    const int newCapacity = capacity + more;
    const size_t n = static_cast<size_t>(newCapacity);
    auto newStrings = std::make_unique_for_overwrite<const char*[]>(n);
    auto newLengths = std::make_unique_for_overwrite<int[]>(n);
    auto newValues = std::make_unique_for_overwrite<const void*[]>(n);
    std::copy_n(strings.get(), count, newStrings.get());
    std::copy_n(lengths.get(), count, newLengths.get());
    std::copy_n(values.get(), count, newValues.get());
    strings = std::move(newStrings);
    lengths = std::move(newLengths);
    values = std::move(newValues);
    capacity = newCapacity;
}

void KrvStringSet::append(const char* text, int length, const void* value) {
    // Also covers the first add into a set built with capacity 0.
    if (count >= capacity)
        increaseCapacity(200);
    strings[count] = text;
    lengths[count] = length;
    values[count] = value;
    ++count;
}

void KrvStringSet::add(const IString& text) {
    unsigned n = text.length();
    // The set stores the pooled copy, so later changes to text do not reach the entry.
    append(copyText(text.contents(), n), static_cast<int>(n), nullptr);
}

void KrvStringSet::add(const KRVString& text) {
    unsigned n = text.length();
    append(copyText(static_cast<char*>(text), n), static_cast<int>(n), nullptr);
}

void KrvStringSet::addString(const char* text, const void* value, int length) {
    if (text == nullptr)
        return;
    // The pointer itself is stored, so the caller must keep the text alive as long as the set uses
    // it.
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    append(text, length, value);
}

int KrvStringSet::contains(const char* text) const {
    // Linear scan up to count; strcmp stops at the first NUL, so stored lengths play no part.
    for (int i = 0; i < count; ++i)
        if (std::strcmp(strings[i], text) == 0)
            return 1;
    return 0;
}

int KrvStringSet::containsElementWithKey(const IString& text) const {
    return contains(text.contents());
}

int KrvStringSet::containsElementWithKey(const KRVString& text) const {
    return contains(static_cast<char*>(text));
}

KrvStringSet& KrvStringSet::operator=(const KrvStringSet& other) {
    // Without this check removeAll would empty other before it is copied.
    if (&other != this) {
        removeAll();
        addAllFrom(other);
    }
    return *this;
}

void KrvStringSet::addAllFrom(const KrvStringSet& other) {
    // Taken first: adding a set to itself copies its entries once.
    int n = other.count;
    // Grows by exactly the shortfall; e.g. capacity 10, count 8, n 5 adds 3 slots.
    if (capacity < count + n)
        increaseCapacity(count + n - capacity);
    for (int i = 0; i < n; ++i) {
        strings[count] = other.strings[i];
        lengths[count] = other.lengths[i];
        values[count] = other.values[i];
        ++count;
    }
}

void KrvStringSet::removeAll() {
    // Arrays, capacity and texts all stay; only the count is reset.
    count = 0;
}

const char* KrvStringSet::stringAt(int index) const {
    return index >= 0 && index < count ? strings[index] : nullptr;
}

int KrvStringSet::lengthAt(int index) const {
    return index >= 0 && index < count ? lengths[index] : 0;
}

const void* KrvStringSet::valueAt(int index) const {
    return index >= 0 && index < count ? values[index] : nullptr;
}

void KrvStringSet::sort() {
    if (count < 2)
        return;
    // The sort moves key pointers; the keys themselves stay where they are.
    std::vector<KRVString> upper;
    // Reserving first keeps upper from reallocating, so the addresses pushed into keys stay valid
    // for the whole sort.
    upper.reserve(static_cast<size_t>(count));
    std::vector<KRVString*> keys;
    keys.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Each key is built from the stored length and upper-cased, so the order ignores case;
        // e.g. "b", "A" sorts as "A", "b".
        upper.emplace_back(strings[i], static_cast<unsigned>(lengths[i]));
        upper.back().upperCase();
        keys.push_back(&upper.back());
    }
    quickSort(keys.data(), 0, count - 1);
}

void KrvStringSet::swapEntries(KRVString** keys, int a, int b) {
    if (a == b)
        return;
    // Keys and the three entry arrays move together, keeping each key beside its entry.
    std::swap(keys[a], keys[b]);
    std::swap(strings[a], strings[b]);
    std::swap(lengths[a], lengths[b]);
    std::swap(values[a], values[b]);
}

void KrvStringSet::quickSort(KRVString** keys, int lo, int hi) {
    if (lo >= hi)
        return;
    // Two entries need only one comparison and at most one swap.
    if (hi == lo + 1) {
        if (compareKeys(keys[lo], keys[hi]) > 0)
            swapEntries(keys, lo, hi);
        return;
    }
    // The middle entry is moved to hi to serve as the pivot.
    swapEntries(keys, (lo + hi) / 2, hi);
    KRVString* pivot = keys[hi];
    int i = lo;
    int j = hi;
    // i moves right over keys not above the pivot and j moves left over keys not below it; when
    // they meet, the pivot is swapped into that slot.
    while (i < j) {
        while (compareKeys(keys[i], pivot) <= 0 && i < j)
            ++i;
        while (compareKeys(pivot, keys[j]) <= 0 && i < j)
            --j;
        if (i < j)
            swapEntries(keys, i, j);
    }
    swapEntries(keys, j, hi);
    // The pivot's final slot (i equals j) is left out of both halves.
    quickSort(keys, lo, i - 1);
    quickSort(keys, j + 1, hi);
}

KrvStringSet::Cursor::Cursor(const KrvStringSet& s) : position(0), set(&s), writable(nullptr) {}

KrvStringSet::Cursor::Cursor(KrvStringSet& s, int writableFlag)
    : position(0), set(&s), writable(writableFlag != 0 ? &s : nullptr) {}

int KrvStringSet::Cursor::isValid() const {
    // Compared with the set's current count, so removeAll makes every cursor invalid.
    return position >= 0 && position < set->count;
}

void KrvStringSet::Cursor::invalidate() {
    // Stays invalid because setToNext does not move an invalid cursor.
    position = -1;
}

int KrvStringSet::Cursor::setToFirst() {
    position = 0;
    return isValid();
}

int KrvStringSet::Cursor::setToNext() {
    if (isValid())
        ++position;
    return isValid();
}

KRVString KrvStringSet::Cursor::element() const {
    if (!isValid())
        return KRVString();
    return KRVString(set->strings[position], static_cast<unsigned>(set->lengths[position]));
}

const void* KrvStringSet::Cursor::value() const {
    return isValid() ? set->values[position] : nullptr;
}
