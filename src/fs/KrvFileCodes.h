// Code values shared by the file front, the platform file and their callers:
// access modes, yes/no/exclusive, authority codes and owner types.
#pragma once

// Access modes.
inline constexpr int NOACCESS = 0;
inline constexpr int READONLY = 1;
inline constexpr int WRITEONLY = 2;
inline constexpr int READWRITE = 3;

// Yes/no arguments; the create argument of openFile also takes CREATE_EXCLUSIVE.
inline constexpr int NO = 0;
inline constexpr int YES = 1;
inline constexpr int CREATE_EXCLUSIVE = 2; // fail with EEXIST when the file exists

// Authority codes, one each for owner, group and others (NOACCESS 0 means none).
inline constexpr unsigned RACCESS = 1;
inline constexpr unsigned WACCESS = 2;
inline constexpr unsigned XACCESS = 3;
inline constexpr unsigned RWXACCESS = 4;
inline constexpr unsigned RXACCESS = 5;
inline constexpr unsigned RWACCESS = 6;
inline constexpr unsigned WXACCESS = 7;

// Descriptor value of a file that is not open.
inline constexpr int KRV_FILE_NOT_OPEN = -1;

// Kind of the owner name passed to openFile. Only GROUP_OWNER changes the lookup:
// the name is then a group and the file's user becomes the requesting user.
enum ownertype { NO_OWNER = 0, USER_OWNER = 1, GROUP_OWNER = 2, SYSTEM_OWNER = 3 };
