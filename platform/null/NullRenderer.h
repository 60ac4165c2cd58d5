// A renderer that draws nothing: it keeps a back buffer in memory that only
// clears write, so that read-back still answers.
#pragma once

#include "platform/d3d8/Renderer.h"

#include <memory>

namespace platform::null {

std::unique_ptr<d3d8::Renderer> CreateRenderer(const D3DPRESENT_PARAMETERS& present);

}  // namespace platform::null
