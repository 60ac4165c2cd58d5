// The window base: layout in the parent, hit tests, event passing and the
// drawing of body, border and text through the manager's shared buffers.
#include "gui/GUIWindow.h"

#include "engine/D3DClass.h"
#include "engine/GameFont.h"
#include "engine/Logger.h"
#include "gui/GUIManager.h"
#include "gui/GUIVertex.h"
#include "platform/crt.h"
#include "platform/d3dx8.h"

#include <algorithm>
#include <cstring>

namespace {

// Lightens or darkens red, green and blue by delta and keeps alpha. 0x80F01005 with delta 30 gives
// 0x80FF2E23: red 240 + 30 stops at 255.
DWORD Shade(DWORD colour, int delta) {
    auto channel = [&](int shift) {
        // Worked out as a signed int, so that a negative sum clamps to 0 instead of wrapping.
        const int c = std::clamp(static_cast<int>((colour >> shift) & 0xff) + delta, 0, 255);
        return static_cast<DWORD>(c) << shift;
    };
    return (colour & 0xff000000) | channel(16) | channel(8) | channel(0);
}

// Packs in Direct3D's order, alpha highest: red 255, green 128, blue 0, alpha 255 gives
// 0xFFFF8000.
DWORD PackColour(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha) {
    return (DWORD(alpha) << 24) | (DWORD(red) << 16) | (DWORD(green) << 8) | DWORD(blue);
}

}  // namespace

// Only stores the link; the window joins the manager's list through Register.
GUIWindow::GUIWindow(GUIManager* manager) : manager(manager) {}

GUIWindow::~GUIWindow() {
    // Ends a capture or modality held by this window, so the manager keeps no
    // pointer to it.
    if (manager) manager->UnRegister(this);
    if (texture) texture->Release();
    texture = nullptr;
    // Drops the pointers without deleting the children. A GUIDialog has already deleted its own by
    // the time this base destructor runs.
    children.clear();
}

// Takes a reference of its own, so the caller still has to release the one it holds. Null just
// clears the texture.
void GUIWindow::SetTexture(IDirect3DTexture8* newTexture) {
    // The new reference first: the texture may be the one already held.
    if (newTexture) newTexture->AddRef();
    if (texture) texture->Release();
    texture = newTexture;
}

bool GUIWindow::SetTexture(const char* fileName) {
    // The old texture goes first, so a failed load leaves the window with none.
    if (texture) texture->Release();
    texture = nullptr;
    IDirect3DDevice8* device = manager ? manager->GetDevice() : nullptr;
    if (!device) {
        Logger::OutputLine("GUIWindow::SetTexture - no device");
        return false;
    }
    // Names come from data and saved games: nothing outside the game's folders is read.
    IDirect3DTexture8* loaded = nullptr;
    if (!fileName || !platform::IsSafeGamePath(fileName) ||
        FAILED(D3DXCreateTextureFromFileExA(device, fileName, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_FILTER_NONE, 0, nullptr, nullptr,
                                            &loaded)) ||
        !loaded) {
        Logger::OutputLineF("GUIWindow::SetTexture(%s) : could not create texture", fileName ? fileName : "");
        return false;
    }
    // The reference made by the load is kept as it is, without AddRef, and is released on
    // replacement or destruction.
    texture = loaded;
    return true;
}

void GUIWindow::SetText(const char* newText) { text = newText ? newText : ""; }

// The pointer stays good only until the text is next changed or the window is deleted.
const char* GUIWindow::GetText() { return text.c_str(); }

// Tests the rectangle last computed by OnParentMoved. Edges count as inside, so a point on a
// shared edge hits both neighbours and the caller's search order decides.
bool GUIWindow::HitTest(float px, float py) {
    return visible && enabled && screenX <= px && px <= screenX + screenWidth && screenY <= py &&
           py <= screenY + screenHeight;
}

