#include "display/hit_test.h"

#include <cmath>

// Half the height of a rounded end at horizontal offset dx from its centre,
// rounded to the nearest pixel: the end is the curve (dx/a)^2 + (dy/b)^2 = 1.
static int HalfChord(int b, int dx, int a) {
    double ratio = static_cast<double>(dx) * dx / (static_cast<double>(a) * a);
    double reach = 1.0 - ratio;
    // Never below zero for points inside the bounds; guarded all the same so
    // that a malformed table cannot take the root of a negative number.
    if (reach < 0.0)
        return -1;
    return static_cast<int>(b * std::sqrt(reach) + 0.5);
}

bool HitTestButton(const SkinButton& button, int x, int y) {
    if (!button.enabled)
        return false;
    if (x < button.left || x > button.right || y < button.top || y > button.bottom)
        return false;

    int width = button.right - button.left + 1;
    int height = button.bottom - button.top + 1;

    if (button.roundX && button.roundY) {
        int a = width / 2;
        int b = height / 2;
        int dx = x - button.left - a;
        int dy = y - button.top - b;
        int c = HalfChord(b, dx, a);
        return -c <= dy && dy <= c;
    }

    if (button.roundX) {
        int a = width / 2;
        int k = width / 3;
        int dx = x - button.left - a;
        if (y < button.top + k) {
            int dy = y - button.top - k;
            int c = HalfChord(k, dx, a);
            return dy >= -c;
        }
        if (y <= button.bottom - k)
            return true;
        int dy = y - (button.bottom - k);
        int c = HalfChord(k, dx, a);
        return dy <= c;
    }

    if (button.roundY) {
        int r = height / 2;
        int dx;
        if (x < button.left + r)
            dx = x - button.left - r;
        else if (x <= button.right - r)
            return true;
        else
            dx = x - (button.right - r);
        int dy = y - button.top - r;
        int c = HalfChord(r, dx, r);
        return -c <= dy && dy <= c;
    }

    return true;
}
