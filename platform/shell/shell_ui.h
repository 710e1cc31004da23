#pragma once
// The handheld shell's parts that programs drive: full-screen dialogs with the
// navigation bar's ok button, menu bars, the input panel.

#include "platform/types.h"
