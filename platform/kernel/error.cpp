/*
 * Keeps a last error for each thread, turns host errno values into the handheld's numbers and
 * turns those numbers back into text. A failing host call goes through ErrorFromErrno, which
 * searches errnoMappings and otherwise shifts the errno above HostErrorBase; SystemText undoes
 * that shift when FormatMessageW asks for the text. FormatMessageW copies its result into the
 * caller's buffer or into a block from LocalAlloc, which the caller then owns. Failures inside
 * these functions are reported through the same last error, so a caller must read the old value
 * before asking for anything else.
 */
#include "platform/kernel/error.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/kernel/host_path.h"

namespace {

// One copy per thread: a failure on one thread cannot overwrite the reason another is about to
// read.
thread_local DWORD lastError = ERROR_SUCCESS;

struct ErrnoMapping {
    int error;
    DWORD code;
};

// Searched from the front by ErrorFromErrno. Several errnos may share a code, as ENOSPC and EDQUOT
// both give ERROR_DISK_FULL, so the original errno cannot be recovered from a mapped code.
constexpr std::array errnoMappings{
    ErrnoMapping{0, ERROR_SUCCESS},
    ErrnoMapping{EPERM, ERROR_ACCESS_DENIED},
    ErrnoMapping{ENOENT, ERROR_FILE_NOT_FOUND},
    ErrnoMapping{EIO, ERROR_IO_DEVICE},
    ErrnoMapping{ENXIO, ERROR_NOT_READY},
    ErrnoMapping{EBADF, ERROR_INVALID_HANDLE},
    ErrnoMapping{ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    ErrnoMapping{EACCES, ERROR_ACCESS_DENIED},
    ErrnoMapping{EBUSY, ERROR_BUSY},
    ErrnoMapping{EEXIST, ERROR_ALREADY_EXISTS},
    ErrnoMapping{EXDEV, ERROR_NOT_SAME_DEVICE},
    ErrnoMapping{ENODEV, ERROR_NOT_READY},
    ErrnoMapping{ENOTDIR, ERROR_PATH_NOT_FOUND},
    ErrnoMapping{EISDIR, ERROR_ACCESS_DENIED},
    ErrnoMapping{EINVAL, ERROR_INVALID_PARAMETER},
    ErrnoMapping{ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    ErrnoMapping{EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    ErrnoMapping{ETXTBSY, ERROR_SHARING_VIOLATION},
    ErrnoMapping{EFBIG, ERROR_FILE_TOO_LARGE},
    ErrnoMapping{ENOSPC, ERROR_DISK_FULL},
    ErrnoMapping{EROFS, ERROR_WRITE_PROTECT},
    ErrnoMapping{EPIPE, ERROR_BROKEN_PIPE},
    ErrnoMapping{ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    ErrnoMapping{ENOSYS, ERROR_CALL_NOT_IMPLEMENTED},
    ErrnoMapping{ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    ErrnoMapping{EDQUOT, ERROR_DISK_FULL},
    ErrnoMapping{ETIMEDOUT, ERROR_TIMEOUT},
    ErrnoMapping{EOPNOTSUPP, ERROR_NOT_SUPPORTED},
};

struct SystemMessage {
    DWORD code;
    // The views point at string literals, so the table owns no text and needs no cleanup.
    std::u16string_view text;
};

// The handheld's own wording of the errors the layer reports.
constexpr std::array systemMessages{
    SystemMessage{ERROR_SUCCESS, u"The operation completed."},
    SystemMessage{ERROR_INVALID_FUNCTION, u"The function is not valid here."},
    SystemMessage{ERROR_FILE_NOT_FOUND, u"The file could not be found."},
    SystemMessage{ERROR_PATH_NOT_FOUND, u"The folder could not be found."},
    SystemMessage{ERROR_TOO_MANY_OPEN_FILES, u"Too many files are open."},
    SystemMessage{ERROR_ACCESS_DENIED, u"Access to the file or folder was refused."},
    SystemMessage{ERROR_INVALID_HANDLE, u"The handle is not valid."},
    SystemMessage{ERROR_NOT_ENOUGH_MEMORY, u"There is not enough memory for this operation."},
    SystemMessage{ERROR_INVALID_DATA, u"The data is not valid."},
    SystemMessage{ERROR_OUTOFMEMORY, u"The system ran out of memory."},
    SystemMessage{ERROR_NOT_SAME_DEVICE, u"The file cannot be moved to another storage device."},
    SystemMessage{ERROR_WRITE_PROTECT, u"The storage is write-protected."},
    SystemMessage{ERROR_NOT_READY, u"The device is not ready."},
    SystemMessage{ERROR_WRITE_FAULT, u"The device could not be written."},
    SystemMessage{ERROR_READ_FAULT, u"The device could not be read."},
    SystemMessage{ERROR_GEN_FAILURE, u"A device is not working."},
    SystemMessage{ERROR_SHARING_VIOLATION, u"The file is in use by another program."},
    SystemMessage{ERROR_HANDLE_EOF, u"The end of the file was reached."},
    SystemMessage{ERROR_HANDLE_DISK_FULL, u"The storage is full."},
    SystemMessage{ERROR_NOT_SUPPORTED, u"The request is not supported."},
    SystemMessage{ERROR_FILE_EXISTS, u"The file already exists."},
    SystemMessage{ERROR_CANNOT_MAKE, u"The file or folder could not be created."},
    SystemMessage{ERROR_INVALID_PARAMETER, u"A parameter is not valid."},
    SystemMessage{ERROR_BROKEN_PIPE, u"The connection was closed."},
    SystemMessage{ERROR_BUFFER_OVERFLOW, u"The name is too long."},
    SystemMessage{ERROR_DISK_FULL, u"There is not enough room on the storage."},
    SystemMessage{ERROR_CALL_NOT_IMPLEMENTED, u"The function is not available on this system."},
    SystemMessage{ERROR_INSUFFICIENT_BUFFER, u"The buffer is too small for the data."},
    SystemMessage{ERROR_INVALID_NAME, u"The file or folder name is not valid."},
    SystemMessage{ERROR_DIR_NOT_EMPTY, u"The folder is not empty."},
    SystemMessage{ERROR_BUSY, u"The resource is busy."},
    SystemMessage{ERROR_ALREADY_EXISTS, u"The file or folder already exists."},
    SystemMessage{ERROR_FILENAME_EXCED_RANGE, u"The file name or path is too long."},
    SystemMessage{ERROR_FILE_TOO_LARGE, u"The file has grown past the size allowed."},
    SystemMessage{ERROR_DIRECTORY, u"The folder name is not valid."},
    SystemMessage{ERROR_MR_MID_NOT_FOUND, u"There is no text for this message number."},
    SystemMessage{ERROR_IO_DEVICE, u"An input/output error occurred on the device."},
    SystemMessage{ERROR_TIMEOUT, u"The operation timed out."},
};

// The text of an error number, or false when the system has none.
bool SystemText(DWORD code, std::u16string& text) {
    // The table comes first; the host is asked only about numbers it does not list.
    for (const auto& m : systemMessages) {
        if (m.code == code) {
            text = m.text;
            return true;
        }
    }
    // Testing for greater than the base first keeps the unsigned subtraction from wrapping. The
    // accepted offsets are 1 to 4095: 0x20000047 becomes errno 71, while the base itself has no
    // text.
    if (code > ce::HostErrorBase && code - ce::HostErrorBase < 4096) {
        const int error = static_cast<int>(code - ce::HostErrorBase);
        char buffer[256];
        // The GNU strerror_r returns its text, which need not be in buffer.
        const char* message = strerror_r(error, buffer, sizeof buffer);
        // The host's text is turned into UTF-16 here, and the full stop added below matches the
        // endings of the table's own texts.
        text = ce::PathFromHost(message);
        text += u".";
        return true;
    }
    return false;
}

} // namespace

DWORD GetLastError() {
    return lastError;
}

// Stores any value, ERROR_SUCCESS included; callers use that to clear the error where a return
// value alone is ambiguous.
void SetLastError(DWORD error) {
    lastError = error;
}

DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD /*languageId*/,
                     LPWSTR buffer, DWORD size, va_list* /*arguments*/) {
    // Needed in both modes: with FORMAT_MESSAGE_ALLOCATE_BUFFER this is the place the new pointer
    // is written to.
    if (buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string text;
    // The string source is tested first, so it wins when both source flags are set, and messageId
    // is then not looked at.
    if ((flags & FORMAT_MESSAGE_FROM_STRING) != 0) {
        if (source == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Copies up to the first zero, so source must be zero-terminated.
        text = static_cast<LPCWSTR>(source);
    } else if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) != 0) {
        if (!SystemText(messageId, text)) {
            SetLastError(ERROR_MR_MID_NOT_FOUND);
            return 0;
        }
    } else {
        // Message tables of modules do not exist on this platform.
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Counts UTF-16 units, without the terminating zero; the sizes below add one for it.
    const DWORD length = static_cast<DWORD>(text.size());
    if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
        // In this mode size is a minimum. For a text of 24 units, size 0 allocates 25 and size 100
        // allocates 100; LPTR leaves the unused rest zeroed.
        const std::size_t chars = std::max<std::size_t>(length + 1, size);
        auto* memory = static_cast<WCHAR*>(LocalAlloc(LPTR, chars * sizeof(WCHAR)));
        if (memory == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(memory, text.data(), length * sizeof(WCHAR));
        memory[length] = 0;
        *reinterpret_cast<LPWSTR*>(buffer) = memory;
        // The block now belongs to the caller, who must hand it to LocalFree.
        return length;
    }
    // A text is never cut short: 24 units need a size of at least 25, and with 24 the buffer is
    // left untouched.
    if (size < length + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.data(), length * sizeof(WCHAR));
    buffer[length] = 0;
    return length;
}

HLOCAL LocalAlloc(UINT flags, std::size_t bytes) {
    // A zero-sized block still gets an address of its own.
    const std::size_t n = bytes == 0 ? 1 : bytes;
    // LMEM_ZEROINIT is the only flag looked at; without it the contents are indeterminate.
    void* memory = (flags & LMEM_ZEROINIT) != 0 ? std::calloc(1, n) : std::malloc(n);
    if (memory == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return memory;
}

// Takes blocks from LocalAlloc, since both use the C heap. NULL is accepted and does nothing, and
// the result is NULL in every case.
HLOCAL LocalFree(HLOCAL memory) {
    std::free(memory);
    return nullptr;
}

namespace ce {

DWORD ErrorFromErrno(int error) {
    for (const auto& m : errnoMappings) {
        if (m.error == error) {
            return m.code;
        }
    }
    // Keeps an unlisted errno recoverable: 71 becomes 0x20000047, which SystemText can translate
    // back.
    return HostErrorBase + static_cast<DWORD>(error);
}

void SetLastErrorFromErrno() {
    // Must run straight after the failing call, because any library call in between may change
    // errno.
    SetLastError(ErrorFromErrno(errno));
}

} // namespace ce
