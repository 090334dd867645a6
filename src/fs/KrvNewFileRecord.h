// Process-wide record of the new (not yet committed) files this process has open, so
// that an exit through the error page, or any other exit, leaves none of them behind.
#pragma once

#include <string>

namespace krvfs {

// The record changes only with every signal blocked, so a signal handler can
// read it at any point.

// Adds path to the record. The first call registers the exit handler that unlinks
// every recorded path created by this process (entries inherited across fork are
// left to the process that made them).
void recordNewFile(const std::string& path);

// Removes path from the record (after commit or discard); unknown paths are ignored.
void forgetNewFile(const std::string& path);

// Unlinks every recorded path of this process and empties the record. Runs
// automatically at exit; callable directly for tests.
void removeRecordedNewFiles();

// Unlinks every recorded path of this process without changing the record or
// allocating: async-signal-safe, for a handler that ends the process.
void unlinkRecordedNewFilesInSignal();

// Number of recorded paths of this process.
int recordedNewFileCount();

} // namespace krvfs
