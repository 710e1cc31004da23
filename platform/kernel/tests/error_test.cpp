/*
 * Checks the last-error value, the mapping from errno, message formatting and the local heap.
 * Several tests start their output variables at values the call must change, so a call that writes
 * nothing is caught. Text that FormatMessageW allocates is given back with LocalFree.
 */
#include "platform/kernel/error.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Keeps the low byte of each unit, which is enough for the ASCII messages compared here; other
// characters would be mangled.
std::string Narrow(const WCHAR* text) {
    std::string out;
    for (; *text != 0; ++text) {
        out += static_cast<char>(*text);
    }
    return out;
}

TEST(LastError, BelongsToTheCallingThread) {
    SetLastError(ERROR_DISK_FULL);
    // Starts at 1 so that the zero of a fresh thread has to come from GetLastError.
    DWORD seenThere = 1;
    std::thread other([&seenThere] {
        seenThere = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
    });
    // Joining first makes seenThere readable here and guarantees that the other thread's
    // SetLastError has run before this thread's value is checked.
    other.join();
    EXPECT_EQ(seenThere, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
}

TEST(LastError, HostErrorsMapToTheHandheldsNumbers) {
    struct Case {
        int error;
        DWORD code;
    } cases[] = {
        {0, ERROR_SUCCESS},
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},
        {EPERM, ERROR_ACCESS_DENIED},
        {EISDIR, ERROR_ACCESS_DENIED},
        {EBADF, ERROR_INVALID_HANDLE},
        {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
        {ENOSPC, ERROR_DISK_FULL},
        {EDQUOT, ERROR_DISK_FULL},
        {EROFS, ERROR_WRITE_PROTECT},
        {EEXIST, ERROR_ALREADY_EXISTS},
        {EINVAL, ERROR_INVALID_PARAMETER},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {EIO, ERROR_IO_DEVICE},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {EFBIG, ERROR_FILE_TOO_LARGE},
        {EXDEV, ERROR_NOT_SAME_DEVICE},
    };
    for (const auto& c : cases) {
        // The host's text is printed on failure, since the loop would otherwise not show which
        // errno went wrong.
        EXPECT_EQ(ce::ErrorFromErrno(c.error), c.code) << std::strerror(c.error);
    }
    // The second entry point takes its input from errno itself, so errno is set directly before
    // the call.
    errno = ENOSPC;
    ce::SetLastErrorFromErrno();
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
}

TEST(LastError, UnmappedHostErrorsKeepTheirText) {
    const DWORD code = ce::ErrorFromErrno(EHOSTUNREACH);
    // EHOSTUNREACH has no handheld number, so the code is the base plus the errno, from which the
    // message can later be found again.
    EXPECT_EQ(code, ce::HostErrorBase + EHOSTUNREACH);
    LPWSTR text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer
    // that receives the new block, hence the cast of &text.
    ASSERT_NE(FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
                             code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr),
              0u);
    EXPECT_EQ(Narrow(text), std::string(std::strerror(EHOSTUNREACH)) + ".");
    LocalFree(text);
}

TEST(FormatMessage, AllocatesTheSystemsText) {
    LPWSTR text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, ERROR_PATH_NOT_FOUND, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Narrow(text), "The folder could not be found.");
    // The returned length leaves out the terminator.
    EXPECT_EQ(length, Narrow(text).size());
    EXPECT_EQ(LocalFree(text), nullptr);
}

TEST(FormatMessage, CopiesIntoACallersBufferWhenItFits) {
    WCHAR buffer[64];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, ERROR_ACCESS_DENIED, 0, buffer, 64, nullptr);
    // The message has 41 characters and needs 42 places with its terminator: 64 are enough, while
    // the 41 offered next fail by one.
    EXPECT_EQ(length, 41u);
    EXPECT_EQ(Narrow(buffer), "Access to the file or folder was refused.");
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer,
                             41, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(FormatMessage, FailsForNumbersWithoutText) {
    LPWSTR text = nullptr;
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
                             0x0ABCDEF, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    // A failed call must leave the caller's pointer null, so there is nothing to free.
    EXPECT_EQ(text, nullptr);
    // Without a source of text there is nothing to format.
    WCHAR buffer[8];
    EXPECT_EQ(FormatMessageW(0, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FormatMessage, TakesAStringAsItIs) {
    LPWSTR text = nullptr;
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             u"100%1 sure", 0, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr),
              10u);
    // The "%1" survives because inserts are ignored; all 10 characters come back.
    EXPECT_EQ(Narrow(text), "100%1 sure");
    LocalFree(text);
}

TEST(LocalHeap, ZeroInitialisedBlocks) {
    auto* bytes = static_cast<unsigned char*>(LocalAlloc(LPTR, 32));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(bytes[i], 0);
    }
    EXPECT_EQ(LocalFree(bytes), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
    // A request for zero bytes still yields a real block, so callers can treat null as failure
    // alone, and it needs freeing like the others.
    void* empty = LocalAlloc(LMEM_FIXED, 0);
    EXPECT_NE(empty, nullptr);
    LocalFree(empty);
}

} // namespace
