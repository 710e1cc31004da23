#pragma once
// The list_view control's styles, messages and notifications.

#include "platform/types.h"
