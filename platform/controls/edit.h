#pragma once
// The edit control's styles, messages and notifications.

#include "platform/types.h"
