#include "platform/gl/GLRenderer.h"

#include "platform/null/NullRenderer.h"

namespace platform::gl {

std::unique_ptr<d3d8::Renderer> CreateRenderer(const RendererSetup& setup, std::string*) {
    return null::CreateRenderer(setup.present);
}

int MaxSamples() { return 4; }

}  // namespace platform::gl