void GUIWindow::HandleEvent(GUIEvent& event) {
    GUIWindow* target = nullptr;
    // The first child hit in id order wins, so where children overlap the lowest id takes the
    // event.
    for (auto& [id, child] : children)
        if (child->HitTest(event.x, event.y)) {
            target = child;
            break;
        }
    if (!target) {
        // No child is under the cursor, so a release ends the capture here; in modal state the
        // capture must outlive the click.
        if (GUIEvent::IsRelease(event.code) && manager && !manager->modal) manager->captureWindow = nullptr;
        return;
    }
    // Each level overwrites this on the way down, so the capture ends on the innermost child hit.
    // In modal state it stays where it was.
    if (GUIEvent::IsPress(event.code) && manager && !manager->modal) manager->captureWindow = target;
    // The target may delete this window while handling the event.
    target->HandleEvent(event);
}

void GUIWindow::OnParentMoved() {
    if (!parent) {
        screenX = x;
        screenY = y;
        screenWidth = width;
        screenHeight = height;
        return;
    }
    float px, py, pw, ph;
    parent->GetInnerRect(&px, &py, &pw, &ph);
    screenX = pw * x + px;
    screenY = ph * y + py;
    screenWidth = pw * width;
    screenHeight = ph * height;
}

void GUIWindow::OnChildEvent(unsigned long, int) {}

// Finds the id a child was attached under and passes the report to the overload that takes ids. A
// window that is not a child is ignored.
void GUIWindow::OnChildEvent(GUIWindow* child, int code) {
    for (auto& [id, window] : children)
        if (window == child) {
            OnChildEvent(id, code);
            // The handler may have deleted this window, as GUIMessageBox does, so the loop must
            // not go on.
            return;
        }
}

void GUIWindow::SetPos(float newX, float newY) {
    x = newX;
    y = newY;
    // A virtual call, so on a GUIDialog it lays out the whole subtree again.
    OnParentMoved();
}

void GUIWindow::SetSize(float newWidth, float newHeight) {
    width = newWidth;
    height = newHeight;
    OnParentMoved();
}

void GUIWindow::SetBackgroundColour(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha) {
    backgroundColour = PackColour(red, green, blue, alpha);
}

void GUIWindow::SetForegroundColour(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha) {
    textColour = PackColour(red, green, blue, alpha);
}

bool GUIWindow::AttachChild(unsigned long id, GUIWindow* child) {
    // A null child or a taken id changes nothing, and the child remains the caller's.
    if (!child || !children.emplace(id, child).second) return false;
    child->parent = this;
    // Only the child itself gets the manager; children it already has keep their own link.
    child->manager = manager;
    child->OnParentMoved();
    return true;
}

GUIWindow* GUIWindow::GetChild(unsigned long id) const {
    auto it = children.find(id);
    return it == children.end() ? nullptr : it->second;
}

// Removes the border from each side. A width of 0.5 with a 0.02 border leaves 0.46; a width of
// 0.03 would give -0.01 and is held at 0. The border is a fraction of the viewport on both axes,
// so on 800 by 600 a 0.01 border is 8 pixels wide at the sides and 6 high.
void GUIWindow::GetInnerRect(float* innerX, float* innerY, float* innerWidth, float* innerHeight) const {
    const float inset = borderStyle != BORDER_NONE ? borderWidth : 0.0f;
    *innerX = screenX + inset;
    *innerY = screenY + inset;
    *innerWidth = std::max(0.0f, screenWidth - 2.0f * inset);
    *innerHeight = std::max(0.0f, screenHeight - 2.0f * inset);
}

// Binds the vertex format and the shared buffers, and returns the device, or null when drawing
// cannot go on. It must succeed before DrawIndexed, which uses the manager and its buffers
// unchecked.
IDirect3DDevice8* GUIWindow::BeginDraw(const char* owner) {
    if (!manager) {
        Logger::OutputLineF("%s : No GUIManager object", owner);
        return nullptr;
    }
    // Buffers that could not be made leave nothing to draw into.
    IDirect3DVertexBuffer8* vb = manager->GetVertexBuffer();
    IDirect3DIndexBuffer8* ib = manager->GetIndexBuffer();
    if (!vb || !ib) return nullptr;
    IDirect3DDevice8* device = manager->GetDevice();
    if (!device || FAILED(device->SetVertexShader(GUI_VERTEX::FVF))) {
        Logger::OutputLineF("%s : SetVertexShader FAILED", owner);
        return nullptr;
    }
    if (FAILED(device->SetStreamSource(0, vb, sizeof(GUI_VERTEX)))) {
        Logger::OutputLineF("%s : SetStreamSource FAILED", owner);
        return nullptr;
    }
    if (FAILED(device->SetIndices(ib, 0))) {
        Logger::OutputLineF("%s : SetIndices FAILED", owner);
        return nullptr;
    }
    return device;
}

