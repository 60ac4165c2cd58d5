/*
 * Draws the intro and loading screens into a 320 x 256 back buffer and compares the pixels with
 * positions and colours worked out by hand or from the splash's own texels. A test makes a state,
 * which becomes the shell's current one, sets its time directly instead of running updates, and
 * calls Draw. At and Mean then read the copy that the latest Draw left in the fixture, so a new
 * time shows only after another Draw.
 */
#include "game/GameShell.h"
#include "game/GameStateIntroScreen.h"
#include "game/GameStateLoadingScreen.h"
#include "tests/game/ShellTestSupport.h"

#include "engine/D3DClass.h"
#include "platform/d3dx8.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using Colour = std::array<double, 3>;

// The alpha byte is dropped: 0x96fa00 gives 150, 250, 0.
Colour Rgb(uint32_t argb) { return {double(argb >> 16 & 255), double(argb >> 8 & 255), double(argb & 255)}; }

// Real frames drawn by the shell's frame routine and read back.
class ScreenRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Ready());
        // The session is a global that outlives a test, so each test starts from a fresh one.
        GameState::TheGameSession = GameSession();
    }

    template <typename State>
    State* Make() {
        auto* state = new State(keys, d3d, PRS, nullptr, nullptr);
        // The load steps come before the state is made current, so the first frame finds it loaded
        // and begun.
        TakeThroughLoadSteps(state);
        CurrentState = state;
        return state;
    }

    void Draw() {
        RenderFrame();
        UINT w = 0, h = 0;
        ASSERT_TRUE(platform::testing::ReadBackBuffer(d3d->GetDevice(0), &pixels, &w, &h));
        ASSERT_EQ(w, ShellDisplay::kWidth);
        ASSERT_EQ(h, ShellDisplay::kHeight);
    }
    // Masking off the top byte lets tests compare plain red, green and blue, whatever alpha the
    // buffer holds.
    uint32_t At(int x, int y) const { return pixels[size_t(y) * ShellDisplay::kWidth + x] & 0xffffff; }

    // Mean colour of the drawn pixels whose centres lie in [x0, x1) x [y0, y1).
    Colour Mean(double x0, double y0, double x1, double y1) const {
        Colour sum{};
        int n = 0;
        for (int y = 0; y < int(ShellDisplay::kHeight); ++y)
            for (int x = 0; x < int(ShellDisplay::kWidth); ++x)
                if (x + 0.5 >= x0 && x + 0.5 < x1 && y + 0.5 >= y0 && y + 0.5 < y1) {
                    Colour c = Rgb(pixels[size_t(y) * ShellDisplay::kWidth + x]);
                    for (int i = 0; i < 3; ++i) sum[i] += c[i];
                    ++n;
                }
        // An area that holds no pixel centre gives black instead of a division by zero.
        for (double& s : sum) s /= n ? n : 1;
        return sum;
    }

    ScopedGameFolder folder;  // first: the batcher loads its textures from here
    // Members are destroyed in reverse order, so the display is torn down while the game folder is
    // still the working directory.
    ShellDisplay display;
    std::vector<uint32_t> pixels;
};

// The splash's texels as 32-bit ARGB, top row first.
bool LoadSplash(std::vector<uint32_t>* texels, UINT* width, UINT* height) {
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(D3DXCreateTextureFromFileEx(d3d->GetDevice(0), "data\\artwork\\splash1.dds", D3DX_DEFAULT,
                                           D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                           D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture)))
        return false;
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    // The checks run left to right and stop at the first failure, so the description is read only
    // once it is filled and the texture is locked only in the expected format.
    bool ok = SUCCEEDED(texture->GetLevelDesc(0, &desc)) && desc.Format == D3DFMT_A8R8G8B8 &&
              SUCCEEDED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    if (ok) {
        *width = desc.Width;
        *height = desc.Height;
        texels->resize(size_t(desc.Width) * desc.Height);
        // Rows are copied one at a time because the locked pitch may be larger than the width
        // times 4 bytes.
        for (UINT y = 0; y < desc.Height; ++y)
            memcpy(&(*texels)[size_t(y) * desc.Width], static_cast<const char*>(locked.pBits) + y * locked.Pitch,
                   desc.Width * 4);
        texture->UnlockRect(0);
    }
    texture->Release();
    return ok;
}

