/*
 * Fetches the OpenGL functions, extension flags and texture unit count that the renderer needs
 * from the current context. Load must run after a context has been made current, since the
 * extension string and the limits are read from it. It goes through the whole list and sets the
 * flags even when a required function is missing, and reports that through its result.
 */
#include "platform/gl/GLFunctions.h"

#include <SDL.h>

#include <cstring>
#include <type_traits>

namespace platform::gl {

namespace {
// Matches whole names: a hit counts only between spaces or the ends of the string, because one
// extension's name can be the start of another's. After a partial hit the search goes on. A null
// string, as without a context, means not supported.
bool HasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    const size_t n = std::strlen(name);
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + n, name))
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}
}  // namespace

bool Functions::Load(std::string* missing) {
    bool ok = true;
    // Records only the first required name that is missing and carries on. An optional function
    // just stays null, so its users must test the pointer.
    auto get = [&](auto& fn, const char* name, bool required = true) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
        if (!fn && required && ok) {
            ok = false;
            if (missing) *missing = name;
        }
    };
    get(ActiveTexture, "glActiveTexture");
    get(ClientActiveTexture, "glClientActiveTexture");
    get(SecondaryColorPointer, "glSecondaryColorPointer");
    get(BlendEquation, "glBlendEquation");
    get(DrawRangeElements, "glDrawRangeElements");
    get(CompressedTexImage2D, "glCompressedTexImage2D");
    get(GenFramebuffers, "glGenFramebuffers");
    get(DeleteFramebuffers, "glDeleteFramebuffers");
    get(BindFramebuffer, "glBindFramebuffer");
    get(FramebufferRenderbuffer, "glFramebufferRenderbuffer");
    get(CheckFramebufferStatus, "glCheckFramebufferStatus");
    get(GenRenderbuffers, "glGenRenderbuffers");
    get(DeleteRenderbuffers, "glDeleteRenderbuffers");
    get(BindRenderbuffer, "glBindRenderbuffer");
    get(RenderbufferStorage, "glRenderbufferStorage");
    get(RenderbufferStorageMultisample, "glRenderbufferStorageMultisample", false);
    get(BlitFramebuffer, "glBlitFramebuffer");
    get(GenBuffers, "glGenBuffers");
    get(DeleteBuffers, "glDeleteBuffers");
    get(BindBuffer, "glBindBuffer");
    get(BufferData, "glBufferData");
    get(BufferSubData, "glBufferSubData");
    get(ProvokingVertex, "glProvokingVertex", false);
    // Tried again under the extension's name only if the core name gave nothing.
    if (!ProvokingVertex) get(ProvokingVertex, "glProvokingVertexEXT", false);
    s3tc = HasExtension("GL_EXT_texture_compression_s3tc");
    anisotropic = HasExtension("GL_EXT_texture_filter_anisotropic") || HasExtension("GL_ARB_texture_filter_anisotropic");
    mirrorClamp = HasExtension("GL_EXT_texture_mirror_clamp") || HasExtension("GL_ARB_texture_mirror_clamp_to_edge");
    // units keeps its 1 if the query fails and writes nothing, and a result of 0 is raised to 1,
    // so unit 0 can be counted on.
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    maxUnits = units > 0 ? units : 1;
    return ok;
}

}  // namespace platform::gl
