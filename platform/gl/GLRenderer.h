// The OpenGL renderer: draws into an off-screen framebuffer of the back
// buffer's size on the device window's context and scales it to the window at
// Present. Main thread only.
#pragma once

#include "platform/d3d8/Renderer.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace platform::gl {

struct RendererSetup {
    // Held for the renderer (internal::HoldSdlWindow); it releases the hold
    // when it goes, also when it cannot be made.
    SDL_Window* window = nullptr;
    D3DPRESENT_PARAMETERS present{};
    bool changeDisplayMode = false;  // full screen on a real display
    UINT refreshRate = 0;
};

// Null, with the reason in *error, when the context or framebuffer cannot be made.
std::unique_ptr<d3d8::Renderer> CreateRenderer(const RendererSetup& setup, std::string* error);

// The largest multisample count the GL driver offers (0 when it cannot tell).
int MaxSamples();

}  // namespace platform::gl
