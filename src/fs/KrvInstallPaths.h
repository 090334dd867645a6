// Installation paths: every fixed path of the installation tree the program
// names, in one place. They are written as the product knows them; the file
// layer maps them onto the real root (KrvInstallRoot) when a file is reached.
#pragma once

// The installation root, and the same with its separator (a path below it).
inline constexpr const char kKrvInstallRoot[] = "/usr/krovane";
inline constexpr const char KRV_INSTALL_DIR[] = "/usr/krovane/";

// Marker files: tracing on; an office suite installed.
inline constexpr const char KRV_TRACE_MARKER[] = "/usr/krovane/traceOn";
inline constexpr const char KRV_ZOLTA_MARKER[] = "/usr/krovane/SysDef/oKendo.ins";

// Message catalogs, one directory per language below it.
inline constexpr const char KRV_MSG_DIR[] = "/usr/krovane/msg/";

// Preference levels: the control files shipped with the product and the
// system level, each followed by a client's preference directory (the double
// slash is the product's own spelling).
inline constexpr const char KRV_CONTROL_DIR[] = "/usr/krovane/SysDef//";
inline constexpr const char KRV_SYSTEM_DIR[] = "/usr/krovane/krv/SysDef//";

// The tree that saves write to, and the per-object directories within it.
inline constexpr const char KRV_WRITABLE_BASE[] = "/usr/krovane/krv";
inline constexpr const char KRV_USERS_DIR[] = "/usr/krovane/krv/users/";
inline constexpr const char KRV_GROUPS_DIR[] = "/usr/krovane/krv/groups/";
inline constexpr const char KRV_TERMINALS_DIR[] = "/usr/krovane/krv/StationConfig/";
