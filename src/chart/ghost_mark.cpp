#include "chart/ghost_mark.h"

#include "pc/graphics.h"

void drawGhostMark(Graphics& screen, int x, int y) {
    constexpr int r = GHOST_MARK_RADIUS;
    for (int d = 0; d < r; ++d) {
        // Each side of the diamond from one corner towards the next.
        screen.setPixel(x - r + d, y - d, GHOST_COLOUR);
        screen.setPixel(x + d, y - r + d, GHOST_COLOUR);
        screen.setPixel(x + r - d, y + d, GHOST_COLOUR);
        screen.setPixel(x - d, y + r - d, GHOST_COLOUR);
    }
    screen.setPixel(x, y, GHOST_COLOUR);
}
