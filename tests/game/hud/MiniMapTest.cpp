// The mini-map: water marked in the colour map's texels, the camera's
// outline cut at the window's edges, a mark per object in its player's
// colour that blinks after a hit, drawn in batches, and the camera moved by
// a press or a drag inside the window only.
#include "game/hud/MapWnd.h"

#include "engine/Camera.h"
#include "engine/Updateable.h"
#include "gui/GUIManager.h"
#include "platform/testing.h"
#include "tests/world/level_fixture.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace leveltest;

namespace {

// An uncompressed texture of 16 or 32 bits a texel in the given masks.
void WriteDds(const std::string& path, uint32_t size, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
              uint32_t value) {
    // The header is 31 words, the 124 bytes that words[0] states, and follows the four letters of
    // the magic. words[4] is the length of a row in bytes: 64 texels of 32 bits give 256. The
    // masks tell the reader where each channel lies, and words[19] has one more bit set when there
    // is an alpha mask.
    std::vector<uint32_t> words(31, 0);
    words[0] = 124;
    words[1] = 0x100F;
    words[2] = words[3] = size;
    words[4] = size * bits / 8;
    words[18] = 32;
    words[19] = a ? 0x41 : 0x40;
    words[21] = bits;
    words[22] = r;
    words[23] = g;
    words[24] = b;
    words[25] = a;
    words[26] = 0x1000;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write("DDS ", 4);
    file.write(reinterpret_cast<const char*>(words.data()), std::streamsize(words.size() * 4));
    // Writes the first bits / 8 bytes of value, which on a little-endian machine are its low ones,
    // so a 16-bit texel is passed in the low half.
    for (uint32_t i = 0; i < size * size; ++i) file.write(reinterpret_cast<const char*>(&value), bits / 8);
}

// Puts a map over a level of 32 tiles, dry in the west and wet in the east, with two players and a
// camera that has a target to move. Tests place objects with Own and then ask the map for its
// marks, outline or texels, or send it events.
class MiniMap : public LevelTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeLevel());
        terrain_test::MapShape shape;
        // Ground above 0 (under water) east of x = 16.
        shape.minZ = [](unsigned int, unsigned int) { return -1.0f; };
        // Heights count up from the minimum of -1, so a byte of 0 stays below 0. The first raised
        // corner is 17, and the slope up to it starts at x = 16.
        shape.height = [](unsigned int, unsigned int, unsigned int gx, unsigned int) { return uint8_t(gx >= 17 ? 6 : 0); };
        ASSERT_TRUE(level->LoadData());
        ASSERT_TRUE(LoadShape(shape));
        gui.Initialise(d3d.get(), 0);
        gui.OnLostDevice();
        map = new MapWnd(&gui, &camera, level.get());
        map->SetPos(0.0f, 0.0f);
        map->SetSize(1.0f, 1.0f);
        gui.Register(map);
        camera.target = &target;
        red = new RTSPlayer(1, level.get());
        blue = new RTSPlayer(2, level.get());
        // Neither colour is the 0xFFFF0000 of a blinking mark, so a test can tell a hit object
        // from one in its player's colour.
        red->colour = 0xFF0000AA;
        blue->colour = 0xFF00AA00;
        level->RegisterPlayer(red, false);
        level->RegisterPlayer(blue, false);
    }
    // The target is declared after the camera and is therefore destroyed before it. Clearing the
    // pointer first keeps the camera from holding a dead target.
    void TearDown() override {
        camera.target = nullptr;
        LevelTest::TearDown();
    }

    // Gives the object an area of one tile and an owner, then tells the owner, because the map
    // finds what to mark through each player's owned objects.
    RTSGameObject* Own(RTSPlayer* owner, unsigned short x, unsigned short y) {
        RTSGameObject* object = level->objectManager->CreateInstance(level->objectManager->GetType("Human Scout"));
        object->SetArea(x, uint16_t(x + 1), y, uint16_t(y + 1));
        object->SetPlayer(owner);
        owner->NotifyOwnGameObjectCreated(object);
        return object;
    }

    // The texel in column c of the texture's row.
    uint32_t Texel(int c, int row, int bytes) {
        D3DLOCKED_RECT locked;
        EXPECT_EQ(map->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Rows are stepped by the locked pitch, since a driver may pad a row beyond its texels.
        const BYTE* p = static_cast<const BYTE*>(locked.pBits) + size_t(row) * size_t(locked.Pitch) + size_t(c * bytes);
        // Starts at zero so that a texel of two bytes leaves the upper half clear and compares as
        // a plain number.
        uint32_t value = 0;
        std::memcpy(&value, p, size_t(bytes));
        map->texture->UnlockRect(0);
        return value;
    }

    GUIManager gui{"Arial", 12, 1};
    MapWnd* map = nullptr;  // registered: the manager deletes it
    Camera camera;
    Updateable target;
    RTSPlayer* red = nullptr;
    RTSPlayer* blue = nullptr;
};

}  // namespace

