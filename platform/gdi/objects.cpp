// Memory contexts, DIB sections, fonts, selection and deletion, drawing state.
#include "platform/gdi/gdi_objects.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace platform::gdi {

namespace {

// Addresses of the contexts that exist now. A handle is checked by membership alone, so a stale or
// made-up one is rejected without being dereferenced.
std::unordered_set<const void*>& LiveDcs() {
    static std::unordered_set<const void*> set;
    return set;
}
// Entries are stored as Object pointers, the same address that is handed out as the handle. A new
// object type must be converted the same way, or its lookups could fail.
std::unordered_set<const void*>& LiveObjects() {
    static std::unordered_set<const void*> set;
    return set;
}

// A context's first bitmap and font, shared by every context and never freed.
Bitmap* StockBitmap() {
    static Bitmap* bitmap = [] {
        auto* b = new Bitmap();
        b->stock = true;
        b->width = 1;
        b->height = 1;
        b->topDown = true;
        b->memory.assign(1, 0);
        LiveObjects().insert(static_cast<Object*>(b));
        return b;
    }();
    return bitmap;
}
// Only the request is filled in here; FaceOf opens the face when it is first needed. With no name
// or pitch set, the request resolves to sans-serif.
Font* StockFont() {
    static Font* font = [] {
        auto* f = new Font();
        f->stock = true;
        f->request.height = 16;
        LiveObjects().insert(static_cast<Object*>(f));
        return f;
    }();
    return font;
}

// Works for bitmaps and fonts alike through the virtual destructor. The caller must make sure no
// context still points to the object.
void Destroy(Object* object) {
    LiveObjects().erase(object);
    delete object;
}

void Hold(Object* object) { ++object->selections; }

// Counterpart of Hold. The last context to let go carries out a deletion that DeleteObject had to
// put off.
void Release(Object* object) {
    if (!object) return;
    --object->selections;
    if (object->selections == 0 && object->deletePending && !object->stock) Destroy(object);
}

Font* MakeFont(FontRequest request) {
    // The face is opened first, so a failure leaves no half-made font in the live set. The request
    // is moved only after Open has read it.
    auto face = FontFace::Open(request);
    if (!face) return nullptr;
    auto* font = new Font();
    font->request = std::move(request);
    font->face = std::move(face);
    LiveObjects().insert(static_cast<Object*>(font));
    return font;
}

}  // namespace

// The mutex is not recursive: a public call that holds it must not call another one that locks.
// The helpers above and the lookups below therefore expect it to be held already.
std::mutex& Lock() {
    static std::mutex mutex;
    return mutex;
}

Dc* FindDc(HDC dc) {
    if (!dc || !LiveDcs().count(dc)) return nullptr;
    return reinterpret_cast<Dc*>(dc);
}

Object* FindObject(HGDIOBJ object) {
    if (!object || !LiveObjects().count(object)) return nullptr;
    return static_cast<Object*>(object);
}

// Can return null: if opening fails the face stays empty, and the next call tries again.
FontFace* FaceOf(Dc* dc) {
    Font* font = dc->font;
    if (!font->face) font->face = FontFace::Open(font->request);
    return font->face.get();
}

}  // namespace platform::gdi

using namespace platform::gdi;

HDC CreateCompatibleDC(HDC) {
    std::lock_guard<std::mutex> lock(Lock());
    auto* dc = new Dc();
    dc->bitmap = StockBitmap();
    dc->font = StockFont();
    // Stock objects are counted like others, so selecting and releasing need no special case for
    // them. A context's bitmap and font are never null from here on.
    Hold(dc->bitmap);
    Hold(dc->font);
    LiveDcs().insert(dc);
    return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC handle) {
    std::lock_guard<std::mutex> lock(Lock());
    Dc* dc = FindDc(handle);
    if (!dc) return FALSE;
    LiveDcs().erase(dc);
    // May free objects too: a font deleted while selected here is destroyed now, if no other
    // context holds it.
    Release(dc->bitmap);
    Release(dc->font);
    delete dc;
    return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    // Cleared first, so the caller sees null on every failure path.
    if (bits) *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    constexpr LONG kMaxSide = 16384;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 32 || h.biCompression != BI_RGB)
        return nullptr;
    // The range check comes before the sign is dropped below, which keeps the negation from
    // overflowing. It also caps a section at 16384 x 16384 pixels, 1 GiB.
    if (h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 || h.biHeight < -kMaxSide || h.biHeight > kMaxSide)
        return nullptr;

    std::lock_guard<std::mutex> lock(Lock());
    auto* bitmap = new Bitmap();
    bitmap->width = h.biWidth;
    bitmap->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // A biHeight of -480 gives 480 rows stored top first, while 480 gives the same rows stored
    // bottom first.
    bitmap->topDown = h.biHeight < 0;
    bitmap->memory.assign(static_cast<size_t>(bitmap->width) * bitmap->height, 0);
    LiveObjects().insert(static_cast<Object*>(bitmap));
    // The caller draws straight into the vector's storage, so the vector must not be resized while
    // the bitmap lives.
    if (bits) *bits = bitmap->memory.data();
    return reinterpret_cast<HBITMAP>(static_cast<Object*>(bitmap));
}

