// GPU copies of the device's textures, made or refreshed on the drawing thread
// when a texture is first drawn after a change, and the sampler state of a stage.
#pragma once

#include "platform/d3d8/Resources.h"
#include "platform/gl/GLFunctions.h"

#include <unordered_map>

namespace platform::gl {

class TextureCache {
public:
    explicit TextureCache(const Functions& gl);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Binds the texture of a stage (opaque white when none) on the active unit
    // with the stage's filters and addressing.
    void Bind(const d3d8::Texture* texture, const DWORD* stageStates);
    void Forget(uint64_t serial);

private:
    struct Entry {
        GLuint name = 0;
        uint64_t version = 0;
        GLint levels = 0;
    };
    void Upload(const d3d8::Texture& texture, Entry& entry);

    const Functions& gl;
    GLuint white = 0;
    std::unordered_map<uint64_t, Entry> entries;
};

}  // namespace platform::gl
