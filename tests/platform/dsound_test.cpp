// DirectSound over the shared audio output: the device's checks, locks that
// hand back two regions, the primary buffer's rules, and the mix read back.
#include "platform/dsound.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>
#include <cstring>

namespace {

// An arbitrary non-null handle with no window behind it, enough for the cooperative level calls
// here.
HWND FakeWindow() { return reinterpret_cast<HWND>(uintptr_t(0x10)); }

// Derives the block and byte rates from the other fields: 2 channels of 8 bits at 22050 give 2
// bytes a block and 44100 bytes a second. Nothing is validated, so tests can build formats that
// the device must refuse, such as 12 bits or 3 channels.
WAVEFORMATEX Pcm(int channels, int rate, int bits) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = WORD(channels);
    f.nSamplesPerSec = DWORD(rate);
    f.wBitsPerSample = WORD(bits);
    f.nBlockAlign = WORD(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
    return f;
}

class DirectSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // silent unless the caller chose a driver
        platform::testing::ClearAudioFailures();
        // With manual output the tests draw the mix themselves through MixSound, so the frames
        // they compare don't depend on timing. TearDown switches it back because the setting
        // outlives the fixture.
        platform::testing::SetSoundOutputManual(true);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
        // The priority level is what lets the primary buffer's SetFormat succeed; the same call
        // fails once a test drops to DSSCL_NORMAL.
        ASSERT_EQ(device->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override {
        if (device) device->Release();
        platform::testing::SetSoundOutputManual(false);
    }
    // The format is taken by value, so the pointer stored in the description stays valid for the
    // whole call. The result is returned unchecked, since many callers expect a failure.
    HRESULT Make(DWORD flags, WAVEFORMATEX format, DWORD bytes, IDirectSoundBuffer** out,
                 GUID algorithm = GUID_NULL) {
        DSBUFFERDESC d{};
        d.dwSize = sizeof(d);
        d.dwFlags = flags;
        d.dwBufferBytes = bytes;
        d.lpwfxFormat = &format;
        d.guid3DAlgorithm = algorithm;
        return device->CreateSoundBuffer(&d, out, nullptr);
    }
    // A buffer of 16-bit mono samples at the mixer's rate.
    IDirectSoundBuffer* Samples(const std::vector<int16_t>& samples, DWORD flags) {
        IDirectSoundBuffer* b = nullptr;
        // SUCCEEDED rather than a comparison with DS_OK, because creation can also return other
        // success codes.
        EXPECT_TRUE(SUCCEEDED(Make(flags, Pcm(1, 44100, 16), DWORD(samples.size() * 2), &b)));
        if (!b) return nullptr;
        void* p;
        DWORD n;
        // With DSBLOCK_ENTIREBUFFER the offset and size are ignored. The lock starts at 0 and
        // can't wrap, so no second region is asked for.
        b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
        memcpy(p, samples.data(), n);
        b->Unlock(p, n, nullptr, 0);
        return b;
    }
    IDirectSound8* device = nullptr;
};

TEST_F(DirectSoundTest, ALockPastTheEndHandsBackTheStartAsASecondRegion) {
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(Make(DSBCAPS_CTRLVOLUME, Pcm(1, 22050, 8), 100, &b), DS_OK);
    void *p1, *p2;
    DWORD n1, n2;
    // 70 + 50 runs 20 bytes past the end of 100, so the first region holds bytes 70 to 99 and the
    // second bytes 0 to 19.
    ASSERT_EQ(b->Lock(70, 50, &p1, &n1, &p2, &n2, 0), DS_OK);
    ASSERT_EQ(n1, 30u);
    ASSERT_EQ(n2, 20u);
    memset(p1, 1, n1);
    memset(p2, 2, n2);
    b->Unlock(p1, n1, p2, n2);
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(n1, 100u);
    EXPECT_EQ(p2, nullptr);
    const uint8_t* bytes = static_cast<uint8_t*>(p1);
    // Bytes 0 to 19 came from the second region and 70 to 99 from the first; 20 to 69 were never
    // written and keep the buffer's initial silence.
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[19], 2);
    EXPECT_EQ(bytes[20], 0x80) << "silence of 8-bit samples";
    EXPECT_EQ(bytes[70], 1);
    EXPECT_EQ(bytes[99], 1);
    b->Unlock(p1, n1, p2, n2);
    // Valid offsets run from 0 to 99, so an offset equal to the size is refused, as is a length
    // one byte greater than the buffer. Only the range may wrap, not its start.
    EXPECT_EQ(b->Lock(100, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 101, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    b->Release();
}

TEST_F(DirectSoundTest, BuffersAreCheckedAsTheOriginalChecksThem) {
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(Make(DSBCAPS_CTRL3D, Pcm(2, 22050, 16), 64, &b), DSERR_INVALIDPARAM) << "3D needs mono";
    EXPECT_EQ(Make(DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN, Pcm(1, 22050, 16), 64, &b), DSERR_INVALIDPARAM);
    // Two bytes are one whole 16-bit mono block, so it is the size and not the alignment that is
    // refused.
    EXPECT_EQ(Make(0, Pcm(1, 22050, 16), 2, &b), DSERR_INVALIDPARAM) << "smaller than the least buffer";
    EXPECT_EQ(Make(0, Pcm(1, 22050, 12), 64, &b), DSERR_BADFORMAT);
    EXPECT_EQ(Make(0, Pcm(3, 22050, 8), 64, &b), DSERR_BADFORMAT);
    EXPECT_EQ(Make(0, Pcm(1, 50, 8), 64, &b), DSERR_BADFORMAT);
    EXPECT_EQ(Make(0, Pcm(1, 22050, 8), 64, &b, DS3DALG_HRTF_FULL), DSERR_INVALIDPARAM) << "an algorithm without 3D";
    EXPECT_EQ(b, nullptr);
    // DS_NO_VIRTUALIZATION is a success code other than DS_OK: the buffer exists and must be
    // released. Code that compares with DS_OK would take this for a failure.
    ASSERT_EQ(Make(DSBCAPS_CTRL3D, Pcm(1, 22050, 16), 64, &b, DS3DALG_HRTF_FULL), DS_NO_VIRTUALIZATION);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(SUCCEEDED(DS_NO_VIRTUALIZATION));
    LONG pan;
    EXPECT_EQ(b->GetPan(&pan), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->SetVolume(0), DSERR_CONTROLUNAVAIL) << "made without a volume control";
    b->Release();
}

TEST_F(DirectSoundTest, ThePrimaryBufferKeepsTheFormatAndLoopsButCannotBeLocked) {
    DSBUFFERDESC d{};
    d.dwSize = sizeof(d);
    // A primary buffer is described without size or format, so both stay zero; its format is set
    // afterwards through SetFormat.
    d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
    WAVEFORMATEX f = Pcm(2, 22050, 8);
    EXPECT_EQ(primary->SetFormat(&f), DS_OK);
    WAVEFORMATEX read{};
    primary->GetFormat(&read, sizeof(read), nullptr);
    EXPECT_EQ(read.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDPARAM) << "only looping";
    EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD status = 0;
    primary->GetStatus(&status);
    EXPECT_EQ(status, DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
    void *p1, *p2;
    DWORD n1, n2;
    // DSSCL_PRIORITY allows the format change above but not direct writes, which need the
    // write-primary level.
    EXPECT_EQ(primary->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DSERR_PRIOLEVELNEEDED);
    IDirectSoundBuffer8* eight = nullptr;
    EXPECT_EQ(primary->QueryInterface(IID_IDirectSoundBuffer8, (void**)&eight), E_NOINTERFACE);
    IDirectSound3DListener* listener = nullptr;
    EXPECT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, (void**)&listener), E_NOINTERFACE)
        << "made without 3D";
    // The level is checked at each call and not fixed when the buffer is made: the SetFormat that
    // succeeded above now fails on the same buffer.
    device->SetCooperativeLevel(FakeWindow(), DSSCL_NORMAL);
    EXPECT_EQ(primary->SetFormat(&f), DSERR_PRIOLEVELNEEDED);
    primary->Release();
}

TEST_F(DirectSoundTest, TheMixFollowsFrequencyPanLoopingAndDistance) {
    // Samples are scaled by 32768, so these three become 0.25, 0.5 and -0.25 in the mix.
    IDirectSoundBuffer* b = Samples({8192, 16384, -8192}, DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME);
    ASSERT_NE(b, nullptr);
    b->SetFrequency(22050);  // half the mixer's rate: each sample twice
    b->SetPan(10000);        // right only
    b->Play(0, 0, DSBPLAY_LOOPING);
    std::vector<float> mix = platform::testing::MixSound(8);
    // Three samples, each heard twice, fill six frames; the last two frames are the loop starting
    // again at the first sample.
    const float expected[] = {0.25f, 0.25f, 0.5f, 0.5f, -0.25f, -0.25f, 0.25f, 0.25f};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Frames are interleaved left and right, so frame i sits at 2 * i and 2 * i + 1.
        EXPECT_NEAR(mix[2 * i], 0.0f, 1e-4);
        EXPECT_NEAR(mix[2 * i + 1], expected[i], 1e-4);
    }
    b->Stop();
    EXPECT_EQ(platform::testing::MixSound(4), std::vector<float>(8, 0.0f));
    b->Release();

