#pragma once
// The running program and the programs it starts. A module path is this
// host's path of the executable; executables carry no extension here, so a
// start drops a trailing ".exe" from the image path.

#include "platform/types.h"

#include <string>

struct STARTUPINFO {
    DWORD cb = 0;
};
using LPSTARTUPINFO = STARTUPINFO*;

struct PROCESS_INFORMATION {
    HANDLE hProcess = nullptr;
    HANDLE hThread = nullptr;
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;

// Suspends the calling thread for about this many milliseconds.
void Sleep(DWORD milliseconds);

// The program's own module; NULL names the program too.
HMODULE GetModuleHandle(LPCWSTR moduleName);
inline HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    return GetModuleHandle(moduleName);
}

// The executable's path, cut to size - 1 characters and terminated; returns
// the characters copied (size when it had to cut, with the last error
// ERROR_INSUFFICIENT_BUFFER), 0 on failure.
DWORD GetModuleFileName(HMODULE module, LPWSTR buffer, DWORD size);
inline DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
    return GetModuleFileName(module, buffer, size);
}

// Starts imageName (the command line, handle inheritance, environment,
// directory and start-up information are not used: the new program gets this
// program's environment and directory). FALSE with the last error set when the
// image cannot be run. The handles in info need no closing; they are NULL.
BOOL CreateProcess(LPCWSTR imageName, LPWSTR commandLine, void* processAttributes,
                   void* threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                   LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFO startupInfo,
                   LPPROCESS_INFORMATION info);
inline BOOL CreateProcessW(LPCWSTR imageName, LPWSTR commandLine, void* processAttributes,
                           void* threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                           LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFO startupInfo,
                           LPPROCESS_INFORMATION info) {
    return CreateProcess(imageName, commandLine, processAttributes, threadAttributes,
                         inheritHandles, creationFlags, environment, currentDirectory, startupInfo,
                         info);
}

namespace ce {

// The path GetModuleFileName reports instead of the executable's (empty: the
// executable's again). Lets a test run a program's start-up as if it had been
// installed in a folder of the test's own.
void SetModulePathForTesting(std::u16string path);

} // namespace ce