TEST_F(MiniMap, TexelsOverWaterAreMarkedBlueInEitherFormatOthersAreRefused) {
    // 64 texels for 32 tiles: column 40 shows x = 20 (wet), column 8 x = 4 (dry).
    WriteDds("wide.dds", 64, 32, 0xFF0000, 0xFF00, 0xFF, 0, 0x00202020);
    ASSERT_TRUE(map->SetTexture("wide.dds"));
    // Blue rises by half its range, 0x20 + 0x80 = 0xA0, while the dry texel keeps 0x20.
    EXPECT_EQ(Texel(40, 63 - 10, 4) & 0xFF, 0xA0u);
    EXPECT_EQ(Texel(8, 63 - 10, 4) & 0xFF, 0x20u);
    WriteDds("narrow.dds", 64, 16, 0xF800, 0x07E0, 0x001F, 0, 0x0841);
    ASSERT_TRUE(map->SetTexture("narrow.dds"));
    // The same half step in five bits: blue goes from 1 to 17, which turns 0x0841 into 0x0851 and
    // leaves red and green alone.
    EXPECT_EQ(Texel(40, 20, 2), 0x0851u);
    EXPECT_EQ(Texel(8, 20, 2), 0x0841u);
    WriteDds("alpha.dds", 64, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, 0xFF202020u);
    EXPECT_FALSE(map->SetTexture("alpha.dds")) << "a format with alpha is not marked";
    EXPECT_NE(map->texture, nullptr) << "but it is shown";
}

TEST_F(MiniMap, EveryObjectIsMarkedInItsPlayersColourAndBlinksAfterAHit) {
    RTSGameObject* scout = Own(red, 4, 8);
    RTSGameObject* other = Own(blue, 20, 24);
    red->owned_objects.insert(9999);  // a saved game may name an object that is not there
    std::vector<MapWnd::Mark> marks = map->ReadMarks(0);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].colour, red->colour);
    EXPECT_EQ(marks[1].colour, blue->colour);
    const float k = 1.0f / 32.0f;
    // The mark reaches a quarter of a tile past the object's area: left is 4 - 0.25 = 3.75 and top
    // is 9 + 0.25 = 9.25. The window's y grows with the map's y, so top is the larger end.
    EXPECT_NEAR(marks[0].rect.left, map->screenX + 3.75f * map->screenWidth * k, 1e-5f);
    EXPECT_NEAR(marks[0].rect.top, map->screenY + 9.25f * map->screenHeight * k, 1e-5f);
    struct Case {
        float sinceDamage;
        DWORD now;
        bool red;
    };
    // A mark blinks while the last hit is from 0 up to but not including 2 seconds old; -1 does
    // not count as a hit. The clock then picks the phase: 100 falls in the red part and 600 does
    // not, and 1024 + 511 is red again, which fits a period of 1024 with its first 512 red.
    for (const Case& c : {Case{1.5f, 100, true}, Case{1.5f, 600, false}, Case{-1.0f, 100, false},
                          Case{2.0f, 100, false}, Case{0.0f, 1024 + 511, true}}) {
        scout->time_since_damage = c.sinceDamage;
        EXPECT_EQ(map->ReadMarks(c.now)[0].colour, c.red ? 0xFFFF0000u : red->colour) << c.sinceDamage << " " << c.now;
    }
    (void)other;
}

