// Record of uncommitted new files, emptied by an exit handler.
#include "KrvNewFileRecord.h"

#include <cstdlib>
#include <unistd.h>
#include <utility>
#include <vector>

namespace krvfs {
namespace {

struct Entry {
    pid_t pid;
    std::string path;
};

// Never freed: the exit handler and late static destructors may still use it.
std::vector<Entry>* records() {
    static std::vector<Entry>* r = new std::vector<Entry>();
    return r;
}

void atExitHandler() {
    removeRecordedNewFiles();
}

} // namespace

void recordNewFile(const std::string& path) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(atExitHandler);
    }
    records()->push_back(Entry{getpid(), path});
}

void forgetNewFile(const std::string& path) {
    std::vector<Entry>* r = records();
    const pid_t me = getpid();
    for (auto it = r->begin(); it != r->end(); ++it) {
        if (it->pid == me && it->path == path) {
            r->erase(it);
            return;
        }
    }
}

void removeRecordedNewFiles() {
    std::vector<Entry>* r = records();
    const pid_t me = getpid();
    std::vector<Entry> keep;
    for (Entry& e : *r) {
        if (e.pid == me)
            unlink(e.path.c_str());
        else
            keep.push_back(std::move(e));
    }
    r->swap(keep);
}

int recordedNewFileCount() {
    int n = 0;
    const pid_t me = getpid();
    for (const Entry& e : *records())
        if (e.pid == me)
            ++n;
    return n;
}

} // namespace krvfs
