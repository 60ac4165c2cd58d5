// Reading WAV files into the sound manager: the canonical header, and every
// kind of damage refused with its log line and no record left.
#include "audio/DirectSoundManager.h"
#include "tests/audio/audio_fixture.h"

namespace {

using audiotest::AudioTest;
using audiotest::Ramp;
using audiotest::Wav;

// Gives each test a fresh manager, so no sound name is carried over from one test to the next.
class WaveFileTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        manager = std::make_unique<DirectSoundManager>(window, 22050, 2, 8, true);
    }
    void TearDown() override {
        // The manager must end while the fixture's window and log are still there, so it can't be
        // left to the member's own destructor.
        manager.reset();
        AudioTest::TearDown();
    }
    std::unique_ptr<DirectSoundManager> manager;
};

// The format differs from the manager's 22050 Hz and 8 bits on purpose: a sound keeps what its
// file says and isn't converted on loading. The 300 bytes are 75 frames of 2 channels with 2 bytes
// each.
TEST_F(WaveFileTest, CanonicalFileIsReadWithItsFormatAndSamples) {
    const std::vector<uint8_t> samples = Ramp(300);
    folder.Write("tone.wav", Wav(2, 11025, 16, samples));
    EXPECT_EQ(manager->LoadWaveFileToMemory("tone.wav", "tone"), 1);
    const DirectSoundManager::SoundRawData* sound = manager->FindSound("tone");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->channels, 2);
    EXPECT_EQ(sound->samplesPerSecond, 11025u);
    EXPECT_EQ(sound->bitsPerSample, 16);
    EXPECT_EQ(sound->dataSize, 300u);
    EXPECT_EQ(sound->data, samples);
}

TEST_F(WaveFileTest, GeneratedEffectsLoadThroughGamePaths) {
    // The path also serves as the sound's name, backslashes and capitals included.
    for (const char* name : {"data\\sounds\\beep.wav", "data\\SOUNDS\\Chime.wav", "data\\sounds\\thud.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(manager->LoadWaveFileToMemory(name, name), 1);
        EXPECT_NE(manager->FindSound(name), nullptr);
    }
    EXPECT_EQ(manager->FindSound("data\\SOUNDS\\Chime.wav")->channels, 2);
}

TEST_F(WaveFileTest, DamagedFilesAreRefusedWithTheirLineAndLeaveNoRecord) {
    const std::vector<uint8_t> good = Wav(1, 22050, 8, Ramp(100));
    // Copies the good file and writes the text over it at the offset, stopping at the NUL. "\x12"
    // therefore changes just the low byte of the fmt size, from 16 to 18.
    auto with = [&](size_t at, const char* text) {
        std::vector<uint8_t> b = good;
        for (size_t i = 0; text[i]; ++i) b[at + i] = uint8_t(text[i]);
        return b;
    };
    // Rewrites the data size at offset 40, lowest byte first, and leaves the samples alone. A size
    // of 101 then claims one byte more than the 100 there are.
    auto sizeClaim = [&](uint32_t size) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i) b[40 + i] = uint8_t(size >> (8 * i));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    // The table keeps bare pointers into these three strings, so they must outlive it.
    const std::string header = "DirectSoundManager::LoadWaveFileToMemory : couldn't read header";
    const std::string format = "DirectSoundManager::LoadWaveFileToMemory : invalid file format";
    const std::string data = "DirectSoundManager::LoadWaveFileToMemory : couldn't read data";
    // The header is 44 bytes long, so 43 is the longest file that still fails as a header. The
    // offsets are those of the canonical layout: 0 RIFF, 8 WAVE, 12 fmt, 16 its size, 20 the
    // format tag, 36 data.
    const std::vector<Case> cases = {
        {"43 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 43), header.c_str()},
        {"empty", {}, header.c_str()},
        {"no RIFF", with(0, "RIFX"), format.c_str()},
        {"no WAVE", with(8, "WAVF"), format.c_str()},
        {"no fmt", with(12, "fmx "), format.c_str()},
        // A layout other than the canonical one would have other bytes taken for samples.
        {"fmt chunk of 18 bytes", with(16, "\x12"), format.c_str()},
        {"not PCM", with(20, "\x03"), format.c_str()},
        {"a LIST chunk before the data", with(36, "LIST"), format.c_str()},
        {"data one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), data.c_str()},
        {"a claim of 4 GiB in a small file", sizeClaim(0xFFFFFFFFu), data.c_str()},
        {"a claim just past the file", sizeClaim(101), data.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("damaged.wav", c.bytes);
        // One name serves all the rows. That works only because a refused file leaves no record; a
        // taken name would return 1 without a look at the damage.
        EXPECT_EQ(manager->LoadWaveFileToMemory("damaged.wav", "damaged"), E_FAIL);
        EXPECT_EQ(manager->FindSound("damaged"), nullptr);
        EXPECT_EQ(log.Lines().back(), c.line);
    }
}

TEST_F(WaveFileTest, MissingNamesAndFilesAreRefused) {
    const std::string missing = "DirectSoundManager::LoadWaveFileToMemory : missing filename or name";
    // A null file name and an empty sound name are caught by the same check, before any file is
    // opened.
    EXPECT_EQ(manager->LoadWaveFileToMemory(nullptr, "x"), E_FAIL);
    EXPECT_EQ(log.Lines().back(), missing);
    EXPECT_EQ(manager->LoadWaveFileToMemory("x.wav", ""), E_FAIL);
    EXPECT_EQ(log.Lines().back(), missing);
    const std::string cannot = "DirectSoundManager::LoadWaveFileToMemory : can't open file";
    // A path that leads out of the folder and an absolute one are answered just like a missing
    // file.
    for (const char* name : {"absent.wav", "..\\outside.wav", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(manager->LoadWaveFileToMemory(name, "x"), E_FAIL);
        EXPECT_EQ(log.Lines().back(), cannot);
    }
    EXPECT_EQ(manager->FindSound("x"), nullptr);
}

TEST_F(WaveFileTest, ASecondFileUnderATakenNameKeepsTheFirstSound) {
    folder.Write("one.wav", Wav(1, 22050, 8, Ramp(10)));
    folder.Write("two.wav", Wav(2, 44100, 16, Ramp(40)));
    EXPECT_EQ(manager->LoadWaveFileToMemory("one.wav", "shot"), 1);
    // Returns 1 although nothing from the second file is kept, so success means that the name has
    // a sound, not that this file was read. The size stays 10 and not 40.
    EXPECT_EQ(manager->LoadWaveFileToMemory("two.wav", "shot"), 1);
    EXPECT_EQ(manager->FindSound("shot")->dataSize, 10u);
    EXPECT_EQ(manager->FindSound("shot")->channels, 1);
}

}  // namespace
