#pragma once
// The button control's styles, messages and notifications.

#include "platform/types.h"
