#pragma once
// The tab_control control's styles, messages and notifications.

#include "platform/types.h"
