/*
 * Writes the bytes to a newly created scratch file, flushes and closes it, then renames it over
 * the target. Each step must succeed before the next starts, so the target's name changes hands
 * only after the data is flushed. Once the scratch file exists, failures go through one cleanup
 * helper.
 */
#include "storage/file_replace.h"

#include <random>
#include <string>

#include "platform/kernel/error.h"
#include "platform/kernel/file.h"

namespace {

// Beside the file it replaces: a rename only replaces in one step within a folder.
constexpr std::u16string_view ScratchMark = u".new-";
constexpr int ScratchDigits = 16;
// A clash of two random names means someone is guessing; a few tries are plenty.
constexpr int ScratchTries = 8;

std::u16string ScratchName(std::u16string_view path, std::random_device& random) {
    static constexpr char16_t Digits[] = u"0123456789abcdef";
    std::u16string name(path);
    name += ScratchMark;
    for (int i = 0; i < ScratchDigits; i += 8) {
        // Each draw supplies 32 bits, taken lowest four first: 0x1234abcd appends "dcba4321", and
        // two draws fill the 16 digits.
        unsigned int bits = random();
        for (int j = 0; j < 8; ++j, bits >>= 4)
            name += Digits[bits & 0xF];
    }
    return name;
}

DWORD Failed(HANDLE file, const std::u16string& scratch) {
    // Read first, because closing and deleting can overwrite the thread's last error. The handle
    // must close before the delete, as it was opened without delete sharing.
    DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    DeleteFileW(scratch.c_str());
    return error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT;
}

} // namespace

DWORD ReplaceFileWhole(std::u16string_view path, const void* bytes, std::size_t size) {
    const std::u16string target(path);
    std::random_device random;
    std::u16string scratch;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int i = 0; i < ScratchTries && file == INVALID_HANDLE_VALUE; ++i) {
        scratch = ScratchName(path, random);
        file = CreateFileW(scratch.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return GetLastError();
    }
    if (file == INVALID_HANDLE_VALUE)
        return ERROR_FILE_EXISTS;
    DWORD written = 0;
    // A size beyond 32 bits is cut by the cast, so written cannot equal it and the call fails.
    if (!WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) || written != size)
        return Failed(file, scratch);
    if (!FlushFileBuffers(file))
        return Failed(file, scratch);
    if (!CloseHandle(file))
        return Failed(INVALID_HANDLE_VALUE, scratch);
    if (!MoveFileExW(scratch.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Failed(INVALID_HANDLE_VALUE, scratch);
    return ERROR_SUCCESS;
}
