#pragma once
// Whether a stylus point lies on a button's shape: the rectangle, an ellipse,
// a tall key with rounded ends or a wide key with rounded sides, as the
// button's round flags choose.

#include "display/skin.h"

bool HitTestButton(const SkinButton& button, int x, int y);