TEST_F(MiniMap, SixtyObjectsAreDrawnInBatchesOfTwentyFive) {
    d3d->BeginScene(0);
    platform::testing::ResetDeviceCounters(d3d->GetDevice(0));
    ASSERT_TRUE(map->Render());
    // Draws made without any object are counted first, so the final check sees only what the marks
    // add: 25 + 25 + 10 objects make three more draws.
    const uint64_t empty = platform::testing::GetDeviceCounters(d3d->GetDevice(0)).drawIndexedPrimitive;
    for (int i = 0; i < 60; ++i) Own(i % 2 ? red : blue, uint16_t(i % 30), uint16_t(i / 30));
    platform::testing::ResetDeviceCounters(d3d->GetDevice(0));
    ASSERT_TRUE(map->Render());
    d3d->EndScene(0);
    EXPECT_EQ(platform::testing::GetDeviceCounters(d3d->GetDevice(0)).drawIndexedPrimitive, empty + 3);
}

TEST_F(MiniMap, TheOutlineEndsAtTheWindowsEdge) {
    camera.SetProjectionParameters(D3DX_PI / 4, 1.0f, 1.0f, 1000.0f);
    // The eye hangs 10 above the highest ground, and up is negative z. At 45 degrees it sees 10 *
    // tan(22.5°), about 4.14 tiles, to each side. Around x = 2 that is -2.14 to 6.14, cut to 0 on
    // the left; around y = 30 it is 25.86 to 34.14, cut to 32 at the top. The outline is given in
    // shares of the window.
    camera.eye = D3DXVECTOR3(2.0f, 30.0f, -10.0f - level->root->maxZ);
    MapWnd::Rect outline;
    ASSERT_TRUE(map->ReadOutline(&outline));
    const float half = std::tan(D3DX_PI / 8) * 10.0f / 32.0f;
    EXPECT_EQ(outline.left, 0.0f);
    EXPECT_NEAR(outline.right, 2.0f / 32.0f + half, 1e-4f);
    EXPECT_NEAR(outline.bottom, 30.0f / 32.0f - half, 1e-4f);
    EXPECT_EQ(outline.top, 1.0f);
}

TEST_F(MiniMap, APressOrADragInsideMovesTheCamerasTargetAndNothingElseDoes) {
    camera.eye = D3DXVECTOR3(10.0f, 10.0f, -30.0f);
    auto press = [&](GUIEvent::EVENT code, float x, float y) {
        GUIEvent event(code, x, y, 0);
        map->HandleEvent(event);
    };
    press(GUIEvent::LBUTTONDOWN, map->screenX + 0.5f * map->screenWidth, map->screenY + 0.25f * map->screenHeight);
    // The target ends at the pressed map point less the eye's 10: half of 32 tiles gives 16 - 10 =
    // 6, and a quarter gives 8 - 10 = -2. It is put back to the origin before each further press.
    EXPECT_NEAR(target.Pos().x, 16.0f - 10.0f, 1e-4f);
    EXPECT_NEAR(target.Pos().y, 8.0f - 10.0f, 1e-4f);
    target.SetPos(0.0f, 0.0f, 0.0f);
    // The edges count as inside; a point just past them does not.
    press(GUIEvent::MOUSEMOVE, map->screenX + map->screenWidth, map->screenY);
    EXPECT_NEAR(target.Pos().x, 32.0f - 10.0f, 1e-4f);
    target.SetPos(0.0f, 0.0f, 0.0f);
    // None of these three may move the target: a press past the right edge, a release inside, and
    // the other button inside.
    press(GUIEvent::LBUTTONDOWN, map->screenX + map->screenWidth + 0.001f, map->screenY + 0.5f);
    press(GUIEvent::LBUTTONUP, map->screenX + 0.5f, map->screenY + 0.5f);
    press(GUIEvent::RBUTTONDOWN, map->screenX + 0.5f, map->screenY + 0.5f);
    EXPECT_EQ(target.Pos().x, 0.0f);
    // A camera without a target, or a level without a map, ignores it.
    camera.target = nullptr;
    press(GUIEvent::LBUTTONDOWN, map->screenX + 0.5f, map->screenY + 0.5f);
    camera.target = &target;
    // With no tiles there is nothing to scale by, so presses, marks and the outline must each give
    // up before they use the size.
    level->mapSize = 0;
    press(GUIEvent::LBUTTONDOWN, map->screenX + 0.5f, map->screenY + 0.5f);
    EXPECT_EQ(target.Pos().x, 0.0f);
    EXPECT_TRUE(map->ReadMarks(0).empty());
    MapWnd::Rect outline;
    EXPECT_FALSE(map->ReadOutline(&outline));
    // Put back so that teardown meets the level at the size it was loaded with.
    level->mapSize = 32;
}
