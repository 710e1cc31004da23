#pragma once
// Everything the programs call on the handheld, in one include.
#include "platform/types.h"

#include "platform/clipboard.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/gdi.h"
#include "platform/handle.h"
#include "platform/image_list.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/shell_folder.h"
#include "platform/strings.h"
#include "platform/text.h"
#include "platform/window.h"
