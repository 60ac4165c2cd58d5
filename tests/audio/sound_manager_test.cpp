// The sound device and the buffers the manager hands out: the counted
// device, each start-up failure, buffers by name filled through the lock's
// two regions, and a manager without a device that fails every request.
#include "audio/DirectSoundManager.h"
#include "tests/audio/audio_fixture.h"

#include <cmath>

namespace {

using audiotest::AudioTest;
using audiotest::Ramp;
using audiotest::Wav;
using platform::testing::FailAudioCall;

using SoundManagerTest = AudioTest;

// The log is read after the manager's block has closed, and it is compared whole. It therefore
// also shows that destroying a manager with no buffers out adds no line. The block is needed for
// the second half too: while one manager lives, another shares its device and its own settings go
// unused.
TEST_F(SoundManagerTest, StartUpLogsTheDeviceAndItsFormat) {
    { DirectSoundManager manager(window, 22050, 2, 8, true); }
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "DirectSoundManager::DirectSoundManager : initialising...",
                               "DirectSound::DirectSound : Initialised COM, creating DirectSound object...",
                               "DirectSound::Initialise : Created DirectSound Object WITH 3D capabilities. 22050Hz, 2 "
                               "Channel(s), 8bit",
                               "DirectSound::DirectSound : complete",
                               "DirectSoundManager::DirectSoundManager :Succeeded",
                           }));
    { DirectSoundManager manager(window, 44100, 1, 16, false); }
    // The first manager is gone by now, so the device is made again and takes the new rate,
    // channels, sample size and the lack of 3D.
    EXPECT_TRUE(log.Has("DirectSound::Initialise : Created DirectSound Object WITHOUT 3D capabilities. 44100Hz, 1 "
                        "Channel(s), 16bit"));
}

TEST_F(SoundManagerTest, TheDeviceIsMadeOnceAndGoesWithItsLastHolder) {
    // Both managers are on the heap so that the test can end them in a chosen order, the first
    // maker before the later holder.
    auto* first = new DirectSoundManager(window, 22050, 2, 8, true);
    auto* second = new DirectSoundManager(window, 44100, 1, 16, false);  // settings ignored
    EXPECT_EQ(first->GetDevice(), second->GetDevice());
    EXPECT_EQ(DirectSound::mCount, 2);
    // Two managers but a single creation line: the second only raised the count of holders.
    EXPECT_EQ(log.Count("Created DirectSound Object"), 1u);
    IDirectSound8* device = first->GetDevice()->GetDevice();
    ASSERT_NE(device, nullptr);
    delete first;
    // The maker has gone, yet the device stays because the count fell from 2 to 1, not to 0. COM
    // is still started for the same reason.
    EXPECT_EQ(DirectSound::mActiveObject, second->GetDevice());
    EXPECT_EQ(platform::testing::ComInitCount(), 1);
    delete second;
    EXPECT_EQ(DirectSound::mActiveObject, nullptr);
    EXPECT_EQ(DirectSound::mCount, 0);
    EXPECT_EQ(platform::testing::ComInitCount(), 0) << "COM ended once, for the one start";
    DirectSound::Release();  // one too many changes nothing
    // The count stops at 0 and doesn't go to -1, which would upset the count for the next holder.
    EXPECT_EQ(DirectSound::mCount, 0);
}

