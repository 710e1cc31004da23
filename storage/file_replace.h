#pragma once
// Replacing a file whole. The new bytes go to a scratch file beside the target,
// made under a name no one can guess and only if nothing is there yet, so a
// link or file planted in the folder is never opened, let alone written; the
// scratch file then takes the target's name in a single rename. A reader sees
// the old file or the new one, never a part of either.
//
// Whatever lies at the target's name is replaced, never written through: a
// link there becomes a plain file and the file it pointed to stays untouched,
// and so does a pipe or device at that name.

#include <cstddef>
#include <string_view>

#include "platform/types.h"

// ERROR_SUCCESS once the new file is in place and durable; otherwise the
// system error, with the target as it was and no scratch file left behind.
DWORD ReplaceFileWhole(std::u16string_view path, const void* bytes, std::size_t size);
