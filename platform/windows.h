#pragma once
// Everything the programs call on the handheld, in one include.
#include "platform/types.h"

#include "platform/kernel/error.h"
#include "platform/kernel/file.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/mutex.h"
#include "platform/kernel/process.h"
#include "platform/kernel/strings.h"

#include "platform/windowing/clipboard.h"
#include "platform/windowing/menu.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/messages.h"
#include "platform/windowing/window.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/image_list.h"
#include "platform/gdi/text.h"

#include "platform/resources/resources.h"

#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_view.h"
#include "platform/controls/static.h"
#include "platform/controls/tab_control.h"

#include "platform/dialogs/dialog.h"

#include "platform/shell/notify_icon.h"
#include "platform/shell/shell_folder.h"
#include "platform/shell/shell_ui.h"
