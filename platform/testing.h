// Hooks for tests of the layer and of the game: renderer choice, a configured
// adapter table, a test clock, back-buffer read-back, device call counters and
// synthetic input. Nothing in the game calls these.
#pragma once

#include "platform/d3d8.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::testing {

enum class Renderer {
    Default,  // OpenGL when a video driver is available, else null
    OpenGL,   // needs a real window (CreateWindowEx) as the device window
    Null,     // keeps every state and resource, draws nothing; any window handle will do
};
// Applies to devices created afterwards.
void SetRenderer(Renderer renderer);

// An adapter as Direct3DCreate8 reports it; replaces the table read from SDL's
// displays for objects created afterwards, until ResetAdapters. Without modes
// the adapter lists the common sizes up to the desktop's, in R5G6B5 and
// X8R8G8B8, plus the desktop's own mode. Its devices draw with the chosen
// renderer but never change the display mode.
struct AdapterDesc {
    std::string description = "Test adapter";
    std::vector<D3DDISPLAYMODE> modes;
    D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    RECT workArea{0, 0, 1024, 768};
    std::vector<D3DFORMAT> depthFormats{D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D15S1};
    bool multisample4 = true;
    bool hardwareTnL = true;
    bool createDeviceFails = false;
    UINT maxTextureSize = 4096;  // the caps' MaxTextureWidth and MaxTextureHeight
};
void SetAdapters(const std::vector<AdapterDesc>& adapters);
void ResetAdapters();
// Direct3DCreate8 returns null while set.
void SetDirect3DCreateFails(bool fails);

// Present keeps a device to its display's refresh rate where the swap does
// not wait for the display itself; tests that need many frames quickly
// switch that off. Applies at once to every device.
void SetPresentPacing(bool paced);
// The clock by which Present keeps to the refresh rate: while its functions
// are set, devices ask it the time and have it wait instead of the steady
// clock and a sleep. Set it only while no device presents on another thread.
struct PresentClock {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::steady_clock::time_point)> waitUntil;
};
void SetPresentClock(PresentClock clock);

// GetTickCount answers from the function while one is set; null restores the real clock.
void SetTickSource(std::function<DWORD()> source);

// The device's back buffer as 32-bit ARGB, top row first, as drawn (before
// Present scales it to the window). The null renderer answers with what
// Clear wrote. SaveBackBufferBMP writes it as a 24-bit bitmap.
bool ReadBackBuffer(IDirect3DDevice8* device, std::vector<uint32_t>* pixels, UINT* width, UINT* height);
bool SaveBackBufferBMP(IDirect3DDevice8* device, const char* path);

// Calls that reached the device since it was made (or since ResetCounters).
struct DeviceCounters {
    uint64_t setRenderState = 0;
    uint64_t setTextureStageState = 0;
    uint64_t setTexture = 0;
    uint64_t setTransform = 0;
    uint64_t drawPrimitive = 0;
    uint64_t drawIndexedPrimitive = 0;
    uint64_t primitivesDrawn = 0;
    uint64_t clear = 0;
    uint64_t present = 0;
};
DeviceCounters GetDeviceCounters(IDirect3DDevice8* device);
void ResetDeviceCounters(IDirect3DDevice8* device);

// Synthetic input, delivered through the same path as real SDL events.
void InjectKey(HWND window, int virtualKey, bool down);
void InjectMouseMove(HWND window, int x, int y);
// button: 0 left, 1 right, 2 middle. Two downs in quick succession make a double click.
void InjectMouseButton(HWND window, int button, bool down, int x, int y);
void InjectMouseWheel(HWND window, int clicks);
void InjectFocusLoss(HWND window);
void InjectCloseButton(HWND window);
// Lets the pending synthetic and real events turn into messages.
void PumpEvents();

// Answers for the screen-mode dialog and message boxes in headless runs:
// when set, the dialog returns these at once (confirmed = false means Cancel).
void SetModeDialogAnswer(bool confirmed, UINT modeIndex, bool windowed, bool antiAliasing);
void ClearModeDialogAnswer();
// Texts of the message boxes shown since the last call, each as "caption: text".
std::vector<std::string> TakeMessageBoxTexts();


// ---------------------------------------------------------------------------
// Sound and music
// ---------------------------------------------------------------------------
// Makes the named audio call fail with the result until ClearAudioFailures.
// Names: "DirectSoundCreate8", "IDirectSound8::SetCooperativeLevel",
// "IDirectSound8::CreateSoundBuffer", "IDirectSoundBuffer::SetFormat",
// "IDirectSoundBuffer::Play", "IDirectSoundBuffer::Lock",
// "IDirectSound3DListener::GetAllParameters", "CoInitialize",
// "CoCreateInstance", "IGraphBuilder::RenderFile", "IMediaControl::Run",
// "IMediaControl::Pause", "IMediaControl::Stop", "IMediaControl::GetState"
// (each refused call changes nothing), "AudioOutput" (the audio
// output cannot be opened: no sound device, music that will not render), and "QueryInterface <interface>" (for example
// "QueryInterface IDirectSound3DBuffer", "QueryInterface IMediaControl").
void FailAudioCall(const char* call, HRESULT result);
void ClearAudioFailures();
// How many CoInitialize calls of this thread are not yet balanced.
int ComInitCount();

// While set, sound devices made afterwards are not played by SDL's callback;
// the test pulls their output with MixSound instead.
void SetSoundOutputManual(bool manual);
// The next frames of the latest sound device's mix: 44100 Hz, two channels
// interleaved, float. The playing buffers move on as they would when heard.
std::vector<float> MixSound(int frames);
// Locks of the latest device hand back at most this many bytes in their first
// region, in memory of its own, and the rest in the second (0: as usual).
void SplitSoundLocks(DWORD firstRegionBytes);

// The playing track ends now, as if it had played out: the completion
// travels the same road as a real one (posted from another thread).
void FinishMusic();
// SDL2_mixer's music volume (0..128) and whether it is playing or paused.
int MusicMixerVolume();
bool MusicMixerPlaying();
bool MusicMixerPaused();

}  // namespace platform::testing
