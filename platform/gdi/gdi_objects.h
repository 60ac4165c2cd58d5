// The objects behind GDI handles, shared by the GDI files of the layer.
#pragma once

#include "platform/gdi.h"
#include "platform/gdi/font_face.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::gdi {

// Every GDI call runs under this lock: contexts, objects and font faces are
// shared between threads.
std::mutex& Lock();

struct Object {
    enum class Kind { Bitmap, Font };
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;          // never deleted
    int selections = 0;          // contexts that hold it
    bool deletePending = false;  // DeleteObject came while it was selected
};

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    int width = 0;
    int height = 0;
    bool topDown = false;
    std::vector<uint32_t> memory;  // 0x00RRGGBB per pixel, rows in memory order

    uint32_t* Pixel(int x, int y) { return &memory[static_cast<size_t>(topDown ? y : height - 1 - y) * width + x]; }
};

struct Font : Object {
    Font() : Object(Kind::Font) {}
    FontRequest request;
    std::unique_ptr<FontFace> face;  // opened at creation (lazily for the stock font)
};

struct Dc {
    Bitmap* bitmap = nullptr;
    Font* font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_TOP | TA_LEFT;
    int mapMode = MM_TEXT;
};

// Lookups of live handles (under Lock()); null for anything unknown.
Dc* FindDc(HDC dc);
Object* FindObject(HGDIOBJ object);
// The face of the context's font, opening the stock font's face on first use.
FontFace* FaceOf(Dc* dc);

}  // namespace platform::gdi
