// The sound and music tests' common ground: a folder with the data set, the
// log captured, no injected failures, sound output pulled by the test, and a
// window for the cooperative level and the music's notices.
#pragma once

#include "platform/testing.h"
#include "platform/win32.h"
#include "tests/support/DataFolder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

// A canonical PCM WAV file: the 44-byte header, then the samples.
inline std::vector<uint8_t> Wav(int channels, int rate, int bits, const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> b(44 + samples.size());
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * i));
    };
    const uint32_t align = uint32_t(channels * bits / 8);
    b[0] = 'R', b[1] = 'I', b[2] = 'F', b[3] = 'F';
    put(4, uint32_t(36 + samples.size()), 4);
    b[8] = 'W', b[9] = 'A', b[10] = 'V', b[11] = 'E';
    b[12] = 'f', b[13] = 'm', b[14] = 't', b[15] = ' ';
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, uint32_t(channels), 2);
    put(24, uint32_t(rate), 4);
    put(28, align * uint32_t(rate), 4);
    put(32, align, 2);
    put(34, uint32_t(bits), 2);
    b[36] = 'd', b[37] = 'a', b[38] = 't', b[39] = 'a';
    put(40, uint32_t(samples.size()), 4);
    std::copy(samples.begin(), samples.end(), b.begin() + 44);
    return b;
}

// Samples 0, 1, 2, ... as bytes.
inline std::vector<uint8_t> Ramp(size_t bytes) {
    std::vector<uint8_t> out(bytes);
    for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(i * 7 + 3);
    return out;
}

// Records the messages posted to it.
inline std::vector<UINT>& PostedToTestWindow() {
    static std::vector<UINT> posted;
    return posted;
}

inline LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER) {
        PostedToTestWindow().push_back(message);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // silent unless the caller chose a driver
        platform::testing::ClearAudioFailures();
        platform::testing::SetSoundOutputManual(true);
        WNDCLASSEX wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = TestWindowProc;
        wc.lpszClassName = "AudioTestWindow";
        RegisterClassEx(&wc);
        window = CreateWindowEx(0, "AudioTestWindow", "audio", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                nullptr, nullptr);
        PostedToTestWindow().clear();
    }
    void TearDown() override {
        platform::testing::ClearAudioFailures();
        platform::testing::SetSoundOutputManual(false);
        if (window) DestroyWindow(window);
        Drain();
        EXPECT_EQ(platform::testing::ComInitCount(), 0) << "every CoInitialize is balanced";
    }
    // Delivers what is waiting in the message queue.
    void Drain() {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message != WM_QUIT) DispatchMessage(&m);
    }

    DataFolder folder;
    LogCapture log;
    HWND window = nullptr;
};

}  // namespace audiotest
