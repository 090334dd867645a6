// Growable, sortable list of texts with a value pointer per entry.
#include "containers/KrvStringSet.h"

#include <cstring>
#include <utility>
#include <vector>

#include "classlib/IString.h"
#include "text/KRVString.h"

namespace {

// Texts copied in by add() live until the process ends; keeping them here
// leaves them reachable rather than lost when their set goes away.
std::vector<char*>& copiedTexts() {
    static std::vector<char*>* texts = new std::vector<char*>;
    return *texts;
}

const char* copyText(const char* p, unsigned n) {
    char* copy = new char[n + 1];
    if (n > 0)
        std::memcpy(copy, p, n);
    copy[n] = '\0';
    copiedTexts().push_back(copy);
    return copy;
}

int compareKeys(KRVString* a, KRVString* b) {
    return std::strcmp(static_cast<char*>(*a), static_cast<char*>(*b));
}

} // namespace

KrvStringSet::KrvStringSet(int initialCapacity)
    : strings(nullptr), lengths(nullptr), values(nullptr), capacity(0), count(0) {
    increaseCapacity(initialCapacity);
}

KrvStringSet::KrvStringSet(const KrvStringSet& other) : KrvStringSet(0) {
    addAllFrom(other);
}

KrvStringSet::~KrvStringSet() {
    delete[] strings;
    delete[] lengths;
    delete[] values;
}

void KrvStringSet::increaseCapacity(int more) {
    if (more <= 0)
        return;
    int newCapacity = capacity + more;
    const char** newStrings = new const char*[newCapacity];
    int* newLengths = new int[newCapacity];
    const void** newValues = new const void*[newCapacity];
    for (int i = 0; i < count; ++i) {
        newStrings[i] = strings[i];
        newLengths[i] = lengths[i];
        newValues[i] = values[i];
    }
    delete[] strings;
    delete[] lengths;
    delete[] values;
    strings = newStrings;
    lengths = newLengths;
    values = newValues;
    capacity = newCapacity;
}

void KrvStringSet::append(const char* text, int length, const void* value) {
    if (count >= capacity)
        increaseCapacity(200);
    strings[count] = text;
    lengths[count] = length;
    values[count] = value;
    ++count;
}

void KrvStringSet::add(const IString& text) {
    unsigned n = text.length();
    append(copyText(text.contents(), n), static_cast<int>(n), nullptr);
}

void KrvStringSet::add(const KRVString& text) {
    unsigned n = text.length();
    append(copyText(static_cast<char*>(text), n), static_cast<int>(n), nullptr);
}

void KrvStringSet::addString(const char* text, const void* value, int length) {
    if (text == nullptr)
        return;
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    append(text, length, value);
}

int KrvStringSet::contains(const char* text) const {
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
    if (&other != this) {
        removeAll();
        addAllFrom(other);
    }
    return *this;
}

void KrvStringSet::addAllFrom(const KrvStringSet& other) {
    // Taken first: adding a set to itself copies its entries once.
    int n = other.count;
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
    KRVString** keys = new KRVString*[count];
    for (int i = 0; i < count; ++i) {
        keys[i] = new KRVString(strings[i], static_cast<unsigned>(lengths[i]));
        keys[i]->upperCase();
    }
    quickSort(keys, 0, count - 1);
    for (int i = 0; i < count; ++i)
        delete keys[i];
    delete[] keys;
}

void KrvStringSet::swapEntries(KRVString** keys, int a, int b) {
    if (a == b)
        return;
    std::swap(keys[a], keys[b]);
    std::swap(strings[a], strings[b]);
    std::swap(lengths[a], lengths[b]);
    std::swap(values[a], values[b]);
}

void KrvStringSet::quickSort(KRVString** keys, int lo, int hi) {
    if (lo >= hi)
        return;
    if (hi == lo + 1) {
        if (compareKeys(keys[lo], keys[hi]) > 0)
            swapEntries(keys, lo, hi);
        return;
    }
    swapEntries(keys, (lo + hi) / 2, hi);
    KRVString* pivot = keys[hi];
    int i = lo;
    int j = hi;
    while (i < j) {
        while (compareKeys(keys[i], pivot) <= 0 && i < j)
            ++i;
        while (compareKeys(pivot, keys[j]) <= 0 && i < j)
            --j;
        if (i < j)
            swapEntries(keys, i, j);
    }
    swapEntries(keys, j, hi);
    quickSort(keys, lo, i - 1);
    quickSort(keys, j + 1, hi);
}

KrvStringSet::Cursor::Cursor(const KrvStringSet& s) : position(0), set(&s), writable(nullptr) {}

KrvStringSet::Cursor::Cursor(KrvStringSet& s, int writableFlag)
    : position(0), set(&s), writable(writableFlag != 0 ? &s : nullptr) {}

int KrvStringSet::Cursor::isValid() const {
    return position >= 0 && position < set->count;
}

void KrvStringSet::Cursor::invalidate() {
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

KRVString* KrvStringSet::Cursor::element() const {
    if (!isValid())
        return nullptr;
    return new KRVString(set->strings[position], static_cast<unsigned>(set->lengths[position]));
}

const void* KrvStringSet::Cursor::value() const {
    return isValid() ? set->values[position] : nullptr;
}
