// Windows: layout in the parent, hit tests, event passing and reports,
// textures held and loaded, and the drawing of body, border and texture.
#include "gui/GUIWindow.h"
#include "tests/gui/gui_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using guitest::GuiDrawTest;
using guitest::GuiTest;
using guitest::Place;
using guitest::ProbeWindow;

namespace {

// A managed A8R8G8B8 texture of w x h texels, top row first.
IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device, UINT w, UINT h, const std::vector<DWORD>& texels) {
    // The caller gets the one reference and must release it; on failure the result is null. The
    // texels vector needs at least w * h entries, row by row.
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture))) return nullptr;
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    // Rows are found by bytes through Pitch, which may be larger than w * 4; stepping by w alone
    // would shear the image on such a surface. In a 2 x 2 texture, x = 1 and y = 1 takes
    // texels[3].
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
            reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = texels[y * w + x];
    texture->UnlockRect(0);
    return texture;
}

class WindowTest : public GuiTest {};

// The expected values follow from a default border of 0.0015 a side: the inner rectangle starts at
// 0.1 + 0.0015 = 0.1015 and is 0.8 - 0.003 = 0.797 wide. The child begins halfway, at 0.1015 +
// 0.3985 = 0.5, and takes half the width, 0.3985.
TEST_F(WindowTest, AChildIsLaidOutInItsParentsInnerRectangle) {
    GUIWindow parent(manager.get());
    Place(&parent, 0.1f, 0.1f, 0.8f, 0.8f);
    auto* child = new GUIWindow(manager.get());
    child->x = 0.5f;
    child->width = 0.5f;
    child->height = 1.0f;
    ASSERT_TRUE(parent.AttachChild(3, child));
    EXPECT_EQ(child->parent, &parent);
    EXPECT_EQ(child->manager, manager.get());
    EXPECT_FLOAT_EQ(child->screenX, 0.5f);
    EXPECT_FLOAT_EQ(child->screenY, 0.1015f);
    EXPECT_FLOAT_EQ(child->screenWidth, 0.3985f);
    EXPECT_FLOAT_EQ(child->screenHeight, 0.797f);
    // Without a border the inner rectangle is the screen rectangle; a border
    // wider than half the window leaves nothing inside.
    parent.borderStyle = GUIWindow::BORDER_NONE;
    // Setting the border style moves nothing by itself; this call works out the child's rectangle
    // again, now half of the full 0.8.
    child->OnParentMoved();
    EXPECT_FLOAT_EQ(child->screenX, 0.5f);
    EXPECT_FLOAT_EQ(child->screenWidth, 0.4f);
    parent.borderStyle = GUIWindow::BORDER_SUNKEN;
    // Two borders of 0.5 would leave 0.8 - 1.0 = -0.2 inside, which must come out as zero and not
    // as a negative size.
    parent.borderWidth = 0.5f;
    float ix, iy, iw, ih;
    parent.GetInnerRect(&ix, &iy, &iw, &ih);
    EXPECT_EQ(iw, 0.0f);
    EXPECT_EQ(ih, 0.0f);
    // An id already taken keeps its first window.
    GUIWindow other(manager.get());
    EXPECT_FALSE(parent.AttachChild(3, &other));
    EXPECT_EQ(parent.GetChild(3), child);
    EXPECT_EQ(other.parent, nullptr);
    delete child;
}

