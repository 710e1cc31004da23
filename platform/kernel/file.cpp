/*
 * Carries the Win32-style file calls out with Linux system calls. CreateFileW opens a descriptor,
 * checks what it refers to and wraps it with its access rights in an object in the handle table;
 * the calls that take a handle look that object up and work on its descriptor. Calls that take
 * names convert them to UTF-8 and act on the path directly. The file position lives in the
 * descriptor, so ReadFile, WriteFile and SetFilePointer on one handle share it. Each errno is
 * translated or saved before a later system call can overwrite it, an order that new steps must
 * keep.
 */
#include "platform/kernel/file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/error.h"
#include "platform/kernel/host_path.h"

namespace {

// Owns one descriptor and remembers the access asked for at opening, so that ReadFile and
// WriteFile can refuse with ERROR_ACCESS_DENIED before reaching the host. A negative fd_ means
// there is nothing left for the destructor to close.
class FileObject final : public ce::KernelObject {
public:
    FileObject(int fd, bool canRead, bool canWrite)
        : fd_(fd), canRead_(canRead), canWrite_(canWrite) {}
    ~FileObject() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool Close() override {
        const int fd = fd_;
        // Cleared before the close, so the destructor that runs later cannot close the same number
        // again; by then the host may have given it to another file.
        fd_ = -1;
        // A failed close on Linux has still released the descriptor; the error
        // (a delayed write failure on some file systems) is passed on.
        if (::close(fd) != 0 && errno != EINTR) {
            ce::SetLastErrorFromErrno();
            return false;
        }
        return true;
    }
    int fd() const { return fd_; }
    bool canRead() const { return canRead_; }
    bool canWrite() const { return canWrite_; }

private:
    int fd_;
    bool canRead_;
    bool canWrite_;
};

// A host path, or false with ERROR_INVALID_PARAMETER / ERROR_PATH_NOT_FOUND.
bool HostName(LPCWSTR name, std::string& host) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    host = ce::PathToHost(name);
    // An empty name converts to an empty path and is refused here, before any host call sees it.
    if (host.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return true;
}

// Works on the text alone: "/a/b.txt" gives "/a", "/b.txt" gives "/", and "b.txt" gives "." for
// the current directory. A trailing slash is not stripped, so "/a/b/" gives "/a/b".
std::string ParentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The last error for a failed open or rename of path: a missing file in an
// existing directory is "file not found", a missing directory "path not found".
void SetLastErrorForPath(int error, const std::string& path) {
    // The error comes in as a value because the stat in IsDirectory may change errno. With ENOENT
    // for "/a/b.txt" the result depends on whether "/a" is a directory; other errors are
    // translated without looking at the path.
    if (error == ENOENT && !IsDirectory(ParentOf(path))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
    } else {
        SetLastError(ce::ErrorFromErrno(error));
    }
}

// The shared pointer keeps the object alive until the calling function returns, even if another
// thread drops the handle meanwhile. A handle to another kind of object fails the cast and counts
// as invalid too.
std::shared_ptr<FileObject> LookupFile(HANDLE file) {
    auto object = ce::LookupKernelObjectAs<FileObject>(file);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return object;
}

// A signal can interrupt an open before it finishes, which is no failure of the file, so EINTR
// starts it again. The mode matters only when flags contain O_CREAT.
int OpenRetrying(const std::string& path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool SyncDirectory(const std::string& path) {
    const int fd = OpenRetrying(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        ce::SetLastErrorFromErrno();
        return false;
    }
    // Some file systems cannot sync a directory and answer EINVAL; that counts as success, so a
    // rename there is not reported as failed.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    if (!ok) {
        ce::SetLastErrorFromErrno();
    }
    ::close(fd);
    return ok;
}

} // namespace

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*securityAttributes*/, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE /*templateFile*/) {
    std::string host;
    if (!HostName(fileName, host)) {
        return INVALID_HANDLE_VALUE;
    }
    const bool canRead = (desiredAccess & GENERIC_READ) != 0;
    const bool canWrite = (desiredAccess & GENERIC_WRITE) != 0;
    int flags = O_CLOEXEC;
    if (canRead && canWrite) {
        flags |= O_RDWR;
    } else if (canWrite) {
        flags |= O_WRONLY;
    } else if (canRead) {
        flags |= O_RDONLY;
    } else {
        // No access: the handle only answers questions about the file.
        flags |= O_PATH;
    }
    // With O_DSYNC each write returns only after its data, and the metadata needed to read it
    // back, has reached the storage.
    if ((flagsAndAttributes & FILE_FLAG_WRITE_THROUGH) != 0) {
        flags |= O_DSYNC;
    }
    // The mode applies only to a file made by this call, and the umask still cuts it: 0666 under
    // umask 022 becomes 0644. A new 0444 file can still be written through the descriptor that
    // created it, since the mode governs later opens.
    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;

    // Opening never waits: a pipe or device at the name would otherwise hold
    // the caller until someone opened its other end.
    flags |= O_NONBLOCK | O_NOCTTY;

    int fd = -1;
    bool existed = false;
    bool truncate = false;
    switch (creationDisposition) {
    case CREATE_NEW:
        // O_EXCL makes the test for an existing name and the creation one step, so two callers
        // cannot both believe they made the file.
        fd = OpenRetrying(host, flags | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        // Where a file may be made, a link at the name is never followed: it
        // could lead the new contents to any file the caller may write.
        fd = OpenRetrying(host, flags | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        // The exclusive attempt shows whether the file was already there, which a plain O_CREAT
        // would not tell. Only EEXIST leads to the second open, without O_CREAT; other errors go
        // on to the common failure path below.
        if (fd < 0 && errno == EEXIST) {
            existed = true;
            truncate = creationDisposition == CREATE_ALWAYS;
            fd = OpenRetrying(host, flags | O_NOFOLLOW, mode);
            if (fd < 0 && (errno == ELOOP || errno == ENXIO)) {
                // A link, or a pipe nobody reads: not a file to open here.
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
        }
        break;
    case OPEN_EXISTING:
        fd = OpenRetrying(host, flags, 0);
        break;
    case TRUNCATE_EXISTING:
        // Checked before the open, because emptying a file needs a descriptor that can write.
        if (!canWrite) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        fd = OpenRetrying(host, flags, 0);
        truncate = true;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (fd < 0) {
        if (errno == EEXIST) {
            // Only CREATE_NEW fails this way, and it names the file.
            SetLastError(ERROR_FILE_EXISTS);
        } else {
            SetLastErrorForPath(errno, host);
        }
        return INVALID_HANDLE_VALUE;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
        (creationDisposition != OPEN_EXISTING && !S_ISREG(st.st_mode))) {
        // Only an existing name may be a device (a test's /dev/full, say); what
        // a file is made or emptied at is a plain file.
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // O_NONBLOCK was wanted only for the open itself. A device or pipe reached through
    // OPEN_EXISTING keeps it, so a read with no data ready fails there instead of waiting.
    if (S_ISREG(st.st_mode)) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    // Emptying waits until the type check has passed; O_TRUNC in the open would have acted before
    // it.
    if (truncate && canWrite && ::ftruncate(fd, 0) != 0) {
        ce::SetLastErrorFromErrno();
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    // The last error is set on success as well, since it is how the caller learns that the file
    // existed: a valid handle can come with ERROR_ALREADY_EXISTS.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    // From here the object owns the descriptor, so no later step may close it directly.
    return ce::InsertKernelObject(std::make_shared<FileObject>(fd, canRead, canWrite));
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD bytesRead,
              LPOVERLAPPED overlapped) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    if (overlapped != nullptr || (buffer == nullptr && toRead > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto object = LookupFile(file);
    if (!object) {
        return FALSE;
    }
    if (!object->canRead()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    DWORD done = 0;
    // One read may return less than asked, so the loop gathers pieces until the request is full or
    // the end is reached. With toRead 10 and reads of 4, 3 and 0 bytes, the result is TRUE with 7
    // in *bytesRead. At the end of the file it is TRUE with 0.
    while (done < toRead) {
        const ssize_t n = ::read(object->fd(), bytes + done, toRead - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ce::SetLastErrorFromErrno();
            if (bytesRead != nullptr) {
                *bytesRead = done;
            }
            return FALSE;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<DWORD>(n);
    }
    if (bytesRead != nullptr) {
        *bytesRead = done;
    }
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped) {
    if (bytesWritten != nullptr) {
        *bytesWritten = 0;
    }
    if (overlapped != nullptr || (buffer == nullptr && toWrite > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto object = LookupFile(file);
    if (!object) {
        return FALSE;
    }
    if (!object->canWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    DWORD done = 0;
    bool ok = true;
    // Continues after a short write from the first byte not yet taken. If 6 of 10 bytes fit and
    // the next write fails, the result is FALSE with 6 in *bytesWritten.
    while (done < toWrite) {
        const ssize_t n = ::write(object->fd(), bytes + done, toWrite - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ce::SetLastErrorFromErrno();
            ok = false;
            break;
        }
        // A write that takes nothing without an error would repeat forever, so it ends the loop as
        // a failure.
        if (n == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            ok = false;
            break;
        }
        done += static_cast<DWORD>(n);
    }
    if (bytesWritten != nullptr) {
        *bytesWritten = done;
    }
    return ok ? TRUE : FALSE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    auto object = LookupFile(file);
    if (!object) {
        return INVALID_FILE_SIZE;
    }
    struct stat st {};
    if (::fstat(object->fd(), &st) != 0) {
        ce::SetLastErrorFromErrno();
        return INVALID_FILE_SIZE;
    }
    const auto size = static_cast<unsigned long long>(st.st_size);
    if (sizeHigh != nullptr) {
        *sizeHigh = static_cast<DWORD>(size >> 32);
    }
    // A size of 0x100000005 is returned as 5 with 1 in *sizeHigh. Without sizeHigh the upper half
    // is lost.
    const auto low = static_cast<DWORD>(size & 0xFFFFFFFFu);
    if (low == INVALID_FILE_SIZE) {
        SetLastError(NO_ERROR);
    }
    return low;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod) {
    auto object = LookupFile(file);
    if (!object) {
        return INVALID_SET_FILE_POINTER;
    }
    long long offset = distance;
    if (distanceHigh != nullptr) {
        // The two halves form one signed 64-bit number; the cast of distance to DWORD keeps its
        // sign bits out of the upper half. A distance of -16 with high part -1 moves back 16
        // bytes, but with high part 0 it means 4294967280 forward. Without a high part, distance
        // alone carries the sign.
        offset = static_cast<long long>(
            (static_cast<unsigned long long>(static_cast<DWORD>(*distanceHigh)) << 32) |
            static_cast<DWORD>(distance));
    }
    int whence;
    switch (moveMethod) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const off_t position = ::lseek(object->fd(), static_cast<off_t>(offset), whence);
    if (position < 0) {
        ce::SetLastErrorFromErrno();
        return INVALID_SET_FILE_POINTER;
    }
    const auto value = static_cast<unsigned long long>(position);
    if (distanceHigh != nullptr) {
        *distanceHigh = static_cast<LONG>(value >> 32);
    }
    const auto low = static_cast<DWORD>(value & 0xFFFFFFFFu);
    // This low half is also the failure value, so the last error is cleared to mark a real
    // position.
    if (low == INVALID_SET_FILE_POINTER) {
        SetLastError(NO_ERROR);
    }
    return low;
}

BOOL FlushFileBuffers(HANDLE file) {
    auto object = LookupFile(file);
    if (!object) {
        return FALSE;
    }
    if (::fsync(object->fd()) != 0) {
        ce::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
    std::string host;
    if (!HostName(fileName, host)) {
        return FALSE;
    }
    // Removes the name only: a link is removed rather than its target, and handles already open on
    // the file keep working.
    if (::unlink(host.c_str()) != 0) {
        SetLastErrorForPath(errno, host);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileW(LPCWSTR existingName, LPCWSTR newName) {
    return MoveFileExW(existingName, newName, 0);
}

BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags) {
    std::string from;
    std::string to;
    if (!HostName(existingName, from) || !HostName(newName, to)) {
        return FALSE;
    }
    int result;
    if ((flags & MOVEFILE_REPLACE_EXISTING) != 0) {
        result = ::rename(from.c_str(), to.c_str());
    } else {
        // The host tests for the new name and renames in one step, so a file appearing at that
        // moment is not overwritten.
        result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL) {
            // A file system that cannot refuse to replace in the same step.
            struct stat st {};
            // lstat looks at the name itself, so even a link that leads nowhere counts as
            // existing.
            if (::lstat(to.c_str(), &st) == 0) {
                SetLastError(ERROR_ALREADY_EXISTS);
                return FALSE;
            }
            result = ::rename(from.c_str(), to.c_str());
        }
    }
    if (result != 0) {
        // Saved because the access call below may change errno.
        const int error = errno;
        if (error == ENOENT) {
            // ENOENT can concern either name. If the old one exists, the new one's directory must
            // be missing: moving "/a/x" to "/b/x" without "/b" gives ERROR_PATH_NOT_FOUND.
            SetLastErrorForPath(error, ::access(from.c_str(), F_OK) == 0 ? to : from);
        } else {
            SetLastError(ce::ErrorFromErrno(error));
        }
        return FALSE;
    }
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0) {
        const std::string fromDir = ParentOf(from);
        const std::string toDir = ParentOf(to);
        // A rename changes both directories, so both are synced, the one with the new name first,
        // and a shared one once. FALSE from here means the rename has happened but was not
        // confirmed as durable.
        if (!SyncDirectory(toDir) || (fromDir != toDir && !SyncDirectory(fromDir))) {
            return FALSE;
        }
    }
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
    std::string host;
    if (!HostName(fileName, host)) {
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) {
        SetLastErrorForPath(errno, host);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode)) {
        return FILE_ATTRIBUTE_DIRECTORY;
    }
    // Only the owner's write bit counts, the caller's actual rights do not: 0644 is normal, 0444
    // read-only. A directory is reported as such whatever its mode.
    return (st.st_mode & S_IWUSR) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES /*securityAttributes*/) {
    std::string host;
    if (!HostName(pathName, host)) {
        return FALSE;
    }
    // Makes only the last component. When the parent is missing, the ENOENT becomes
    // ERROR_PATH_NOT_FOUND through the parent check.
    if (::mkdir(host.c_str(), 0777) != 0) {
        SetLastErrorForPath(errno, host);
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR pathName) {
    std::string host;
    if (!HostName(pathName, host)) {
        return FALSE;
    }
    // The host removes only an empty directory; one with entries is left as it was and the call
    // fails.
    if (::rmdir(host.c_str()) != 0) {
        SetLastErrorForPath(errno, host);
        return FALSE;
    }
    return TRUE;
}