// Takes start-up through its calls and fails one of them per round. The constructor can't return
// an error, so the result shows in three places: the log, a device object that exists, and the
// null interface inside it. Code that uses a manager has to look at the inner GetDevice() and not
// at the outer one.
TEST_F(SoundManagerTest, EachStartUpFailureIsLoggedAndLeavesAnInstanceWithoutADevice) {
    struct Case {
        const char* call;
        const char* line;
    };
    const Case cases[] = {
        {"DirectSoundCreate8", "DirectSound::Initialise : Could not create DirectSound object"},
        {"IDirectSound8::SetCooperativeLevel", "DirectSound::Initialise : Could not set cooperative level"},
        {"IDirectSound8::CreateSoundBuffer", "DirectSound::Initialise : Could not create primary buffer"},
        {"QueryInterface IDirectSound3DListener", "DirectSound::Initialise : Could not create 3D Listener"},
        {"IDirectSound3DListener::GetAllParameters", "DirectSound::Initialise : Could not get 3D Listener description"},
        {"IDirectSoundBuffer::SetFormat", "DirectSound::Initialise : Could not set playback format"},
        {"IDirectSoundBuffer::Play", "DirectSound::Initialise : Could not start playback for primary buffer"},
    };
    folder.Write("beep.wav", Wav(1, 22050, 8, Ramp(64)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Failures stay set until they are cleared, so without this the earlier calls would go on
        // failing and hide the one under test.
        platform::testing::ClearAudioFailures();
        FailAudioCall(c.call, DSERR_GENERIC);
        {
            DirectSoundManager manager(window, 22050, 2, 8, true);
            std::vector<std::string> lines = log.Lines();
            // The size is unsigned, so with fewer than three lines the subtraction below would
            // wrap round to a huge index.
            ASSERT_GE(lines.size(), 3u);
            // The reason comes third from the end because two closing lines are logged even after
            // a failure.
            EXPECT_EQ(lines[lines.size() - 3], c.line);
            EXPECT_EQ(lines[lines.size() - 2], "DirectSound::DirectSound : complete");
            EXPECT_EQ(lines.back(), "DirectSoundManager::DirectSoundManager :Failed");
            ASSERT_NE(manager.GetDevice(), nullptr);
            EXPECT_EQ(manager.GetDevice()->GetDevice(), nullptr);

            // Without a device every request fails cleanly; the data still loads.
            EXPECT_EQ(manager.LoadWaveFileToMemory("beep.wav", "beep"), 1);
            // The pointers start with a value that is neither null nor usable. Finding null
            // afterwards proves that the failed request wrote to them, so a caller never keeps an
            // old pointer by mistake.
            DirectSoundBuffer* plain = reinterpret_cast<DirectSoundBuffer*>(1);
            DirectSound3DBuffer* positioned = reinterpret_cast<DirectSound3DBuffer*>(1);
            EXPECT_EQ(manager.AllocateSoundBuffer("beep", &plain), E_FAIL);
            EXPECT_EQ(manager.Allocate3DSoundBuffer("beep", &positioned), E_FAIL);
            EXPECT_EQ(plain, nullptr);
            EXPECT_EQ(positioned, nullptr);
            // These calls return nothing to check. They are here to show that settings made
            // without a device can be called at all.
            manager.SetVolume(-500);
            manager.GetDevice()->SetPos(1, 2, 3, true);
            manager.GetDevice()->SetVolume(-100);
        }
        // Even a start-up that failed halfway has to give back its hold on COM when the manager
        // ends, or the next round would start from a wrong count.
        EXPECT_EQ(DirectSound::mActiveObject, nullptr);
        EXPECT_EQ(platform::testing::ComInitCount(), 0);
    }
}

// Follows one plain and one positioned buffer from loading to release. The positioned one is made
// from the mono file because 3D requests refuse any sound with more channels.
TEST_F(SoundManagerTest, BuffersByNameHoldTheSoundAndTakeTheVolume) {
    DirectSoundManager manager(window, 22050, 2, 8, true);
    const std::vector<uint8_t> samples = Ramp(1000);
    folder.Write("stereo.wav", Wav(2, 22050, 16, samples));
    folder.Write("mono.wav", Wav(1, 22050, 8, Ramp(500)));
    ASSERT_EQ(manager.LoadWaveFileToMemory("stereo.wav", "stereo"), 1);
    ASSERT_EQ(manager.LoadWaveFileToMemory("mono.wav", "mono"), 1);

    DirectSoundBuffer* plain = nullptr;
    ASSERT_EQ(manager.AllocateSoundBuffer("stereo", &plain), 0);
    ASSERT_NE(plain, nullptr);
    DirectSound3DBuffer* positioned = nullptr;
    ASSERT_EQ(manager.Allocate3DSoundBuffer("mono", &positioned), 0);
    // The line tells of a fallback, not of a failure: the request still returned 0 and the buffer
    // has its 3D interface.
    EXPECT_TRUE(log.Has("DirectSoundManager::AllocateSoundBuffer: Dropping back to DS3DALG_NO_VIRTUALIZATION"));
    EXPECT_NE(positioned->Get3DBuffer(), nullptr);
    // Plain and positioned buffers are counted apart, so neither request shows up in the other's
    // count.
    EXPECT_EQ(manager.BufferCount(), 1u);
    EXPECT_EQ(manager.Buffer3DCount(), 1u);

    void* p1;
    void* p2;
    DWORD n1, n2;
    ASSERT_EQ(plain->GetBuffer()->Lock(0, 1000, &p1, &n1, &p2, &n2, 0), DS_OK);
    // All 1000 bytes must lie in the first region, since the comparison below reads only from
    // there.
    ASSERT_EQ(n1, 1000u);
    EXPECT_EQ(std::vector<uint8_t>((uint8_t*)p1, (uint8_t*)p1 + n1), samples);
    // Unlock takes back the very pointers and sizes that Lock gave out, the second region's
    // included.
    plain->GetBuffer()->Unlock(p1, n1, p2, n2);

    // One call reaches the buffers of both kinds. Volumes are in hundredths of a decibel, so -700
    // lowers the sound by 7 dB.
    manager.SetVolume(-700);
    LONG volume = 0;
    plain->GetBuffer()->GetVolume(&volume);
    EXPECT_EQ(volume, -700);
    positioned->GetBuffer()->GetVolume(&volume);
    EXPECT_EQ(volume, -700);

    // Starts out as a valid pointer, so that the null found below can only come from the refused
    // request.
    DirectSoundBuffer* none = plain;
    EXPECT_EQ(manager.AllocateSoundBuffer("absent", &none), E_FAIL);
    EXPECT_EQ(none, nullptr);

    manager.RelinquishSoundBuffer(plain);
    EXPECT_TRUE(log.Has("DirectSoundBuffer::~DirectSoundBuffer"));
    manager.RelinquishSoundBuffer(plain);  // no longer its buffer: nothing happens
    manager.Relinquish3DSoundBuffer(positioned);
    std::vector<std::string> lines = log.Lines();
    // A positioned buffer logs two lines as it ends, its own first and then the plain buffer's,
    // the order in which a derived object and its base are destroyed.
    EXPECT_EQ(lines[lines.size() - 2], "DirectSound3DBuffer::~DirectSound3DBuffer");
    EXPECT_EQ(lines.back(), "DirectSoundBuffer::~DirectSoundBuffer");
    EXPECT_EQ(manager.BufferCount() + manager.Buffer3DCount(), 0u);
}

// A lock may hand out its range in two pieces, and the manager has to carry on in the second where
// the first one ends.
TEST_F(SoundManagerTest, ADeviceThatSplitsTheLockGetsTheSoundAcrossBothRegions) {
    DirectSoundManager manager(window, 22050, 2, 8, true);
    const std::vector<uint8_t> samples = Ramp(700);
    folder.Write("long.wav", Wav(1, 22050, 8, samples));
    ASSERT_EQ(manager.LoadWaveFileToMemory("long.wav", "long"), 1);
    platform::testing::SplitSoundLocks(256);
    DirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(manager.AllocateSoundBuffer("long", &buffer), 0);
    // The split is on only while the manager fills the buffer. With it off, the lock below gives
    // all 700 bytes in one region, and a byte lost or repeated at the seam makes the comparison
    // fail.
    platform::testing::SplitSoundLocks(0);

    void* p1;
    void* p2;
    DWORD n1, n2;
    ASSERT_EQ(buffer->GetBuffer()->Lock(0, 700, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(std::vector<uint8_t>((uint8_t*)p1, (uint8_t*)p1 + n1), samples);
    buffer->GetBuffer()->Unlock(p1, n1, p2, n2);
    manager.RelinquishSoundBuffer(buffer);
}

TEST_F(SoundManagerTest, BufferFailuresAreLoggedAndGiveNone) {
    DirectSoundManager manager(window, 22050, 2, 8, true);
    folder.Write("stereo.wav", Wav(2, 22050, 8, Ramp(64)));
    folder.Write("mono.wav", Wav(1, 22050, 8, Ramp(64)));
    folder.Write("odd.wav", Wav(1, 22050, 12, Ramp(64)));  // no such sample size
    manager.LoadWaveFileToMemory("stereo.wav", "stereo");
    manager.LoadWaveFileToMemory("mono.wav", "mono");
    manager.LoadWaveFileToMemory("odd.wav", "odd");

    DirectSound3DBuffer* positioned = nullptr;
    // The sound is found and then refused for its two channels. The log line names
    // AllocateSoundBuffer although the 3D method was called, so a search of the log by method name
    // has to allow for that.
    EXPECT_EQ(manager.Allocate3DSoundBuffer("stereo", &positioned), E_FAIL);
    EXPECT_EQ(log.Lines().back(), "DirectSoundManager::AllocateSoundBuffer: 3D sound must be mono format");
    DirectSoundBuffer* plain = nullptr;
    ASSERT_EQ(manager.AllocateSoundBuffer("stereo", &plain), 0) << "a stereo sound makes a plain buffer";
    manager.RelinquishSoundBuffer(plain);

    // The sample size of 12 bits isn't refused while loading. The sound is stored, and the error
    // comes only when the device is asked for a buffer in that format.
    EXPECT_EQ(manager.AllocateSoundBuffer("odd", &plain), E_FAIL);
    EXPECT_EQ(log.Lines().back(), "DirectSoundManager::AllocateSoundBuffer: Couldn't create buffer");

    struct Case {
        const char* call;
        const char* line;
    };
    const Case cases[] = {
        {"IDirectSound8::CreateSoundBuffer", "DirectSoundManager::AllocateSoundBuffer: Couldn't create buffer"},
        {"QueryInterface IDirectSoundBuffer8", "DirectSoundManager::AllocateSoundBuffer: Couldn't create DirectSoundBuffer8"},
        {"IDirectSoundBuffer::Lock", "DirectSoundManager::AllocateSoundBuffer: Couldn't lock DirectSoundBuffer8"},
    };
    // The rows follow the steps of an allocation: create the buffer, get its newer interface, lock
    // it to copy the samples. Each step has its own message, and the failure is cleared at the end
    // of the round so that the next row reaches its own step.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        FailAudioCall(c.call, DSERR_GENERIC);
        EXPECT_EQ(manager.AllocateSoundBuffer("mono", &plain), E_FAIL);
        EXPECT_EQ(plain, nullptr);
        EXPECT_EQ(log.Lines().back(), c.line);
        platform::testing::ClearAudioFailures();
    }
    // None of the failed attempts left a half-made buffer in the manager's list.
    EXPECT_EQ(manager.BufferCount(), 0u);

    // Unlike the steps above, a missing 3D interface doesn't fail the request. The caller gets 0
    // and a buffer whose Get3DBuffer() is null, so the return value alone doesn't tell whether the
    // sound can be placed.
    FailAudioCall("QueryInterface IDirectSound3DBuffer", E_NOINTERFACE);
    ASSERT_EQ(manager.Allocate3DSoundBuffer("mono", &positioned), 0);
    EXPECT_TRUE(log.Has("DirectSound3DBuffer : Couldn't get IDirectSound3DBuffer8 interface"));
    EXPECT_EQ(positioned->Get3DBuffer(), nullptr);
    manager.Relinquish3DSoundBuffer(positioned);
}

// The manager owns what it hands out: buffers not given back are freed with it, and pointers to
// them are dead from then on.
TEST_F(SoundManagerTest, ShutdownWithBuffersOutLogsBothCountsAndFreesThem) {
    auto* manager = new DirectSoundManager(window, 22050, 2, 8, true);
    folder.Write("mono.wav", Wav(1, 22050, 8, Ramp(64)));
    manager->LoadWaveFileToMemory("mono.wav", "mono");
    DirectSoundBuffer* a;
    DirectSoundBuffer* b;
    DirectSound3DBuffer* c;
    manager->AllocateSoundBuffer("mono", &a);
    manager->AllocateSoundBuffer("mono", &b);
    manager->Allocate3DSoundBuffer("mono", &c);
    delete manager;
    std::vector<std::string> lines = log.Lines();
    // Six lines make up the whole shutdown: two counts, one line for each of the two plain
    // buffers, and two for the positioned one. The counts come first because they are taken before
    // anything is freed.
    const std::vector<std::string> tail(lines.end() - 6, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "DirectSoundManager::Uninitialise : There are 2 buffers still allocated!",
                        "DirectSoundManager::Uninitialise : There are 1  3D buffers still allocated!",
                        "DirectSoundBuffer::~DirectSoundBuffer",
                        "DirectSoundBuffer::~DirectSoundBuffer",
                        "DirectSound3DBuffer::~DirectSound3DBuffer",
                        "DirectSoundBuffer::~DirectSoundBuffer",
                    }));
    EXPECT_EQ(DirectSound::mActiveObject, nullptr);
}

