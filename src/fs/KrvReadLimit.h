// Largest template or preference file a request reads: bounds its memory and time.
#pragma once

// Size in bytes (as getFileSize gives it) above which a file is refused with
// EFBIG as that file's read error.
inline constexpr int kKrvMaxReadBytes = 4 * 1024 * 1024;