TEST_F(WindowTest, HitTestsIncludeTheEdgesAndSkipHiddenAndDisabledWindows) {
    GUIWindow w(manager.get());
    Place(&w, 0.25f, 0.5f, 0.25f, 0.25f);
    struct Case {
        float x, y;
        bool hit;
    };
    // The window spans 0.25 to 0.5 across and 0.5 to 0.75 up. These fractions are exact in binary,
    // so the two corner cases test the edge itself and not a rounding error beside it.
    const Case cases[] = {{0.25f, 0.5f, true},  {0.5f, 0.75f, true},   {0.375f, 0.6f, true},
                          {0.24f, 0.6f, false}, {0.375f, 0.76f, false}, {0.51f, 0.6f, false}};
    for (const Case& c : cases) EXPECT_EQ(w.HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
    w.enabled = false;
    EXPECT_FALSE(w.HitTest(0.375f, 0.6f));
    w.enabled = true;
    w.visible = false;
    EXPECT_FALSE(w.HitTest(0.375f, 0.6f));
    EXPECT_FALSE(w.Render());
}

// The right child is attached first but under the higher id, so the overlap check at the end shows
// that the id decides and not the order of attaching.
TEST_F(WindowTest, APressOnAChildCapturesItAndAReleaseOverNothingEndsTheCapture) {
    ProbeWindow* top = TopLevel(0, 0, 1, 1);
    auto* left = new ProbeWindow(manager.get());
    auto* right = new ProbeWindow(manager.get());
    Place(left, 0, 0, 0.5f, 0.5f);
    Place(right, 0.5f, 0, 0.5f, 0.5f);
    top->AttachChild(2, right);
    top->AttachChild(1, left);
    top->borderStyle = GUIWindow::BORDER_NONE;
    // The border was switched off after the children were attached, so they have to be laid out
    // again to fill exact halves.
    top->OnParentMoved();
    EXPECT_TRUE(Press(0.75f, 0.25f));
    EXPECT_EQ(manager->captureWindow, right);
    EXPECT_EQ(right->events.size(), 1u);
    // A press over no child leaves the capture alone...
    GUIEvent press(GUIEvent::LBUTTONDOWN, 0.5f, 0.9f, 0);
    // Sent to the top window directly: through the manager, the capture would carry the event to
    // the right child instead.
    top->HandleEvent(press);
    EXPECT_EQ(manager->captureWindow, right);
    // ...a release over none ends it, unless modal.
    manager->modal = true;
    GUIEvent release(GUIEvent::LBUTTONUP, 0.5f, 0.9f, 0);
    top->HandleEvent(release);
    EXPECT_EQ(manager->captureWindow, right);
    manager->modal = false;
    top->HandleEvent(release);
    EXPECT_EQ(manager->captureWindow, nullptr);
    // Where children overlap, the lower id wins.
    left->width = 1.0f;
    // The left child now covers the right one's area as well, so the point at 0.75 lies in both.
    left->OnParentMoved();
    top->HandleEvent(press = GUIEvent(GUIEvent::LBUTTONDOWN, 0.75f, 0.25f, 0));
    EXPECT_EQ(manager->captureWindow, left);
}

// The parent turns the window pointer into the id it was attached under, 42, before reporting. A
// window that is not among its children has no such id, so its event is dropped and one report
// remains.
TEST_F(WindowTest, ChildrenReportUpwardByTheirIdAndStrangersAreIgnored) {
    ProbeWindow parent(manager.get());
    auto* child = new GUIWindow(manager.get());
    parent.AttachChild(42, child);
    parent.OnChildEvent(child, 5);
    GUIWindow stranger(manager.get());
    parent.OnChildEvent(&stranger, 5);
    ASSERT_EQ(parent.reports.size(), 1u);
    EXPECT_EQ(parent.reports[0], std::make_pair(42ul, 5));
}

// The arguments come as red, green, blue, alpha, but alpha goes into the top byte: 0x44 is passed
// last and ends up first.
TEST_F(WindowTest, ColoursArePackedAlphaRedGreenBlue) {
    GUIWindow w(manager.get());
    w.SetBackgroundColour(0x11, 0x22, 0x33, 0x44);
    w.SetForegroundColour(0xAA, 0xBB, 0xCC, 0xDD);
    EXPECT_EQ(w.backgroundColour, 0x44112233u);
    EXPECT_EQ(w.textColour, 0xDDAABBCCu);
}

// Follows the reference count. Creation gives 1 and the window's hold makes 2; the test's release
// brings it back to 1. Setting the same texture again must not drop that last reference before
// taking a new one, or the texture would be destroyed in between. AddRef then gives 2, and when
// the window is gone the test's release reaches 0.
TEST_F(WindowTest, SettingTheTextureAlreadyHeldKeepsItAlive) {
    IDirect3DTexture8* texture = MakeTexture(device, 2, 2, {1, 2, 3, 4});
    ASSERT_NE(texture, nullptr);
    {
        GUIWindow w(manager.get());
        w.SetTexture(texture);
        EXPECT_EQ(texture->Release(), 1u);  // now only the window holds it
        w.SetTexture(w.texture);
        EXPECT_EQ(w.texture, texture);
        EXPECT_EQ(texture->AddRef(), 2u);
    }
    EXPECT_EQ(texture->Release(), 0u);  // the window let go of its reference
}

class TextureFileTest : public GuiTest {
protected:
    // Texture names are relative to the data set, so the working directory moves there for the
    // test and is restored in TearDown.
    void SetUp() override {
        GuiTest::SetUp();
        home = std::filesystem::current_path();
        std::filesystem::current_path(TESS_DATA_SET_DIR);
    }
    void TearDown() override {
        std::filesystem::current_path(home);
        GuiTest::TearDown();
    }
    std::filesystem::path home;
};

TEST_F(TextureFileTest, TexturesLoadFromTheDataSetAndNamesLeavingTheGameFoldersAreRefused) {
    GUIWindow w(manager.get());
    ASSERT_TRUE(w.SetTexture("data\\artwork\\metal002.dds"));
    ASSERT_NE(w.texture, nullptr);
    D3DSURFACE_DESC desc{};
    w.texture->GetLevelDesc(0, &desc);
    EXPECT_GT(desc.Width, 0u);
    // One level means that no smaller mip levels were made from the image.
    EXPECT_EQ(w.texture->GetLevelCount(), 1u);

    const char* refused[] = {"..\\dataset\\data\\artwork\\metal002.dds", "/etc/passwd", "data\\..\\..\\x.dds",
                             "data\\artwork\\missing.dds"};
    // A failed load also drops the texture held before: the pointer is null after the first
    // refusal, although a load had just succeeded.
    for (const char* name : refused) {
        EXPECT_FALSE(w.SetTexture(name)) << name;
        EXPECT_EQ(w.texture, nullptr);
        EXPECT_TRUE(log.Has(std::string("GUIWindow::SetTexture(") + name + ") : could not create texture"));
    }
    // Without a manager there is no device to create the texture on, so this valid name fails with
    // a log line of its own.
    GUIWindow orphan(nullptr);
    EXPECT_FALSE(orphan.SetTexture("data\\artwork\\metal002.dds"));
    EXPECT_TRUE(log.Has("GUIWindow::SetTexture - no device"));
    // A name longer than the log's line is cut, not written past it.
    const std::string longName(5000, 'a');
    EXPECT_FALSE(w.SetTexture(longName.c_str()));
}

// Alignments 0 to 8 count columns from the left and rows from the bottom, so 2 is bottom right and
// 6 top left. Centring a text of 0.2 x 0.1 gives x = 0.1 + (0.4 - 0.2) / 2 = 0.2 and y = 0.2 +
// (0.2 - 0.1) / 2 = 0.25. A text 0.8 wide gets scaleX 0.4 / 0.8 = 0.5 and starts at the left edge,
// while scaleY stays 1.
TEST_F(WindowTest, TextIsSqueezedOnEachAxisOnItsOwnAndPlacedByItsAlignment) {
    struct Case {
        float w, h;
        int alignment;
        GUIWindow::TextFit fit;
    };
    // Inner rectangle (0.1, 0.2) size 0.4 x 0.2.
    const Case cases[] = {
        {0.2f, 0.1f, 0, {0.1f, 0.2f, 1, 1}},      // bottom left
        {0.2f, 0.1f, 4, {0.2f, 0.25f, 1, 1}},     // centred
        {0.2f, 0.1f, 6, {0.1f, 0.3f, 1, 1}},      // top left
        {0.2f, 0.1f, 8, {0.3f, 0.3f, 1, 1}},      // top right
        {0.8f, 0.1f, 4, {0.1f, 0.25f, 0.5f, 1}},  // too wide: as wide as the window, same height
        {0.2f, 0.4f, 2, {0.3f, 0.2f, 1, 0.5f}},   // too tall
        {0.2f, 0.1f, 9, {0.0f, 0.0f, 1, 1}},      // no such alignment: the origin
        {0.2f, 0.1f, -1, {0.0f, 0.0f, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        const GUIWindow::TextFit fit = GUIWindow::FitText(c.w, c.h, 0.1f, 0.2f, 0.4f, 0.2f, c.alignment);
        EXPECT_FLOAT_EQ(fit.x, c.fit.x);
        EXPECT_FLOAT_EQ(fit.y, c.fit.y);
        EXPECT_FLOAT_EQ(fit.scaleX, c.fit.scaleX);
        EXPECT_FLOAT_EQ(fit.scaleY, c.fit.scaleY);
    }
}

// A manager without drawing buffers is a quiet case: Render returns false and logs no failure. A
// window with no manager at all does log a line.
TEST_F(WindowTest, WithoutBuffersAWindowDrawsNothingAndSaysNothing) {
    GUIManager bare("Arial", 12, 1);
    bare.Initialise(d3d.get(), 0);
    // Declared after its manager, so it is destroyed before it.
    GUIWindow w(&bare);
    Place(&w, 0, 0, 1, 1);
    EXPECT_FALSE(w.Render());
    GUIWindow orphan(nullptr);
    EXPECT_FALSE(orphan.Render());
    EXPECT_TRUE(log.Has("GUIWindow::Render : No GUIManager object"));
    EXPECT_EQ(log.Count("FAILED"), 0u);
}

class WindowDrawTest : public GuiDrawTest {};

// A middle grey leaves room for shading both ways: the light sides come out as 0x9E, 30 above
// 0x80, and the dark ones as 0x62, 30 below.
constexpr DWORD kGrey = 0xFF808080;

TEST_F(WindowDrawTest, TheBodyFillsTheWindowWithoutABorderAndTheBevelShadesItsSides) {
    GUIWindow* plain = new GUIWindow(manager.get());
    Place(plain, 0.0f, 0.0f, 0.3f, 0.4f);
    plain->borderStyle = GUIWindow::BORDER_NONE;
    plain->backgroundColour = 0xFF2040A0;
    manager->Register(plain);
    GUIWindow* raised = new GUIWindow(manager.get());
    // The window spans 0.4 to 0.9 across and 0.1 to 0.9 up. With a border of 0.05, the probes at x
    // 0.42 and 0.88 and at y 0.88 and 0.12 fall inside the left, right, top and bottom bevels.
    Place(raised, 0.4f, 0.1f, 0.5f, 0.8f);
    raised->borderWidth = 0.05f;
    raised->backgroundColour = kGrey;
    manager->Register(raised);
    auto px = Frame();
    EXPECT_EQ(At(px, 0.01f, 0.01f), 0x2040A0u);
    EXPECT_EQ(At(px, 0.29f, 0.39f), 0x2040A0u);
    EXPECT_EQ(At(px, 0.32f, 0.2f), 0u);
    // Raised: light on top and left, dark on bottom and right.
    EXPECT_EQ(At(px, 0.65f, 0.5f), 0x808080u);
    EXPECT_EQ(At(px, 0.42f, 0.5f), 0x9E9E9Eu);
    EXPECT_EQ(At(px, 0.65f, 0.88f), 0x9E9E9Eu);
    EXPECT_EQ(At(px, 0.88f, 0.5f), 0x626262u);
    EXPECT_EQ(At(px, 0.65f, 0.12f), 0x626262u);
    // The style is changed on a window already registered, and the next frame shows it: light and
    // dark sides swap.
    raised->borderStyle = GUIWindow::BORDER_SUNKEN;
    px = Frame();
    EXPECT_EQ(At(px, 0.42f, 0.5f), 0x626262u);
    EXPECT_EQ(At(px, 0.65f, 0.88f), 0x626262u);
    EXPECT_EQ(At(px, 0.88f, 0.5f), 0x9E9E9Eu);
    EXPECT_EQ(At(px, 0.65f, 0.12f), 0x9E9E9Eu);
}

// The two windows share the strip from 0.4 to 0.6, and the probe at 0.5 shows which was drawn
// last. BringToTop changes that order without registering again.
TEST_F(WindowDrawTest, RegistrationOrderIsDrawingOrder) {
    GUIWindow* first = new GUIWindow(manager.get());
    GUIWindow* second = new GUIWindow(manager.get());
    for (GUIWindow* w : {first, second}) w->borderStyle = GUIWindow::BORDER_NONE;
    Place(first, 0.0f, 0.0f, 0.6f, 1.0f);
    Place(second, 0.4f, 0.0f, 0.6f, 1.0f);
    first->backgroundColour = 0xFFFF0000;
    second->backgroundColour = 0xFF0000FF;
    manager->Register(first);
    manager->Register(second);
    EXPECT_EQ(At(Frame(), 0.5f, 0.5f), 0x0000FFu);
    manager->BringToTop(first);
    EXPECT_EQ(At(Frame(), 0.5f, 0.5f), 0xFF0000u);
}

TEST_F(WindowDrawTest, HiddenAndTransparentWindowsLeaveTheSceneAsItWas) {
    GUIWindow* hidden = new GUIWindow(manager.get());
    Place(hidden, 0, 0, 0.5f, 1);
    hidden->visible = false;
    GUIWindow* clear = new GUIWindow(manager.get());
    Place(clear, 0.5f, 0, 0.5f, 1);
    clear->backgroundColour = 0x00FFFFFF;
    manager->Register(hidden);
    manager->Register(clear);
    // A clear colour other than black lets an untouched scene be told from a window drawn in
    // black.
    const auto px = Frame(0xFF112233);
    EXPECT_EQ(At(px, 0.25f, 0.5f), 0x112233u);
    EXPECT_EQ(At(px, 0.75f, 0.5f), 0x112233u);
}

TEST_F(WindowDrawTest, AStretchedTextureStandsUprightAndATiledOneRepeatsWithTheWindowsSize) {
    // Red, green over blue, white: red is the image's top-left corner.
    IDirect3DTexture8* texture = MakeTexture(device, 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    ASSERT_NE(texture, nullptr);
    GUIWindow* stretched = new GUIWindow(manager.get());
    Place(stretched, 0.0f, 0.0f, 0.5f, 1.0f);
    stretched->borderStyle = GUIWindow::BORDER_NONE;
    stretched->backgroundColour = 0xFFFFFFFF;
    stretched->textureMode = GUIWindow::TEXTURE_STRETCHED;
    stretched->SetTexture(texture);
    GUIWindow* tiled = new GUIWindow(manager.get());
    Place(tiled, 0.5f, 0.0f, 0.5f, 1.0f);
    tiled->borderStyle = GUIWindow::BORDER_NONE;
    tiled->backgroundColour = 0xFFFFFFFF;
    tiled->textureMode = GUIWindow::TEXTURE_TILED;
    tiled->textureScaleU = 4.0f;  // 0.5 wide: u runs 0 .. 2, the image twice across
    tiled->textureScaleV = 1.0f;  // 1 high: v runs 0 .. 1
    tiled->SetTexture(texture);
    // The windows hold references of their own, so the test gives up the one from MakeTexture and
    // the texture lives on with them.
    texture->Release();
    manager->Register(stretched);
    manager->Register(tiled);
    const auto px = Frame();
    // Texel centres: a quarter in from each side.
    const struct {
        float x, y;
        uint32_t colour;
    } probes[] = {{0.125f, 0.75f, 0xFF0000}, {0.375f, 0.75f, 0x00FF00}, {0.125f, 0.25f, 0x0000FF},
                  {0.375f, 0.25f, 0xFFFFFF},
                  // The tiled one shows the image twice across.
                  {0.5625f, 0.75f, 0xFF0000}, {0.8125f, 0.75f, 0xFF0000}, {0.6875f, 0.25f, 0xFFFFFF},
                  {0.9375f, 0.25f, 0xFFFFFF}};
    for (const auto& p : probes)
        EXPECT_TRUE(Near(At(px, p.x, p.y), p.colour)) << p.x << ", " << p.y << ": " << std::hex << At(px, p.x, p.y);
    // Mode 0 draws the plain colour even with a texture held.
    tiled->textureMode = GUIWindow::TEXTURE_NONE;
    tiled->backgroundColour = 0xFF405060;
    EXPECT_EQ(At(Frame(), 0.6f, 0.75f), 0x405060u);
}

}  // namespace
