/*
 * Writes small byte files and checks what ReadScreenModeFile makes of them: a 32-bit mode index
 * with its lowest byte first, then one byte each for windowed and anti-aliasing. The fixture
 * removes its file before and after each test, so the missing-file test really starts without one,
 * while the table test rewrites the same file for each row.
 */
#include "game/ScreenMode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

class ScreenModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A relative name, as the game reads it, unique per test process.
        path = "ScreenMode-" + std::to_string(::getpid()) + ".ini";
        std::filesystem::remove(path);
    }
    void TearDown() override { std::filesystem::remove(path); }

    void Write(const std::vector<unsigned char>& bytes) {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // With no bytes the file is still created, at length zero, so the first row of the table
        // differs from the missing-file test.
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    std::string path;
};

TEST_F(ScreenModeTest, MissingFileChoosesNothing) {
    ScreenModeSettings s = ReadScreenModeFile(path.c_str());
    EXPECT_EQ(s.modeIndex, 0u);
    EXPECT_FALSE(s.windowed);
    EXPECT_FALSE(s.antiAliasing);
}

TEST_F(ScreenModeTest, FileContentsGiveIndexAndFlags) {
    struct Case {
        std::vector<unsigned char> bytes;
        uint32_t index;
        bool windowed;
        bool antiAliasing;
    };
    // Bytes 07 01 00 00 give 0x07 + 0x01 * 256 = 0x107. A flag is set by a nonzero byte, not just
    // by 1, as the row with 0x02 and 0xff shows.
    const Case cases[] = {
        {{}, 0, false, false},
        // Too short for the whole index: no mode, never a partial value.
        {{0x07}, 0, false, false},
        {{0x07, 0x01}, 0, false, false},
        {{0x07, 0x01, 0x02}, 0, false, false},
        {{0x07, 0x01, 0x00, 0x00}, 0x107, false, false},
        {{0x05, 0x00, 0x00, 0x00, 0x01}, 5, true, false},
        {{0x05, 0x00, 0x00, 0x00, 0x00, 0x01}, 5, false, true},
        {{0x78, 0x56, 0x34, 0x12, 0x02, 0xff}, 0x12345678, true, true},
        // Bytes after the six are not part of the file's fields.
        {{0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01}, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("file of " + std::to_string(c.bytes.size()) + " bytes");
        Write(c.bytes);
        ScreenModeSettings s = ReadScreenModeFile(path.c_str());
        EXPECT_EQ(s.modeIndex, c.index);
        EXPECT_EQ(s.windowed, c.windowed);
        EXPECT_EQ(s.antiAliasing, c.antiAliasing);
    }
}

}  // namespace
