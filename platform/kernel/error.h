#pragma once
// The calling thread's last error, the handheld's error numbers, the system's
// texts for them, and the local heap that FormatMessageW allocates from.

#include "platform/types.h"

#include <cstdarg>
#include <cstddef>

// Error numbers. The layer's calls turn the host's errno into these; an errno
// with no counterpart here is passed on as HostErrorBase + errno so that its
// text can still be told.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_CANNOT_MAKE = 82;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BUSY = 170;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
constexpr DWORD ERROR_IO_DEVICE = 1117;
constexpr DWORD ERROR_TIMEOUT = 1460;

// FormatMessageW flags.
constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;
constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;

// LocalAlloc flags.
constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = (LMEM_FIXED | LMEM_ZEROINIT);

DWORD GetLastError();
void SetLastError(DWORD error);

// The text of a message. With FORMAT_MESSAGE_FROM_SYSTEM the text of the error
// number messageId; with FORMAT_MESSAGE_FROM_STRING the text at source, taken
// as it is (inserts are never expanded, whether or not
// FORMAT_MESSAGE_IGNORE_INSERTS is given). With FORMAT_MESSAGE_ALLOCATE_BUFFER,
// buffer is really an LPWSTR* that receives a LocalAlloc'ed text of at least
// size characters, to be released with LocalFree; otherwise the text is
// copied into buffer, which holds size characters. Returns the length of the
// text without its terminating zero, or 0 with the last error set.
// languageId is accepted whatever it is: the layer knows one language.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                     DWORD size, va_list* arguments);

HLOCAL LocalAlloc(UINT flags, std::size_t bytes);
// NULL on success; the handle itself when it could not be released.
HLOCAL LocalFree(HLOCAL memory);

namespace ce {

// Host errno values without a handheld number arrive as HostErrorBase + errno
// (the customer range of error numbers, which the handheld never uses).
inline constexpr DWORD HostErrorBase = 0x20000000;

// The handheld's error number for a host errno.
DWORD ErrorFromErrno(int error);

// SetLastError(ErrorFromErrno(errno)), for the layer's failing calls.
void SetLastErrorFromErrno();

} // namespace ce