bool GUIWindow::DrawTriangles(IDirect3DDevice8* device, const char* owner, const GUI_VERTEX* vertices,
                              unsigned int vertexCount, const WORD* indices, unsigned int indexCount) {
    return DrawIndexed(device, owner, D3DPT_TRIANGLELIST, vertices, vertexCount, indices, indexCount);
}

bool GUIWindow::DrawIndexed(IDirect3DDevice8* device, const char* owner, D3DPRIMITIVETYPE type,
                            const GUI_VERTEX* vertices, unsigned int vertexCount, const WORD* indices,
                            unsigned int indexCount) {
    // Larger batches are refused without a log line, because the copies below would run past the
    // shared buffers.
    if (vertexCount > GUIManager::m_VBSize || indexCount > GUIManager::m_IBSize) return false;
    IDirect3DVertexBuffer8* vb = manager->GetVertexBuffer();
    IDirect3DIndexBuffer8* ib = manager->GetIndexBuffer();
    BYTE* data = nullptr;
    // Discarding lets the driver hand out fresh memory while earlier draws still read the old
    // contents, so one small buffer can serve many windows in a frame.
    if (FAILED(vb->Lock(0, vertexCount * sizeof(GUI_VERTEX), &data, D3DLOCK_DISCARD)) || !data) {
        Logger::OutputLineF("%s : VertexBuffer lock FAILED", owner);
        return false;
    }
    std::memcpy(data, vertices, vertexCount * sizeof(GUI_VERTEX));
    vb->Unlock();
    data = nullptr;
    if (FAILED(ib->Lock(0, indexCount * sizeof(WORD), &data, D3DLOCK_DISCARD)) || !data) {
        Logger::OutputLineF("%s : IndexBuffer lock FAILED", owner);
        return false;
    }
    std::memcpy(data, indices, indexCount * sizeof(WORD));
    ib->Unlock();
    // Two indices make a line and three a triangle: the body's 6 give 2 triangles, the border's 24
    // give 8.
    const unsigned int perPrimitive = type == D3DPT_LINELIST ? 2 : 3;
    device->DrawIndexedPrimitive(type, 0, vertexCount, 0, indexCount / perPrimitive);
    return true;
}

