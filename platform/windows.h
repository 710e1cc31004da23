#pragma once
// Everything the programs call on the handheld, in one include.
#include "platform/types.h"

#include "platform/windowing/clipboard.h"
#include "platform/kernel/error.h"
#include "platform/kernel/file.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/handle.h"
#include "platform/gdi/image_list.h"
#include "platform/windowing/menu.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/messages.h"
#include "platform/kernel/process.h"
#include "platform/resources/resources.h"
#include "platform/shell/shell_folder.h"
#include "platform/kernel/strings.h"
#include "platform/gdi/text.h"
#include "platform/windowing/window.h"