    // A 3D buffer two units from the listener, past its minimum distance of one.
    IDirectSoundBuffer* positioned = Samples(std::vector<int16_t>(64, 16384), DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE);
    IDirectSound3DBuffer* in3D = nullptr;
    ASSERT_EQ(positioned->QueryInterface(IID_IDirectSound3DBuffer, (void**)&in3D), S_OK);
    positioned->Play(0, 0, DSBPLAY_LOOPING);
    in3D->SetPosition(0, 0, 2, DS3D_DEFERRED);
    EXPECT_NEAR(platform::testing::MixSound(1)[0], 0.5f, 1e-4) << "deferred: still at the listener";
    DSBUFFERDESC d{};
    d.dwSize = sizeof(d);
    // The listener is reached through a primary buffer made with 3D control, and committing
    // through it applies the deferred position.
    d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
    IDirectSound3DListener* listener = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, (void**)&listener), S_OK);
    listener->CommitDeferredSettings();
    // The level falls as minimum distance over distance: 1 / 2 of the 0.5 sample gives 0.25.
    EXPECT_NEAR(platform::testing::MixSound(1)[0], 0.25f, 1e-4);
    // The buffer at distance 2 is now beyond 1.5. DSBCAPS_MUTE3DATMAXDISTANCE makes it silent
    // there, where the level would otherwise just stop falling.
    in3D->SetMaxDistance(1.5f, DS3D_IMMEDIATE);
    EXPECT_EQ(platform::testing::MixSound(1)[0], 0.0f) << "muted past its maximum distance";
    listener->Release();
    primary->Release();
    in3D->Release();
    positioned->Release();
}

// Stands outside the fixture, whose SetUp requires that creating the device succeeds.
TEST(DirectSoundCreateTest, WithoutAnAudioOutputThereIsNoDevice) {
    platform::testing::FailAudioCall("AudioOutput", E_FAIL);
    IDirectSound8* device = reinterpret_cast<IDirectSound8*>(1);
    EXPECT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
    platform::testing::ClearAudioFailures();
}

}  // namespace
