// Record of uncommitted new files, emptied by an exit handler.
#include "fs/KrvNewFileRecord.h"

#include <atomic>
#include <csignal>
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
// Null until the first use; a signal handler reads it without initializing it.
std::atomic<std::vector<Entry>*> gRecords{nullptr};

std::vector<Entry>* records() {
    static std::vector<Entry>* r = new std::vector<Entry>();
    gRecords.store(r);
    return r;
}

void atExitHandler() {
    removeRecordedNewFiles();
}

// Holds every signal off while the record is changed.
class SignalBlock {
public:
    SignalBlock() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &old);
    }
    ~SignalBlock() { sigprocmask(SIG_SETMASK, &old, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t old;
};

} // namespace

void recordNewFile(const std::string& path) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(atExitHandler);
    }
    Entry e{getpid(), path};
    SignalBlock block;
    records()->push_back(std::move(e));
}

void forgetNewFile(const std::string& path) {
    SignalBlock block;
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
    SignalBlock block;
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

void unlinkRecordedNewFilesInSignal() {
    const std::vector<Entry>* r = gRecords.load();
    if (r == nullptr)
        return;
    const pid_t me = getpid();
    for (const Entry& e : *r)
        if (e.pid == me)
            unlink(e.path.c_str());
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
