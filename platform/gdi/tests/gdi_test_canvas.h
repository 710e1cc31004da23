#pragma once
// A memory context on a bitmap of its own, for drawing tests, and a way to
// look at a region of it as text: one character per pixel.

#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class TestCanvas {
public:
    TestCanvas(int width, int height, COLORREF background = RGB(255, 255, 255))
        : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, width, height);
        previous_ = SelectObject(dc_, bitmap_);
        Clear(background);
    }
    ~TestCanvas() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void Clear(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, width_, height_};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }

    // Rows of the region [x0, x1) x [y0, y1): each pixel becomes the character
    // its colour is given in `legend`, '?' for any other colour.
    std::vector<std::string> Art(int x0, int y0, int x1, int y1,
                                 const std::map<COLORREF, char>& legend) const {
        std::vector<std::string> rows;
        for (int y = y0; y < y1; ++y) {
            std::string row;
            for (int x = x0; x < x1; ++x) {
                auto it = legend.find(GetPixel(dc_, x, y));
                row += it == legend.end() ? '?' : it->second;
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Pixels of colour c in the region.
    int Count(COLORREF c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
        if (x1 < 0)
            x1 = width_;
        if (y1 < 0)
            y1 = height_;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += GetPixel(dc_, x, y) == c;
        return n;
    }

    // The smallest rectangle holding every pixel that is not `background`
    // (empty when there is none).
    RECT InkBox(COLORREF background = RGB(255, 255, 255)) const {
        RECT box{width_, height_, 0, 0};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (GetPixel(dc_, x, y) != background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        if (box.left >= box.right)
            box = {0, 0, 0, 0};
        return box;
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

inline std::map<COLORREF, char> InkOnWhite(COLORREF ink = kBlack) {
    return {{kWhite, '.'}, {ink, '#'}};
}

inline std::vector<std::string> Lines(std::initializer_list<const char*> rows) {
    return std::vector<std::string>(rows.begin(), rows.end());
}
