#pragma once
// Everything the programs call on the handheld, in one include.
#include "platform/types.h"
#if __has_include("platform/error.h")
#include "platform/error.h"
#endif
#if __has_include("platform/file.h")
#include "platform/file.h"
#endif
#if __has_include("platform/shell_folder.h")
#include "platform/shell_folder.h"
#endif
#if __has_include("platform/message_box.h")
#include "platform/message_box.h"
#endif
#if __has_include("platform/window.h")
#include "platform/window.h"
#endif
#if __has_include("platform/messages.h")
#include "platform/messages.h"
#endif
#if __has_include("platform/gdi.h")
#include "platform/gdi.h"
#endif
#if __has_include("platform/text.h")
#include "platform/text.h"
#endif
#if __has_include("platform/resources.h")
#include "platform/resources.h"
#endif
#if __has_include("platform/image_list.h")
#include "platform/image_list.h"
#endif
#if __has_include("platform/menu.h")
#include "platform/menu.h"
#endif
#if __has_include("platform/process.h")
#include "platform/process.h"
#endif
#if __has_include("platform/strings.h")
#include "platform/strings.h"
#endif
