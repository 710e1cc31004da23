#pragma once
// Icons in the shell's notification area.

#include "platform/types.h"