bool GUIWindow::Render() {
    // False also keeps GUIDialog::Render from drawing the children of a hidden window.
    if (!visible) return false;
    static constexpr const char* owner = "GUIWindow::Render";
    IDirect3DDevice8* device = BeginDraw(owner);
    if (!device) return false;

    const DWORD dark = Shade(backgroundColour, -30);
    const DWORD light = Shade(backgroundColour, 30);
    float u0 = 0.0f, u1 = 0.0f, v0 = 0.0f, v1 = 0.0f;
    // Stretched mode spreads the scale over the window whatever its size. Tiled mode multiplies it
    // by the size on screen, so a width of 0.5 with scale 4 spans 2 repeats.
    if (textureMode == TEXTURE_STRETCHED) {
        u0 = textureOffsetU;
        u1 = textureOffsetU + textureScaleU;
        v0 = textureOffsetV;
        v1 = textureOffsetV + textureScaleV;
    } else if (textureMode == TEXTURE_TILED) {
        u0 = textureOffsetU;
        u1 = textureOffsetU + screenWidth * textureScaleU;
        v0 = textureOffsetV;
        v1 = textureOffsetV + screenHeight * textureScaleV;
    }
    float ix, iy, iw, ih;
    GetInnerRect(&ix, &iy, &iw, &ih);
    // Lower-left, lower-right, upper-left, upper-right: the body, then the outer corners.
    GUI_VERTEX v[8];
    // The lower corners take v1 and the upper ones v0, because texture v runs down while GUI y
    // runs up.
    setGUI_VERTEX(&v[0], ix, iy, 0.0f, backgroundColour, u0, v1);
    setGUI_VERTEX(&v[1], ix + iw, iy, 0.0f, backgroundColour, u1, v1);
    setGUI_VERTEX(&v[2], ix, iy + ih, 0.0f, backgroundColour, u0, v0);
    setGUI_VERTEX(&v[3], ix + iw, iy + ih, 0.0f, backgroundColour, u1, v0);
    static const WORD bodyIndices[6] = {0, 3, 1, 0, 2, 3};

    // Set even when null, so a texture bound by an earlier draw does not show on this window.
    device->SetTexture(0, textureMode != TEXTURE_NONE ? texture : nullptr);
    if (!DrawTriangles(device, owner, v, 4, bodyIndices, 6)) return false;

    if (borderStyle != BORDER_NONE) {
        // The left colour also goes to the top band and the right colour to the bottom one. A
        // sunken border is therefore dark at left and top and light at right and bottom; other
        // borders are the reverse.
        const DWORD left = borderStyle == BORDER_SUNKEN ? dark : light;
        const DWORD right = borderStyle == BORDER_SUNKEN ? light : dark;
        setGUI_VERTEX(&v[4], screenX, screenY, 0.0f, left, u0, v1);
        setGUI_VERTEX(&v[5], screenX + screenWidth, screenY, 0.0f, right, u1, v1);
        setGUI_VERTEX(&v[6], screenX, screenY + screenHeight, 0.0f, left, u0, v0);
        setGUI_VERTEX(&v[7], screenX + screenWidth, screenY + screenHeight, 0.0f, right, u1, v0);
        // Bottom, left, right, top; flat shading gives each band its first vertex's colour.
        static const WORD borderIndices[24] = {5, 4, 0, 5, 0, 1, 4, 2, 0, 4, 6, 2,
                                               7, 1, 3, 7, 5, 1, 6, 3, 2, 6, 7, 3};
        if (!DrawTriangles(device, owner, v, 8, borderIndices, 24)) return false;
    }
    // Text comes last because, without depth testing, a later draw covers an earlier one.
    return RenderText();
}

GUIWindow::TextFit GUIWindow::FitText(float w, float h, float innerX, float innerY, float innerWidth,
                                      float innerHeight, int align) {
    // The inner sizes are never negative, so a division below happens only when w or h is above 0.
    TextFit fit{0.0f, 0.0f, 1.0f, 1.0f};
    // Each axis is squeezed on its own: an over-long text keeps its height.
    if (w > innerWidth) fit.scaleX = innerWidth / w;
    if (h > innerHeight) fit.scaleY = innerHeight / h;
    // An alignment outside 0 to 8 keeps the scales but leaves the position at 0, 0.
    if (align < 0 || align > 8) return fit;
    // Alignment counts columns left to right and rows from the bottom up: 0 is lower-left, 4 the
    // centre, 8 upper-right. With 4, text 0.1 wide in an inner width of 0.5 starting at 0.2 begins
    // at 0.2 + 0.4 * 1 / 2 = 0.4.
    const float column = static_cast<float>(align % 3);
    const float row = static_cast<float>(align / 3);
    fit.x = innerX + (innerWidth - w * fit.scaleX) * column / 2.0f;
    fit.y = innerY + (innerHeight - h * fit.scaleY) * row / 2.0f;
    return fit;
}

bool GUIWindow::RenderText() {
    // The manager needs no check here: Render gets this far only after BeginDraw has found one.
    GameFont* font = manager->GetFont();
    if (!font) return false;
    // Having no text is a success, so a dialog without any still draws its children.
    if (text.empty()) return true;
    font->SetTexture();
    D3DXVECTOR2 extent(0.0f, 0.0f);
    font->GetTextExtent(text.c_str(), &extent);
    float ix, iy, iw, ih;
    GetInnerRect(&ix, &iy, &iw, &ih);
    // The extent is multiplied by textScale before fitting, and the same factor goes into the draw
    // call, so the measured and drawn sizes agree.
    const TextFit fit = FitText(extent.x * textScale, extent.y * textScale, ix, iy, iw, ih, alignment);
    font->DrawTextA(fit.x, fit.y, textColour, text.c_str(), fit.scaleX * textScale, fit.scaleY * textScale);
    return true;
}
