#pragma once
// Files. Names are UTF-16 host paths with '/' as the separator; the layer hands
// them to the host in UTF-8. Failures return FALSE, INVALID_HANDLE_VALUE or
// INVALID_FILE_SIZE and leave the reason in GetLastError().
//
// The host has no mandatory sharing: the share mode is accepted and not
// enforced, so two handles on one file can always both read and write.

#include "platform/kernel/handle.h"
#include "platform/types.h"

// Access.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

// Share mode.
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;

// Creation disposition.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// Attributes and flags.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000u;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;

constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

// SetFilePointer.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

// MoveFileExW.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Asynchronous file access does not exist on the handheld; the parameter is
// kept for the signatures and must be NULL.
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

// Opens or creates a file. CREATE_ALWAYS and OPEN_ALWAYS leave
// ERROR_ALREADY_EXISTS in the last error when the file was there before (0
// otherwise). A directory cannot be opened (ERROR_ACCESS_DENIED).
// FILE_ATTRIBUTE_READONLY makes a new file read-only; FILE_FLAG_WRITE_THROUGH
// makes every write reach the storage before it returns. The security
// attributes and the template are ignored.
//
// Where a file may be created (CREATE_NEW, CREATE_ALWAYS, OPEN_ALWAYS) a
// symbolic link at the name is never followed and nothing but a plain file is
// opened or emptied: such a name fails with ERROR_ACCESS_DENIED and is left as
// it was. OPEN_EXISTING and TRUNCATE_EXISTING open what the name leads to, a
// device too for OPEN_EXISTING. No open waits for a pipe's other end.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

// Reads up to toRead bytes; fewer only at the end of the file. *bytesRead is
// what was read, also on failure.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);

// Writes all toWrite bytes or fails; *bytesWritten is what reached the file,
// also when the disk filled up part-way (ERROR_DISK_FULL).
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped);

// The size in bytes: the low 32 bits returned, the high ones in *sizeHigh when
// given. A size whose low half is 0xFFFFFFFF is told from a failure by
// GetLastError() being NO_ERROR.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod);

// Makes everything written so far durable on the storage.
BOOL FlushFileBuffers(HANDLE file);

BOOL DeleteFileW(LPCWSTR fileName);

// Renames a file or directory; fails with ERROR_ALREADY_EXISTS when newName exists.
BOOL MoveFileW(LPCWSTR existingName, LPCWSTR newName);

// As MoveFileW; with MOVEFILE_REPLACE_EXISTING an existing file at newName is
// replaced in one step, so that a reader sees either the old or the new file
// and never neither. MOVEFILE_WRITE_THROUGH returns only once the rename itself
// is durable. Both names must be on one volume.
BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags);

// FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_READONLY or FILE_ATTRIBUTE_NORMAL;
// INVALID_FILE_ATTRIBUTES when the path does not exist.
DWORD GetFileAttributesW(LPCWSTR fileName);

// One directory; its parent must exist. ERROR_ALREADY_EXISTS when it is there.
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);
BOOL RemoveDirectoryW(LPCWSTR pathName);
