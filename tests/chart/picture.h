#pragma once

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <utility>

#include "pc/graphics.h"

using Pixel = std::pair<int, int>;
using Pixels = std::set<Pixel>;

// Every pixel of the given colour.
inline Pixels pixelsOf(const Graphics& screen, int colour) {
    Pixels found;
    for (int y = 0; y < Graphics::HEIGHT; ++y)
        for (int x = 0; x < Graphics::WIDTH; ++x)
            if (screen.pixel(x, y) == colour) found.insert({x, y});
    return found;
}

// The pixels of a straight run from (x0, y) to (x1, y) or (x, y0) to (x, y1).
inline void addRow(Pixels& p, int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x) p.insert({x, y});
}
inline void addColumn(Pixels& p, int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) p.insert({x, y});
}

// Where two screens differ, the first few places named for the failure message.
inline testing::AssertionResult sameScreen(const Graphics::Image& expected, const Graphics::Image& actual) {
    int differences = 0;
    std::ostringstream where;
    for (int i = 0; i < Graphics::WIDTH * Graphics::HEIGHT; ++i) {
        if (expected[static_cast<size_t>(i)] == actual[static_cast<size_t>(i)]) continue;
        if (++differences <= 8)
            where << " (" << i % Graphics::WIDTH << ", " << i / Graphics::WIDTH << "): "
                  << int{expected[static_cast<size_t>(i)]} << " expected, " << int{actual[static_cast<size_t>(i)]}
                  << " found;";
    }
    if (differences == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << differences << " pixels differ:" << where.str();
}
