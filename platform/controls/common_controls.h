#pragma once
// The common controls' shared calls and notification records.

#include "platform/types.h"
