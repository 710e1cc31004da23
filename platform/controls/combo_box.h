#pragma once
// The combo_box control's styles, messages and notifications.

#include "platform/types.h"