TEST_F(SoundManagerTest, ListenerSettingsWaitForTheUpdateWhenDeferredAndRefusalsAreLogged) {
    DirectSoundManager manager(window, 22050, 2, 8, true);
    DirectSound* device = manager.GetDevice();
    IDirectSound3DListener8* listener = nullptr;
    // The listener as the device sees it.
    DS3DLISTENER seen{};
    // DirectSound reads dwSize to learn which structure it was given, so it must be set before the
    // first GetAllParameters.
    seen.dwSize = sizeof(seen);
    {
        IDirectSoundBuffer* primary = nullptr;
        // Zeroing matters here: a primary buffer has to be described with no size and no format,
        // and both stay zero.
        DSBUFFERDESC d{};
        d.dwSize = sizeof(d);
        d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;
        ASSERT_EQ(device->GetDevice()->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
        // The listener belongs to the primary buffer, and the 3D flag above is what makes it
        // available. Through this second way in, the test sees what has really reached the device
        // and not just what the wrapper remembers.
        ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener8, (void**)&listener), S_OK);
        // The listener holds a reference of its own, so the buffer can be let go here; the
        // listener is released at the end.
        primary->Release();
    }
    EXPECT_EQ(device->ListenerParameters().flRolloffFactor, 1.0f) << "read from the listener at start";

    // The last argument chooses when a setting takes effect. With false the position 5, 6, 7 is
    // only kept, so the device still shows x = 0 until UpdateListenerParameters sends position and
    // rolloff together. With true, as for the velocity further down, it arrives at once.
    device->SetPos(5, 6, 7, false);
    device->SetRolloffFactor(2.5f, false);
    listener->GetAllParameters(&seen);
    EXPECT_EQ(seen.vPosition.x, 0.0f) << "deferred";
    device->UpdateListenerParameters();
    listener->GetAllParameters(&seen);
    EXPECT_EQ(seen.vPosition.z, 7.0f);
    EXPECT_EQ(seen.flRolloffFactor, 2.5f);
    device->SetVel(1, 0, 0, true);
    listener->GetAllParameters(&seen);
    EXPECT_EQ(seen.vVelocity.x, 1.0f) << "immediate";

    // From here on each value lies outside what DirectSound takes: a rolloff factor goes from 0 to
    // 10, a Doppler factor can't be negative, a distance scale must be above 0, a front vector
    // needs a length, and a volume goes from -10000 to 0. The methods return nothing, so the log
    // is the only sign of a refusal.
    device->SetRolloffFactor(11.0f, true);
    EXPECT_EQ(log.Lines().back(), "DirectSound::SetRollOffFactor : error");
    device->SetDopplerFactor(-1.0f, true);
    EXPECT_EQ(log.Lines().back(), "DirectSound::SetDopplerFactor : error");
    device->SetDistanceScale(0.0f, true);
    EXPECT_EQ(log.Lines().back(), "DirectSound::SetDistanceScale : error");
    device->SetOrientation(0, 0, 0, 0, 1, 0, true);
    EXPECT_EQ(log.Lines().back(), "DirectSound::SetOrientation : error");
    device->SetPos(NAN, 0, 0, true);
    EXPECT_EQ(log.Lines().back(), "DirectSound::SetPos : error");
    device->SetVel(INFINITY, 0, 0, true);
    EXPECT_EQ(log.Lines().back(), "DirectSound::SetVel : error");
    device->SetVolume(-20000);
    EXPECT_EQ(log.Lines().back(), "DirectSound::SetVolume : error");
    device->SetFrequency(44100);  // the primary buffer has no frequency control
    EXPECT_EQ(log.Lines().back(), "DirectSound::SetFrequency : error");
    // Accepted settings add no line, so an unchanged size means that both calls below went
    // through.
    const size_t before = log.Lines().size();
    device->SetVolume(-300);
    device->UpdateListenerParameters();
    EXPECT_EQ(log.Lines().size(), before);
    listener->Release();
}