HFONT CreateFont(int height, int width, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD, DWORD,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    FontRequest request;
    request.height = height;
    // Negative widths become 0, which keeps the face's own proportions. A weight of 0 likewise
    // stands for the face's own weight in the metrics.
    request.width = std::max(width, 0);
    request.weight = std::clamp(weight, 0, 1000);
    request.italic = italic != 0;
    request.quality = static_cast<int>(quality & 0xFF);
    request.pitchAndFamily = static_cast<int>(pitchAndFamily & 0xFF);
    if (faceName) request.face = faceName;
    std::lock_guard<std::mutex> lock(Lock());
    // The conversion keeps null as null, so a font that could not be opened gives a null handle.
    return reinterpret_cast<HFONT>(static_cast<Object*>(MakeFont(std::move(request))));
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return nullptr;
    // The face name need not be terminated within its 32 characters.
    const std::string face(lf->lfFaceName, strnlen(lf->lfFaceName, LF_FACESIZE));
    // No lock is taken here because CreateFont takes it itself; holding it across this call would
    // deadlock.
    return CreateFont(lf->lfHeight, lf->lfWidth, lf->lfEscapement, lf->lfOrientation, lf->lfWeight, lf->lfItalic,
                      lf->lfUnderline, lf->lfStrikeOut, lf->lfCharSet, lf->lfOutPrecision, lf->lfClipPrecision,
                      lf->lfQuality, lf->lfPitchAndFamily, face.c_str());
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ objectHandle) {
    std::lock_guard<std::mutex> lock(Lock());
    Dc* dc = FindDc(handle);
    Object* object = FindObject(objectHandle);
    // An object waiting for deletion can't be selected again, so its selection count can only fall
    // and the deletion is sure to be reached once its holders let go.
    if (!dc || !object || object->deletePending) return nullptr;
    Object* previous = nullptr;
    if (object->kind == Object::Kind::Bitmap) {
        auto* bitmap = static_cast<Bitmap*>(object);
        // Must precede the ownership test below, which would otherwise refuse a bitmap because
        // this same context holds it.
        if (bitmap == dc->bitmap) return static_cast<Object*>(bitmap);
        // A bitmap belongs to one context at a time.
        if (!bitmap->stock && bitmap->selections > 0) return nullptr;
        previous = dc->bitmap;
        dc->bitmap = bitmap;
    } else {
        auto* font = static_cast<Font*>(object);
        if (font == dc->font) return static_cast<Object*>(font);
        previous = dc->font;
        dc->font = font;
    }
    Hold(object);
    // The old object is still valid for the caller to select back or delete.
    --previous->selections;
    HGDIOBJ result = previous;
    // Done here rather than through Release because the return value depends on it. If A is
    // selected, deleted and then replaced by B, A is freed now and null is returned although B was
    // selected.
    if (previous->selections == 0 && previous->deletePending && !previous->stock) {
        Destroy(previous);
        result = nullptr;
    }
    return result;
}

BOOL DeleteObject(HGDIOBJ handle) {
    std::lock_guard<std::mutex> lock(Lock());
    Object* object = FindObject(handle);
    if (!object) return FALSE;
    // Reports success but leaves the object alone, since other contexts share it.
    if (object->stock) return TRUE;
    // The handle stays live while deletion is pending, so deleting it again also returns TRUE and
    // changes nothing.
    if (object->selections > 0) {
        object->deletePending = true;
        return TRUE;
    }
    Destroy(object);
    return TRUE;
}

COLORREF SetTextColor(HDC handle, COLORREF color) {
    std::lock_guard<std::mutex> lock(Lock());
    Dc* dc = FindDc(handle);
    if (!dc) return CLR_INVALID;
    // Dropping the top byte means a stored colour can never equal CLR_INVALID, so a returned old
    // colour is always distinct from failure.
    return std::exchange(dc->textColor, color & 0x00FFFFFF);
}

COLORREF SetBkColor(HDC handle, COLORREF color) {
    std::lock_guard<std::mutex> lock(Lock());
    Dc* dc = FindDc(handle);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->bkColor, color & 0x00FFFFFF);
}

int SetBkMode(HDC handle, int mode) {
    std::lock_guard<std::mutex> lock(Lock());
    Dc* dc = FindDc(handle);
    // Zero is free to signal failure because the two valid modes are 1 and 2.
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    return std::exchange(dc->bkMode, mode);
}

UINT SetTextAlign(HDC handle, UINT align) {
    std::lock_guard<std::mutex> lock(Lock());
    Dc* dc = FindDc(handle);
    // Zero can't mean failure here, as TA_TOP | TA_LEFT is itself 0.
    if (!dc) return GDI_ERROR;
    return std::exchange(dc->textAlign, align);
}

int SetMapMode(HDC handle, int mode) {
    std::lock_guard<std::mutex> lock(Lock());
    Dc* dc = FindDc(handle);
    // Text is laid out in pixels only.
    if (!dc || mode != MM_TEXT) return 0;
    return std::exchange(dc->mapMode, mode);
}

int GetDeviceCaps(HDC handle, int index) {
    std::lock_guard<std::mutex> lock(Lock());
    Dc* dc = FindDc(handle);
    if (!dc) return 0;
    switch (index) {
        case LOGPIXELSX:
        // At 96 pixels per inch, a caller turning 12 points into pixels gets 12 * 96 / 72 = 16.
        case LOGPIXELSY: return 96;
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        // The size follows the selected bitmap, so it is 1 x 1 until a section is selected.
        case HORZRES: return dc->bitmap->width;
        case VERTRES: return dc->bitmap->height;
        default: return 0;
    }
}
