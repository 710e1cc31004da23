#pragma once
// Everything the programs call on the handheld, in one include.
//
// The folders, from the bottom up; each includes only from folders below it
// (scripts/check-layers holds them to it):
//   types.h     the handheld's plain types, below everything
//   kernel/     text, errors, files, handles, processes: no device
//   link/       the one way to the device (and the socket to it), the message
//               numbers that travel on it, named objects such as mutexes
//   gdi/        drawing on a window's surface, fonts and text, system colours
//   windowing/  windows, the message queue, timers, menus, message boxes
//   resources/  the program's resources, and image lists loaded from them
//   dialogs/    dialogs from templates, and the controls as dialogs know them
//   controls/   the standard and common controls
//   shell/      the notification icon, the shell's folders and its bars
//   windows.h   this header, above them all
#include "platform/types.h"

#include "platform/kernel/error.h"
#include "platform/kernel/file.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/process.h"
#include "platform/kernel/strings.h"

#include "platform/link/messages.h"
#include "platform/link/mutex.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"

#include "platform/windowing/clipboard.h"
#include "platform/windowing/menu.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/window.h"

#include "platform/resources/image_list.h"
#include "platform/resources/resources.h"

#include "platform/dialogs/dialog.h"

#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_view.h"
#include "platform/controls/static.h"
#include "platform/controls/tab_control.h"

#include "platform/shell/notify_icon.h"
#include "platform/shell/shell_folder.h"
#include "platform/shell/shell_ui.h"
