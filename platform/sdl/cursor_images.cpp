#include "platform/sdl/cursor_images.h"

#include <cmath>
#include <cstdlib>

namespace platform::sdl {

namespace {

constexpr int size = 32;
constexpr uint32_t black = 0xFF000000;
constexpr uint32_t white = 0xFFFFFFFF;

// The arrow shared by all four: 'X' outline, 'o' fill; the tip is the hot spot.
const char* const arrow[] = {
    "X           ",
    "XX          ",
    "XoX         ",
    "XooX        ",
    "XoooX       ",
    "XooooX      ",
    "XoooooX     ",
    "XooooooX    ",
    "XoooooooX   ",
    "XooooooooX  ",
    "XoooooooooX ",
    "XooooooXXXXX",
    "XoooXooX    ",
    "XooX XooX   ",
    "XoX  XooX   ",
    "XX    XooX  ",
    "X     XooX  ",
    "       XX   ",
};

void Put(CursorImage* image, int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= image->width || y >= image->height) return;
    image->pixels[(size_t)y * image->width + x] = colour;
}

// Marks sit in the lower right, clear of the arrow; each has a black rim so
// that it shows on any ground.
void FillWithRim(CursorImage* image, bool (*inside)(int, int), uint32_t colour) {
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (inside(x, y)) {
                Put(image, x, y, colour);
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (inside(x + dx, y + dy)) Put(image, x, y, black);
        }
}

double Distance(int x, int y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

// Move: a four-way arrow cross.
bool MoveMark(int x, int y) {
    const int cx = 22, cy = 22;
    const int dx = std::abs(x - cx), dy = std::abs(y - cy);
    if (dx <= 8 && dy <= 1) return true;
    if (dy <= 8 && dx <= 1) return true;
    // Arrow heads at the four ends.
    if (dx >= 5 && dx <= 8 && dy <= 8 - dx + 2 && dy <= 3) return true;
    if (dy >= 5 && dy <= 8 && dx <= 8 - dy + 2 && dx <= 3) return true;
    return false;
}

// Patrol: a ring with a gap and a head (the path that comes round again).
bool PatrolMark(int x, int y) {
    const double d = Distance(x, y, 22, 22);
    const bool ring = d >= 5.0 && d <= 7.5 && !(x > 22 && y < 20 && x - 22 < 4);
    const bool head = y >= 12 && y <= 17 && x >= 24 && x <= 29 && (x - 24) <= (y - 12) + 1 && y - 12 <= 5;
    return ring || head;
}

// Attack: a crosshair.
bool AttackMark(int x, int y) {
    const double d = Distance(x, y, 22, 22);
    if (d >= 6.0 && d <= 7.5) return true;
    const int dx = std::abs(x - 22), dy = std::abs(y - 22);
    return (dx == 0 && dy >= 2 && dy <= 9) || (dy == 0 && dx >= 2 && dx <= 9);
}

// Squadron assignment: a plus beside a small group of dots.
bool SquadronMark(int x, int y) {
    const int dx = std::abs(x - 25), dy = std::abs(y - 25);
    if ((dx <= 5 && dy <= 1) || (dy <= 5 && dx <= 1)) return true;
    return Distance(x, y, 15, 27) <= 2.0 || Distance(x, y, 19, 19) <= 2.0 || Distance(x, y, 15, 21) <= 2.0;
}

}  // namespace

bool MakeCursorImage(int resource, CursorImage* image) {
    bool (*mark)(int, int);
    uint32_t colour;
    switch (resource) {
    case 102: mark = MoveMark; colour = 0xFF30D030; break;
    case 103: mark = PatrolMark; colour = 0xFF3080FF; break;
    case 104: mark = AttackMark; colour = 0xFFE02020; break;
    case 107: mark = SquadronMark; colour = 0xFFF0D020; break;
    default: return false;
    }
    image->width = size;
    image->height = size;
    image->hotX = 0;
    image->hotY = 0;
    image->pixels.assign((size_t)size * size, 0);
    for (int y = 0; y < (int)(sizeof arrow / sizeof arrow[0]); ++y)
        for (int x = 0; arrow[y][x]; ++x) {
            if (arrow[y][x] == 'X') Put(image, x, y, black);
            if (arrow[y][x] == 'o') Put(image, x, y, white);
        }
    FillWithRim(image, mark, colour);
    return true;
}

}  // namespace platform::sdl