TEST_F(ScreenRenderTest, IntroAtOneSecondShowsTheSplashInItsRectangleOnBlack) {
    std::vector<uint32_t> texels;
    UINT tw = 0, th = 0;
    ASSERT_TRUE(LoadSplash(&texels, &tw, &th));

    GameState* intro = Make<GameStateIntroScreen>();
    intro->time = 1.0f;
    Draw();

    const double W = ShellDisplay::kWidth, H = ShellDisplay::kHeight;
    // On 320 x 256 this is x 96 to 224 and y 102.4 to 153.6.
    const double x0 = 0.3 * W, x1 = 0.7 * W, y0 = 0.4 * H, y1 = 0.6 * H;
    // Black everywhere outside the rectangle (a pixel's margin for the edges).
    for (int y = 0; y < int(H); ++y)
        for (int x = 0; x < int(W); ++x) {
            // With the margin, columns 95 to 224 and rows 102 to 153 are left out of the black
            // check.
            bool nearRect = x + 1 >= x0 && x <= x1 && y + 1 >= y0 && y <= y1;
            if (!nearRect) {
                ASSERT_EQ(At(x, y), 0u) << "at " << x << "," << y;
            }
        }
    // Inside, each part of the rectangle shows the matching part of the
    // picture (blended by its own alpha over the black).
    const int cols = 4, rows = 2;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            SCOPED_TRACE("cell " + std::to_string(c) + "," + std::to_string(r));
            // Each cell is drawn in by a pixel per side to keep its neighbours out of the mean:
            // the first runs from x 97 to 127 and y 103.4 to 127.
            double ax = x0 + (x1 - x0) * c / cols + 1, bx = x0 + (x1 - x0) * (c + 1) / cols - 1;
            double ay = y0 + (y1 - y0) * r / rows + 1, by = y0 + (y1 - y0) * (r + 1) / rows - 1;
            Colour drawn = Mean(ax, ay, bx, by);
            Colour expected{};
            int n = 0;
            // The cell's bounds become fractions of the rectangle and then texel indices, so both
            // means cover the same part of the picture.
            UINT tx0 = UINT((ax - x0) / (x1 - x0) * tw), tx1 = UINT((bx - x0) / (x1 - x0) * tw);
            UINT ty0 = UINT((ay - y0) / (y1 - y0) * th), ty1 = UINT((by - y0) / (y1 - y0) * th);
            for (UINT ty = ty0; ty < ty1; ++ty)
                for (UINT tx = tx0; tx < tx1; ++tx) {
                    uint32_t texel = texels[size_t(ty) * tw + tx];
                    Colour t = Rgb(texel);
                    // Over black, blending leaves the colour times its alpha: a channel of 200 at
                    // alpha 128 comes to about 100.
                    for (int i = 0; i < 3; ++i) expected[i] += t[i] * (texel >> 24) / 255.0;
                    ++n;
                }
            ASSERT_GT(n, 0);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(drawn[i], expected[i] / n, 12.0) << "channel " << i;
        }
}

TEST_F(ScreenRenderTest, IntroFadesFromBlackAndBackAgain) {
    GameState* intro = Make<GameStateIntroScreen>();
    const double W = ShellDisplay::kWidth, H = ShellDisplay::kHeight;
    auto inside = [&] { return Mean(0.3 * W + 1, 0.4 * H + 1, 0.7 * W - 1, 0.6 * H - 1); };
    intro->time = 1.0f;
    Draw();
    Colour full = inside();
    // With a black splash the scaled comparisons below would hold whatever the fade did.
    ASSERT_GT(full[0] + full[1] + full[2], 30.0) << "the splash is not black";

    struct Case {
        float time;
        double level;  // the splash's share of the picture: a / 255
    };
    // The level rises over the first second and falls over the next. At 0.5 it is 127.5 of 255,
    // rounded to 128, and at 1.9 a tenth is left, 25.5 rounded to 26.
    const Case cases[] = {{0.0f, 0.0}, {0.5f, 128 / 255.0}, {1.5f, 128 / 255.0}, {1.9f, 26 / 255.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("time " + std::to_string(c.time));
        intro->time = c.time;
        Draw();
        Colour now = inside();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(now[i], full[i] * c.level, 2.5) << "channel " << i;
    }
}

TEST_F(ScreenRenderTest, LoadingScreenAtHalfASecondShowsTheBlockAtItsSeventhPlace) {
    GameState* screen = Make<GameStateLoadingScreen>();
    screen->time = 0.5f;
    Draw();
    // 320 x 256: characters 19 x 15, the bar from x 112.5 to 207.5, y 143 to 146.75;
    // at step 6 the block spans x 141 to 145.75.
    EXPECT_EQ(At(143, 145), 0x96fa00u) << "red 150, green 250, blue 0";
    // A place is 4.75 wide, so the first one covers x 112.5 to 117.25 and the seventh starts 6 *
    // 4.75 further on, at 141.
    EXPECT_EQ(At(115, 145), 0u) << "no block at the first place";
    EXPECT_EQ(At(190, 145), 0u) << "nor further right";

    bool frame = false;
    // Column 180 is clear of the block, and scanning a few rows finds the frame's line without
    // fixing the exact row it is drawn on.
    for (int y = 141; y <= 148; ++y) frame = frame || At(180, y) == 0x000090u;
    EXPECT_TRUE(frame) << "the bar's frame in dark blue";

    // "Loading..." in 0xc0c000, centred above the bar: x 65 to 255, y 120.5 to 135.5.
    int text = 0;
    for (int y = 121; y < 135; ++y)
        for (int x = 66; x < 254; ++x) {
            Colour c = Rgb(At(x, y));
            // Smoothed glyph edges are darker than the full colour, so a text pixel is one with
            // red and green nearly equal, red above 96 and hardly any blue.
            if (c[0] > 96 && std::abs(c[0] - c[1]) < 8 && c[2] < 16) ++text;
            EXPECT_LE(c[0], 0xc0 + 1);
        }
    EXPECT_GT(text, 50);
    for (int x = 0; x < int(ShellDisplay::kWidth); ++x) EXPECT_EQ(At(x, 60), 0u) << "at " << x;
}

TEST_F(ScreenRenderTest, LoadingScreenBlockMovesWithTime) {
    GameState* screen = Make<GameStateLoadingScreen>();
    // Step 6 at half a second means 12 steps a second, so 1/24 is the middle of step 0 and
    // rounding cannot tip it into the next.
    screen->time = 1.0f / 24;  // step 0: at the left, green
    Draw();
    EXPECT_EQ(At(114, 145), 0x00fa00u);
    EXPECT_EQ(At(143, 145), 0u);
}

}  // namespace
