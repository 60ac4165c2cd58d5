// The arrow's triangle, in fractions of the button's inner rectangle.
#include "gui/GUIArrowButton.h"

#include "gui/GUIVertex.h"

namespace {

struct Corner {
    float a, b;
};
// Rows are indexed by direction, so their order must follow the Direction enum. Heights count
// upward, which puts the up arrow's tip at 0.75. All four rows list their corners clockwise; keep
// that, since Direct3D can cull a triangle by its winding.
constexpr Corner kArrows[4][3] = {
    {{0.25f, 0.5f}, {0.75f, 0.75f}, {0.75f, 0.25f}},  // left
    {{0.75f, 0.5f}, {0.25f, 0.25f}, {0.25f, 0.75f}},  // right
    {{0.4f, 0.25f}, {0.5f, 0.75f}, {0.6f, 0.25f}},    // up
    {{0.4f, 0.75f}, {0.6f, 0.75f}, {0.5f, 0.25f}},    // down
};

}  // namespace

GUIArrowButton::GUIArrowButton(GUIManager* manager) : GUIButton(manager) {}

GUIArrowButton::~GUIArrowButton() = default;

bool GUIArrowButton::Render() {
    if (!GUIButton::Render()) return false;
    static constexpr const char* owner = "GUIArrowButton::Render";
    IDirect3DDevice8* device = BeginDraw(owner);
    if (!device) return false;
    float ix, iy, iw, ih;
    GetInnerRect(&ix, &iy, &iw, &ih);
    static const float uvs[3][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    GUI_VERTEX v[3];
    for (int i = 0; i < 3; ++i) {
        float px = 0.0f, py = 0.0f;
        // The range test keeps the index inside the table. For an inner rectangle starting at 0.2
        // and 0.4 wide, the left arrow's tip lies at 0.2 + 0.4 * 0.25 = 0.3.
        if (direction >= LEFT && direction <= DOWN) {
            px = ix + iw * kArrows[direction][i].a;
            py = iy + ih * kArrows[direction][i].b;
        }
        setGUI_VERTEX(&v[i], px, py, 0.0f, textColour, uvs[i][0], uvs[i][1]);
    }
    static const WORD indices[3] = {0, 1, 2};
    // Clears any texture still bound from an earlier draw, which would otherwise show in the
    // arrow.
    device->SetTexture(0, nullptr);
    return DrawTriangles(device, owner, v, 3, indices, 3);
}