TEST_F(SoundManagerTest, APlayingBufferIsHeardAtItsVolumeInTheMix) {
    DirectSoundManager manager(window, 22050, 2, 8, true);
    // 16-bit mono at the mixer's own rate: every output frame is one sample.
    std::vector<uint8_t> samples;
    for (int i = 0; i < 100; ++i) {
        samples.push_back(0x00);
        samples.push_back(0x40);  // 16384: half of full scale
    }
    folder.Write("half.wav", Wav(1, 44100, 16, samples));
    manager.LoadWaveFileToMemory("half.wav", "half");
    DirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(manager.AllocateSoundBuffer("half", &buffer), 0);
    // Mixing before Play must not use up any of the sound, or the frame numbers checked below
    // would be off by ten.
    platform::testing::MixSound(10);  // nothing plays yet
    buffer->GetBuffer()->SetVolume(-600);  // about half the amplitude
    // The right side is lowered by 100 dB. That leaves about 0.0000025, well within the tolerance
    // of 0.0001 used for it.
    buffer->GetBuffer()->SetPan(-10000);   // left only
    buffer->GetBuffer()->Play(0, 0, 0);
    // 150 frames reach past the 100 the sound has, so that its end is heard as well.
    std::vector<float> mixed = platform::testing::MixSound(150);
    // The sample 0x4000 is 16384 of 32768, so 0.5. Hundredths of a decibel become a factor by
    // 10^(v / 2000): -600 gives about 0.501, and the product is about 0.2506.
    const float expected = 0.5f * std::pow(10.0f, -600.0f / 2000.0f);
    EXPECT_NEAR(mixed[0], expected, 1e-4);
    EXPECT_NEAR(mixed[1], 0.0f, 1e-4);
    // The output alternates left and right, so frame n has its left value at 2 * n. Frame 99 is
    // the last of the sound and frame 100 the first after it.
    EXPECT_NEAR(mixed[2 * 99], expected, 1e-4);
    EXPECT_EQ(mixed[2 * 100], 0.0f) << "played once, then silent";
    // Starts at 1, the value for playing, so that the 0 has to come from GetStatus.
    DWORD status = 1;
    buffer->GetBuffer()->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    manager.RelinquishSoundBuffer(buffer);
}

}  // namespace
