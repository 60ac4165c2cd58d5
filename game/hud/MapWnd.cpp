/*
 * Shows the level as a picture and translates between world positions and places in the window.
 * Scale is the common factor: ReadOutline and ReadMarks multiply by it to draw, HandleEvent
 * divides by it to turn a click into a world position, and its 0 tells all of them that there is
 * no usable map. The water is painted into the texture once, at loading, while the outline and the
 * marks are read afresh in every Render.
 */
#include "game/hud/MapWnd.h"

#include "engine/Camera.h"
#include "engine/Logger.h"
#include "engine/terrain/QuadTree.h"
#include "gui/GUIManager.h"
#include "gui/GUIVertex.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr const char* kOwner = "GUIWindow::Render";
constexpr DWORD kOutlineColour = 0x7FFF0000;
constexpr DWORD kHitColour = 0xFFFF0000;

}  // namespace

MapWnd::MapWnd(GUIManager* manager, Camera* viewCamera, RTSGameLevel* shownLevel)
    : GUIWindow(manager), camera(viewCamera), level(shownLevel) {
    borderStyle = BORDER_SUNKEN;
    textureMode = TEXTURE_STRETCHED;
    backgroundColour = 0xFFFFFFFF;
}

MapWnd::~MapWnd() = default;

// With a spacing of 0.5 and a size of 256 the map is 128 units wide, so world x = 32 lies at 32 /
// 128 = 0.25 of the window.
float MapWnd::Scale() const {
    // The negated comparison also turns away a spacing that is not a number, which a plain <= 0
    // test would let through.
    if (!level || level->mapSize == 0 || !(level->vertexSpacing > 0.0f)) return 0.0f;
    return 1.0f / (level->vertexSpacing * float(level->mapSize));
}

// The base class loads the picture first, so a format that cannot be marked returns false with the
// unmarked picture still in place.
bool MapWnd::SetTexture(const char* fileName) {
    if (!GUIWindow::SetTexture(fileName) || !texture) return false;
    D3DSURFACE_DESC desc;
    if (FAILED(texture->GetLevelDesc(0, &desc))) return false;
    // The format decides the texel size used below: four bytes here, two in both 16-bit formats.
    const bool wide = desc.Format == D3DFMT_X8R8G8B8;
    if (!wide && desc.Format != D3DFMT_R5G6B5 && desc.Format != D3DFMT_X1R5G5B5) return false;
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0)) || !locked.pBits) return false;
    const unsigned int n = level ? level->mapSize : 0;
    for (UINT r = 0; r < desc.Height; ++r) {
        // The texture's top row shows the map's largest y.
        BYTE* row = static_cast<BYTE*>(locked.pBits) + size_t(desc.Height - 1 - r) * size_t(locked.Pitch);
        for (UINT c = 0; c < desc.Width; ++c) {
            // Texels are mapped to grid positions, not world units: with a map size of 256 and a
            // picture 512 wide, column 100 reads the height at x = 50.
            const float x = float(n * c) / float(desc.Width), y = float(n * r) / float(desc.Height);
            // A height above zero counts as water. Without a level no texel is marked.
            if (!(level && level->GetHeight(x, y) > 0.0f)) continue;
            // Blue is the lowest byte of a 32-bit texel and the lowest five bits of a 16-bit one,
            // so 0x80 and 0x10 are its top bits. Setting the bit lifts blue to at least half and
            // leaves red and green alone.
            if (wide) row[size_t(c) * 4] |= 0x80;  // the top bit of blue
            else row[size_t(c) * 2] |= 0x10;
        }
    }
    texture->UnlockRect(0);
    return true;
}

// On false the outline is left unwritten, so callers must test the result before reading it.
bool MapWnd::ReadOutline(Rect* outline) const {
    const float k = Scale();
    if (!camera || k == 0.0f) return false;
    const float maxZ = level->root ? level->root->maxZ : 0.0f;
    const D3DXVECTOR3& eye = camera->eye;
    const float d = std::fabs(eye.z) - maxZ;
    const float halfW = std::tan(camera->aspect * camera->fovy / 2) * d, halfH = std::tan(camera->fovy / 2) * d;
    outline->left = std::max((eye.x - halfW) * k, 0.0f);
    outline->right = std::min((eye.x + halfW) * k, 1.0f);
    // Each side is cut at the window's edge: with eye.y = 10, halfH = 20 and a map 100 units high,
    // the bottom would be -0.1 and becomes 0, while the top is 0.3.
    outline->bottom = std::max((eye.y - halfH) * k, 0.0f);
    outline->top = std::min((eye.y + halfH) * k, 1.0f);
    return true;
}

