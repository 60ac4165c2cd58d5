// A half-open rectangle of tiles: X1 <= x < X2, Y1 <= y < Y2. A unit on tile
// (x, y) covers (x, x + 1, y, y + 1).
#pragma once

struct Area {
    unsigned short X1 = 0;
    unsigned short X2 = 0;
    unsigned short Y1 = 0;
    unsigned short Y2 = 0;
};
