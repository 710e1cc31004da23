#pragma once
// The static control's styles, messages and notifications.

#include "platform/types.h"