std::vector<MapWnd::Mark> MapWnd::ReadMarks(DWORD now) const {
    std::vector<Mark> marks;
    const float k = Scale();
    RTSGameObjectManager* objects = level ? level->objectManager : nullptr;
    if (k == 0.0f || !objects) return marks;
    // The blink has a period of 1024 ms, half on and half off: at tick 1300 the remainder is 276
    // and red shows, at 1600 it is 576 and the player's colour returns.
    const bool blinkOn = now % 1024 < 512;
    for (int p = 0; p < objects->GetNumPlayers(); ++p) {
        const RTSPlayer* player = objects->GetPlayer(p);
        // The first missing player ends the whole reading, not just that player's turn.
        if (!player) break;
        for (unsigned int id : player->owned_objects) {
            // Owned ids come from the saved game: one may name no object.
            const RTSGameObject* object = objects->GetObject(id);
            if (!object) continue;
            const Area& a = object->Area;
            Mark mark;
            // A quarter of a world unit is added on each side, so that a small object still makes
            // a visible square. With screenX = 0.75, a width of 0.25, a 128-unit map and X1 =
            // 32.25, the left edge is 0.75 + 32 * 0.25 / 128 = 0.8125.
            mark.rect.left = screenX + (a.X1 - 0.25f) * screenWidth * k;
            mark.rect.right = screenX + (a.X2 + 0.25f) * screenWidth * k;
            mark.rect.bottom = screenY + (a.Y1 - 0.25f) * screenHeight * k;
            mark.rect.top = screenY + (a.Y2 + 0.25f) * screenHeight * k;
            // A negative time does not count as a hit.
            const bool hit = object->time_since_damage >= 0.0f && object->time_since_damage < 2.0f;
            mark.colour = hit && blinkOn ? kHitColour : player->colour;
            marks.push_back(mark);
        }
    }
    return marks;
}

bool MapWnd::Render() {
    // The base class draws the map picture first; the outline and then the marks go on top of it.
    if (!GUIWindow::Render()) return false;
    if (!manager) {
        Logger::OutputLine("GUIWindow::Render : No GUIManager object");
        return false;
    }
    IDirect3DDevice8* device = BeginDraw(kOwner);
    if (!device) return false;
    Rect outline;
    if (ReadOutline(&outline)) {
        // The view's rectangle drawn in the window's place on the screen.
        const float l = screenX + outline.left * screenWidth, r = screenX + outline.right * screenWidth;
        const float b = screenY + outline.bottom * screenHeight, t = screenY + outline.top * screenHeight;
        const GUI_VERTEX corners[4] = {{l, b, 0, kOutlineColour, 0, 1}, {r, b, 0, kOutlineColour, 1, 1},
                                       {l, t, 0, kOutlineColour, 0, 0}, {r, t, 0, kOutlineColour, 1, 0}};
        // The corners are stored bottom pair first, then top pair, so the edges go 0-1, 1-3, 3-2,
        // 2-0 to run round the frame without crossing it.
        const WORD lines[8] = {0, 1, 1, 3, 3, 2, 2, 0};
        device->SetTexture(0, nullptr);
        if (!DrawIndexed(device, kOwner, D3DPT_LINELIST, corners, 4, lines, 8)) return false;
    }
    // Repeated because the outline may have been skipped: the marks need their plain vertex
    // colours, not the map picture.
    device->SetTexture(0, nullptr);
    const std::vector<Mark> marks = ReadMarks(GetTickCount());
    // Each mark takes four vertices, so this is how many fit the vertex buffer at once; further
    // marks go out in more batches.
    constexpr size_t kPerBatch = GUIManager::m_VBSize / 4;
    std::vector<GUI_VERTEX> vertices;
    std::vector<WORD> indices;
    for (size_t first = 0; first < marks.size(); first += kPerBatch) {
        vertices.clear();
        indices.clear();
        for (size_t i = first; i < std::min(marks.size(), first + kPerBatch); ++i) {
            const Mark& m = marks[i];
            // Indices count from the start of the batch, which is why the vertices are cleared for
            // each one.
            const WORD base = WORD(vertices.size());
            vertices.push_back({m.rect.left, m.rect.bottom, 0, m.colour, 0, 0});
            vertices.push_back({m.rect.right, m.rect.bottom, 0, m.colour, 0, 0});
            vertices.push_back({m.rect.left, m.rect.top, 0, m.colour, 0, 0});
            vertices.push_back({m.rect.right, m.rect.top, 0, m.colour, 0, 0});
            // Two triangles share the diagonal 0-3 and turn the same way, so culling treats both
            // halves alike.
            for (WORD j : {0, 3, 1, 0, 2, 3}) indices.push_back(WORD(base + j));
        }
        if (!DrawTriangles(device, kOwner, vertices.data(), unsigned(vertices.size()), indices.data(),
                           unsigned(indices.size())))
            return false;
    }
    return true;
}

void MapWnd::HandleEvent(GUIEvent& event) {
    GUIWindow::HandleEvent(event);
    if (event.code != GUIEvent::LBUTTONDOWN && event.code != GUIEvent::MOUSEMOVE) return;
    // Tested before use, since both the scale and the window's size are divisors below.
    const float k = Scale();
    // A saved camera may come without a target.
    if (k == 0.0f || !camera || !camera->target || screenWidth <= 0.0f || screenHeight <= 0.0f) return;
    if (event.x < screenX || event.x > screenX + screenWidth || event.y < screenY || event.y > screenY + screenHeight)
        return;
    // The reverse of the sum in ReadMarks: a click at 0.8125 in a window at 0.75, 0.25 wide, over
    // a 128-unit map gives x = 32.
    const float x = (event.x - screenX) / (k * screenWidth), y = (event.y - screenY) / (k * screenHeight);
    // The move is an offset, taken from the eye's position to the point clicked; the height offset
    // is zero.
    camera->target->LocalMove(x - camera->eye.x, y - camera->eye.y, 0.0f);
}
