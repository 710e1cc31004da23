#pragma once
// Dialogs from templates: modal and modeless, their controls and keys.

#include "platform/types.h"
