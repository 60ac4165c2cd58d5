/*
 * Draws Direct3D 8 state and draw calls through fixed-function OpenGL 2.1 in an SDL window. Init
 * creates the context and an offscreen framebuffer, and later operations begin with Usable, which
 * ties them to the creating thread and binds that framebuffer. A draw runs its vertices through
 * the CPU vertex processor, keeps the results in a cache of GL buffers, then applies raster state,
 * matrices, texture stages and arrays before issuing the primitives. The image is stored with its
 * top row as GL row 0, so rectangles and viewports need no flip until Present blits to the window.
 */
#include "platform/gl/GLRenderer.h"

#include "platform/d3d8/Formats.h"
#include "platform/d3d8/MatrixMath.h"
#include "platform/d3d8/Resources.h"
#include "platform/d3d8/States.h"
#include "platform/d3d8/VertexProcessing.h"
#include "platform/gl/GLFunctions.h"
#include "platform/gl/GLStages.h"
#include "platform/gl/GLTextures.h"
#include "platform/internal.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace platform::gl {

namespace {

using d3d8::DeviceState;
using d3d8::DrawCall;

// D3DCMP_ALWAYS and unknown values both take the default, so an invalid function lets the fragment
// pass.
GLenum Compare(DWORD f) {
    switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// The default covers D3DBLEND_ONE. The two BOTH factors land there as well, and ApplyRaster
// replaces them because they set source and destination together.
GLenum BlendFactor(DWORD b) {
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum BlendEquation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// The names cross over between the two APIs: D3D's INCR wraps while GL_INCR saturates, so INCRSAT
// maps to GL_INCR and INCR to GL_INCR_WRAP.
GLenum StencilOp(DWORD op) {
    switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

GLenum DepthStorage(D3DFORMAT f) {
    switch (f) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE: return GL_DEPTH_COMPONENT16;
    case D3DFMT_D24X8: return GL_DEPTH_COMPONENT24;
    case D3DFMT_D32: return GL_DEPTH_COMPONENT32;
    default: return GL_DEPTH24_STENCIL8;  // every format with stencil
    }
}

// After the projection: y flipped so that row 0 of the framebuffer is the top
// row of the image, and depth 0..1 stretched to GL's -1..1.
const GLfloat kDepthAndFlip[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};

// Owns the GL context and the objects made in it, and hands the window back on destruction. GL
// calls are valid only on the thread that ran Init.
class GLRenderer final : public d3d8::Renderer {
public:
    ~GLRenderer() override;
    bool Init(const RendererSetup& setup, std::string* error);

    HRESULT Clear(const DeviceState& state, const std::vector<RECT>& rects, DWORD flags, D3DCOLOR colour, float z,
                  DWORD stencil) override;
    HRESULT Draw(const DeviceState& state, const DrawCall& call) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect) override;
    bool ReadBack(std::vector<uint32_t>* pixels, UINT* width, UINT* height) override;
    bool ResourcesReleased(const std::vector<uint64_t>& serials) override;

private:
    // Processed vertices of one vertex buffer, with a GL buffer holding the
    // same, so that many draws from one buffer upload it once.
    struct VertexEntry {
        // version, epoch, fvf, stride and stages record what the processed data was made from; a
        // difference in one of them makes the whole entry stale. lastUse orders entries for
        // eviction.
        uint64_t version = 0, epoch = 0, lastUse = 0;
        DWORD fvf = 0;
        UINT stride = 0, stages = 0;
        // One flag per vertex of the source buffer, nonzero once that vertex is processed and
        // uploaded. Its size is also the vertex count that fixes the array offsets in the GL
        // buffer.
        std::vector<uint8_t> done;
        d3d8::ProcessedVertices data;
        GLuint buffer = 0;
    };
    // Where a draw's attributes come from: a GL buffer laid out as
    // ProcessedVertices (one array after the other), or memory.
    struct VertexSource {
        // Borrowed from the scratch storage or a cache entry, so it must not be kept beyond the
        // current draw.
        const d3d8::ProcessedVertices* data = nullptr;
        GLuint buffer = 0;
        size_t count = 0;
    };

    bool Usable();
    bool BuildFramebuffers(int sampleCount, std::string* error);
    void DeleteFramebuffers();
    void Resolve();
    VertexSource Vertices(const DeviceState& state, const DrawCall& call, const d3d8::VertexLayout& layout,
                          UINT stages);
    void Upload(VertexEntry& e, UINT first, UINT count);
    void Evict(uint64_t serial);
    void ApplyRaster(const DeviceState& state, bool pretransformed);
    void ApplyTransforms(const DeviceState& state, bool pretransformed);
    void ApplyStages(const DeviceState& state, UINT stages);
    void SetArrays(const VertexSource& v, UINT stages, bool specular);

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::thread::id thread;
    Functions gl;
    UINT width = 0, height = 0;
    bool hasDepth = false, hasStencil = false, fullscreen = false;
    D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
    GLenum colourStorage = GL_RGB8;
    // The sample count actually in use after clamping to the driver's limit; 0 means no
    // multisampling.
    int samples = 0;
    // Without multisampling resolveFbo holds the same name as drawFbo, which Resolve and
    // DeleteFramebuffers both test for.
    GLuint drawFbo = 0, resolveFbo = 0, colourRb = 0, depthRb = 0, resolveRb = 0;
    std::unique_ptr<TextureCache> textures;
    std::unordered_map<uint64_t, VertexEntry> vertexCache;
    // Holds the vertices of draws that have no source buffer, and is overwritten by the next such
    // draw.
    d3d8::ProcessedVertices scratch;
    std::vector<uint32_t> indexScratch;
    uint64_t useCounter = 0;
};

// On failure it returns false with the work half done and leaves the cleanup to the destructor,
// which copes with members that were never set. The window is stored first so that it is released
// in that case too.
bool GLRenderer::Init(const RendererSetup& setup, std::string* error) {
    window = setup.window;
    thread = std::this_thread::get_id();
    const D3DPRESENT_PARAMETERS& pp = setup.present;
    width = pp.BackBufferWidth;
    height = pp.BackBufferHeight;
    hasDepth = pp.EnableAutoDepthStencil != FALSE;
    depthFormat = pp.AutoDepthStencilFormat;
    hasStencil = hasDepth && d3d8::DepthHasStencil(depthFormat);
    colourStorage = pp.BackBufferFormat == D3DFMT_A8R8G8B8 ? GL_RGBA8 : GL_RGB8;
    if (!window) {
        *error = "the device window has no SDL window";
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    context = SDL_GL_CreateContext(window);
    if (!context) {
        *error = std::string("no OpenGL context: ") + SDL_GetError();
        return false;
    }
    std::string missing;
    // The entry points can be looked up only once a context is current, which SDL_GL_CreateContext
    // has just seen to.
    if (!gl.Load(&missing)) {
        *error = "the OpenGL driver lacks " + missing;
        return false;
    }
    // The D3D multisample values equal their sample counts, so D3DMULTISAMPLE_4_SAMPLES asks for
    // 4. A driver without multisampled renderbuffers gets 0.
    int wanted = pp.MultiSampleType == D3DMULTISAMPLE_NONE ? 0 : int(pp.MultiSampleType);
    if (!gl.RenderbufferStorageMultisample) wanted = 0;
    if (!BuildFramebuffers(wanted, error)) {
        // Without multisampling rather than without a device.
        if (wanted == 0 || !BuildFramebuffers(0, error)) return false;
    }
    textures = std::make_unique<TextureCache>(gl);
    // ApplyTransforms loads the projection and modelview matrices but no texture matrix, so these
    // are set to identity once for the units in use.
    for (int unit = 0; unit < gl.maxUnits && unit < int(D3D_TEXTURE_STAGE_COUNT); ++unit) {
        gl.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
    }
    gl.ActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Direct3D takes a flat-shaded primitive's colour from its first vertex, whereas GL defaults
    // to the last. Drivers without the call keep GL's default.
    if (gl.ProvokingVertex) gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    // Vertical sync as the interval asks (a windowed device's default waits
    // for one retrace too, where the driver allows); the device keeps its
    // presents a period apart as well, where the driver does not wait.
    const DWORD interval = pp.FullScreen_PresentationInterval;
    // An interval of two falls back to one when the driver refuses it, since SDL returns nonzero
    // for an unsupported interval.
    if (interval == D3DPRESENT_INTERVAL_IMMEDIATE)
        SDL_GL_SetSwapInterval(0);
    else if (interval != D3DPRESENT_INTERVAL_TWO || SDL_GL_SetSwapInterval(2) != 0)
        SDL_GL_SetSwapInterval(1);
    if (setup.changeDisplayMode && internal::HaveRealDisplay()) {
        SDL_DisplayMode mode{};
        mode.w = int(width);
        mode.h = int(height);
        mode.refresh_rate = int(setup.refreshRate);
        SDL_SetWindowDisplayMode(window, &mode);
        // Remembered only on success, so that the destructor leaves fullscreen just when it was
        // really entered.
        fullscreen = SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
    }
    return true;
}

GLRenderer::~GLRenderer() {
    if (context) {
        // GL objects can be deleted only while their context is current, so the textures, buffers
        // and framebuffers go first, then the context, and the window last.
        if (SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(window, context);
        textures.reset();
        for (auto& [serial, e] : vertexCache)
            if (e.buffer) gl.DeleteBuffers(1, &e.buffer);
        DeleteFramebuffers();
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    }
    if (fullscreen) SDL_SetWindowFullscreen(window, 0);
    if (window) internal::ReleaseSdlWindow(window);
}

// Starts by deleting what an earlier call built, which lets Init call it again with 0 samples
// after a failed attempt. A request for 8 samples on a driver limited to 4 builds 4. On failure
// the partial objects remain recorded for DeleteFramebuffers.
bool GLRenderer::BuildFramebuffers(int sampleCount, std::string* error) {
    DeleteFramebuffers();
    GLint maxSamples = 0;
    if (sampleCount > 0) glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(sampleCount, int(maxSamples));
    auto storage = [&](GLuint rb, GLenum format, int count) {
        gl.BindRenderbuffer(GL_RENDERBUFFER, rb);
        if (count > 0)
            gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, count, format, GLsizei(width), GLsizei(height));
        else
            gl.RenderbufferStorage(GL_RENDERBUFFER, format, GLsizei(width), GLsizei(height));
    };
    gl.GenFramebuffers(1, &drawFbo);
    gl.GenRenderbuffers(1, &colourRb);
    gl.BindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    storage(colourRb, colourStorage, samples);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourRb);
    if (hasDepth) {
        gl.GenRenderbuffers(1, &depthRb);
        storage(depthRb, DepthStorage(depthFormat), samples);
        // Depth and stencil share one renderbuffer, so a format with stencil is attached to both
        // points at once.
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                   GL_RENDERBUFFER, depthRb);
    }
    bool ok = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A multisampled framebuffer can't be read with glReadPixels or blitted at another size, so a
    // single-sampled copy of equal size is set up for Present and ReadBack.
    if (ok && samples > 0) {
        gl.GenFramebuffers(1, &resolveFbo);
        gl.GenRenderbuffers(1, &resolveRb);
        gl.BindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        storage(resolveRb, colourStorage, 0);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb);
        ok = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    } else {
        // Also taken when the draw framebuffer is incomplete; sharing the name keeps the later
        // deletion from counting it twice.
        resolveFbo = drawFbo;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    if (!ok) *error = "the back buffer's framebuffer is incomplete";
    return ok;
}

void GLRenderer::DeleteFramebuffers() {
    if (resolveFbo && resolveFbo != drawFbo) gl.DeleteFramebuffers(1, &resolveFbo);
    if (drawFbo) gl.DeleteFramebuffers(1, &drawFbo);
    for (GLuint* rb : {&colourRb, &depthRb, &resolveRb})
        if (*rb) gl.DeleteRenderbuffers(1, rb);
    // Zeroing the names makes a second call harmless: the destructor may run after a failed build
    // has already cleared them.
    drawFbo = resolveFbo = colourRb = depthRb = resolveRb = 0;
}

bool GLRenderer::Usable() {
    // The context lives on the thread that made the device.
    if (!context || std::this_thread::get_id() != thread) return false;
    // Another renderer or window may have made its own context current since the last call, so
    // this is checked each time rather than assumed.
    if (SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(window, context);
    gl.BindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    return true;
}

// Averages the samples into the single-sampled framebuffer. GL wants equal rectangles for a
// multisample blit, so scaling is left to the second blit in Present. drawFbo is bound again at
// the end because drawing continues there.
void GLRenderer::Resolve() {
    if (resolveFbo == drawFbo) return;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    gl.BlitFramebuffer(0, 0, GLint(width), GLint(height), 0, 0, GLint(width), GLint(height), GL_COLOR_BUFFER_BIT,
                       GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, drawFbo);
}

HRESULT GLRenderer::Clear(const DeviceState&, const std::vector<RECT>& rects, DWORD flags, D3DCOLOR colour, float z,
                          DWORD stencil) {
    if (!Usable()) return D3DERR_INVALIDCALL;
    // Flags for a buffer the device lacks are dropped here instead of failing the call.
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
        bits |= GL_COLOR_BUFFER_BIT;
        // glClear obeys the write masks, so those left by the last draw have to be opened first.
        // ApplyRaster sets the masks it needs again before the next draw.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // D3DCOLOR is packed as alpha, red, green, blue from the top byte down: 0x80FF0000 clears
        // to red 1.0 with alpha 128/255, about 0.5.
        glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                     float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
    }
    if ((flags & D3DCLEAR_ZBUFFER) && hasDepth) {
        bits |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        glClearDepth(z);
    }
    if ((flags & D3DCLEAR_STENCIL) && hasStencil) {
        bits |= GL_STENCIL_BUFFER_BIT;
        glStencilMask(0xFFFFFFFFu);
        glClearStencil(GLint(stencil & 0xFF));
    }
    glEnable(GL_SCISSOR_TEST);
    // The scissor confines glClear to one rectangle at a time; an empty list clears nothing. The
    // top coordinate serves directly as GL's y because row 0 is the image's top: (10, 20)-(110,
    // 70) becomes x 10, y 20, 100 wide and 50 high.
    for (const RECT& r : rects) {
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(bits);
    }
    glDisable(GL_SCISSOR_TEST);
    return D3D_OK;
}

namespace {
// Offsets of the arrays of ProcessedVertices in a GL buffer of count vertices.
size_t DiffuseOffset(size_t count) { return count * 16; }
size_t SpecularOffset(size_t count) { return count * 20; }
// For 100 vertices the positions start at 0, diffuse at 1600, specular at 2000, stage 0 at 2400
// and stage 1 at 4000. Passing the number of stages gives the end of the last array, here 5600 for
// two, which Vertices uses as the buffer's size.
size_t TexOffset(size_t count, UINT stage) { return count * 24 + size_t(stage) * count * 16; }
}  // namespace

// Copies one run of processed vertices into the GL buffer, array by array. The buffer must already
// have storage for the entry's full vertex count, and the run must have been processed.
void GLRenderer::Upload(VertexEntry& e, UINT first, UINT count) {
    // The array offsets depend on the entry's full vertex count, not on the length of the run
    // being written.
    const size_t total = e.done.size();
    const d3d8::ProcessedVertices& v = e.data;
    gl.BindBuffer(GL_ARRAY_BUFFER, e.buffer);
    gl.BufferSubData(GL_ARRAY_BUFFER, GLintptr(size_t(first) * 16), GLsizeiptr(size_t(count) * 16),
                     &v.position[size_t(first) * 4]);
    gl.BufferSubData(GL_ARRAY_BUFFER, GLintptr(DiffuseOffset(total) + size_t(first) * 4), GLsizeiptr(size_t(count) * 4),
                     &v.diffuse[first]);
    gl.BufferSubData(GL_ARRAY_BUFFER, GLintptr(SpecularOffset(total) + size_t(first) * 4),
                     GLsizeiptr(size_t(count) * 4), &v.specular[first]);
    for (UINT s = 0; s < e.stages; ++s)
        gl.BufferSubData(GL_ARRAY_BUFFER, GLintptr(TexOffset(total, s) + size_t(first) * 16),
                         GLsizeiptr(size_t(count) * 16), &v.tex[s][size_t(first) * 4]);
}

// An unknown serial is ignored, so released resources that were never drawn from need no special
// case. Erasing the entry ends the life of any VertexSource that points to it.
void GLRenderer::Evict(uint64_t serial) {
    auto it = vertexCache.find(serial);
    if (it == vertexCache.end()) return;
    if (it->second.buffer) gl.DeleteBuffers(1, &it->second.buffer);
    vertexCache.erase(it);
}

// Turns the draw's vertex range into processed vertices, reusing earlier work where it can. The
// result keeps the source's vertex numbering, so the draw's indices apply to it unchanged.
GLRenderer::VertexSource GLRenderer::Vertices(const DeviceState& state, const DrawCall& call,
                                              const d3d8::VertexLayout& layout, UINT stages) {
    const d3d8::VertexProcessor processor(state, layout, stages, width, height);
    // Serial 0 marks vertices that come without a cacheable buffer. With lowest 10 and highest 13,
    // scratch is sized to 14 and four vertices are processed from number 10. The GL buffer stays
    // 0, so SetArrays uses memory addresses.
    if (call.sourceSerial == 0) {
        scratch.Resize(call.highest + 1, stages);
        processor.Process(call.vertexData, call.stride, call.lowest, call.highest - call.lowest + 1, &scratch);
        return {&scratch, 0, 0};
    }
    // The cache holds at most 64 entries. Only a new serial can push out the least recently used
    // one, found by a linear scan.
    if (vertexCache.size() >= 64 && !vertexCache.count(call.sourceSerial)) {
        auto oldest = std::min_element(vertexCache.begin(), vertexCache.end(),
                                       [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        Evict(oldest->first);
    }
    // A serial not seen before creates an empty entry here; its vertex count of 0 then differs
    // from the call's, which sends it through the setup below.
    VertexEntry& e = vertexCache[call.sourceSerial];
    e.lastUse = ++useCounter;
    if (e.version != call.sourceVersion || e.epoch != state.vertexEpoch || e.fvf != state.fvf ||
        e.stride != call.stride || e.stages != stages || e.done.size() != call.vertexTotal) {
        e.version = call.sourceVersion;
        e.epoch = state.vertexEpoch;
        e.fvf = state.fvf;
        e.stride = call.stride;
        e.stages = stages;
        // Clearing the flags discards the old results, and vertices are then processed again only
        // as draws reach them.
        e.done.assign(call.vertexTotal, 0);
        e.data.Resize(call.vertexTotal, stages);
        // New storage each time, so that draws still queued keep what they read.
        if (!e.buffer) gl.GenBuffers(1, &e.buffer);
        gl.BindBuffer(GL_ARRAY_BUFFER, e.buffer);
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(TexOffset(call.vertexTotal, stages)), nullptr, GL_STREAM_DRAW);
    }
    // Only the vertices not yet processed for this content and state.
    for (UINT k = call.lowest; k <= call.highest;) {
        // Each pass finds a run of unprocessed vertices and handles it in one go. For the range 0
        // to 9 with 3 to 5 already done, it processes and uploads 0 to 2, then 6 to 9.
        if (e.done[k]) {
            ++k;
            continue;
        }
        UINT end = k;
        while (end <= call.highest && !e.done[end]) e.done[end++] = 1;
        processor.Process(call.vertexData, call.stride, k, end - k, &e.data);
        Upload(e, k, end - k);
        k = end;
    }
    return {&e.data, e.buffer, e.done.size()};
}

// Sets the raster state afresh for each draw instead of tracking changes, which is why Clear and
// Present can alter masks and the viewport without restoring them.
void GLRenderer::ApplyRaster(const DeviceState& state, bool pretransformed) {
    const D3DVIEWPORT8& vp = state.viewport;
    // Pretransformed vertices are already placed on the whole target, so the device's viewport and
    // depth range must not be applied to them again.
    if (pretransformed) {
        glViewport(0, 0, GLsizei(width), GLsizei(height));
        glDepthRange(0.0, 1.0);
    } else {
        glViewport(GLint(vp.X), GLint(vp.Y), GLsizei(vp.Width), GLsizei(vp.Height));
        glDepthRange(vp.MinZ, vp.MaxZ);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);

    // Row 0 is the top row, so a triangle clockwise on the image is
    // counter-clockwise in GL's window coordinates.
    switch (state.RS(D3DRS_CULLMODE)) {
    // D3DCULL_CW removes triangles clockwise on the image. Those are counter-clockwise for GL, and
    // so front faces under the glFrontFace(GL_CCW) set by Init.
    case D3DCULL_CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    case D3DCULL_CCW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    default: glDisable(GL_CULL_FACE); break;
    }
    const DWORD fill = state.RS(D3DRS_FILLMODE);
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    glShadeModel(state.RS(D3DRS_SHADEMODE) == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);

    // With the depth test disabled GL doesn't write depth either, so the write mask needs no
    // setting in the other branch.
    if (hasDepth && state.RS(D3DRS_ZENABLE) != D3DZB_FALSE) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(Compare(state.RS(D3DRS_ZFUNC)));
        glDepthMask(state.RS(D3DRS_ZWRITEENABLE) ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    const DWORD bias = state.RS(D3DRS_ZBIAS);
    if (bias) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // A larger D3D bias brings a surface nearer, and nearer means less depth, hence the minus
        // sign: a bias of 3 gives -3 offset units. Values above 16 count as 16.
        glPolygonOffset(0.0f, -float(std::min<DWORD>(bias, 16)));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    if (state.RS(D3DRS_ALPHATESTENABLE)) {
        glEnable(GL_ALPHA_TEST);
        // The reference is an 8-bit value, so 0x80 becomes 128/255, about 0.502.
        glAlphaFunc(Compare(state.RS(D3DRS_ALPHAFUNC)), float(state.RS(D3DRS_ALPHAREF) & 0xFF) / 255.0f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    if (state.RS(D3DRS_ALPHABLENDENABLE)) {
        glEnable(GL_BLEND);
        DWORD src = state.RS(D3DRS_SRCBLEND), dst = state.RS(D3DRS_DESTBLEND);
        GLenum s = BlendFactor(src), d = BlendFactor(dst);
        // These two source values override the destination factor as well, whatever
        // D3DRS_DESTBLEND says.
        if (src == D3DBLEND_BOTHSRCALPHA) s = GL_SRC_ALPHA, d = GL_ONE_MINUS_SRC_ALPHA;
        if (src == D3DBLEND_BOTHINVSRCALPHA) s = GL_ONE_MINUS_SRC_ALPHA, d = GL_SRC_ALPHA;
        glBlendFunc(s, d);
        gl.BlendEquation(BlendEquation(state.RS(D3DRS_BLENDOP)));
    } else {
        glDisable(GL_BLEND);
    }
    if (hasStencil && state.RS(D3DRS_STENCILENABLE)) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(Compare(state.RS(D3DRS_STENCILFUNC)), GLint(state.RS(D3DRS_STENCILREF) & 0xFF),
                      state.RS(D3DRS_STENCILMASK));
        glStencilOp(StencilOp(state.RS(D3DRS_STENCILFAIL)), StencilOp(state.RS(D3DRS_STENCILZFAIL)),
                    StencilOp(state.RS(D3DRS_STENCILPASS)));
        glStencilMask(state.RS(D3DRS_STENCILWRITEMASK));
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    const DWORD mask = state.RS(D3DRS_COLORWRITEENABLE);
    glColorMask((mask & D3DCOLORWRITEENABLE_RED) != 0, (mask & D3DCOLORWRITEENABLE_GREEN) != 0,
                (mask & D3DCOLORWRITEENABLE_BLUE) != 0, (mask & D3DCOLORWRITEENABLE_ALPHA) != 0);
    if (state.RS(D3DRS_DITHERENABLE))
        glEnable(GL_DITHER);
    else
        glDisable(GL_DITHER);
    // Render states are DWORDs, so the point size arrives as a float's bit pattern, not as an
    // integer: 0x3F800000 stands for 1.0.
    const float size = d3d8::BitsFloat(state.RS(D3DRS_POINTSIZE));
    glPointSize(std::clamp(size, std::max(1.0f, d3d8::BitsFloat(state.RS(D3DRS_POINTSIZE_MIN))),
                           std::max(1.0f, d3d8::BitsFloat(state.RS(D3DRS_POINTSIZE_MAX)))));
    if (samples > 0) {
        if (state.RS(D3DRS_MULTISAMPLEANTIALIAS))
            glEnable(GL_MULTISAMPLE);
        else
            glDisable(GL_MULTISAMPLE);
    }
}

void GLRenderer::ApplyTransforms(const DeviceState& state, bool pretransformed) {
    glMatrixMode(GL_PROJECTION);
    // With both matrices at identity the processed positions reach GL as clip coordinates.
    if (pretransformed) {
        glLoadIdentity();
    } else {
        // D3D's row-vector matrices read as GL's column-major ones directly.
        glLoadMatrixf(kDepthAndFlip);
        // The projection acts on a vertex first and the flip after it, as GL applies the matrix
        // multiplied last before the others. A D3D depth of 0.25 becomes 2 * 0.25 - 1 = -0.5,
        // which GL's depth range of 0 to 1 turns back into 0.25.
        glMultMatrixf(&state.projection.m[0][0]);
    }
    glMatrixMode(GL_MODELVIEW);
    if (pretransformed) {
        glLoadIdentity();
    } else {
        // World stands before view because D3D multiplies row vectors from the left.
        const D3DMATRIX worldView = d3d8::Multiply(state.world[0], state.view);
        glLoadMatrixf(&worldView.m[0][0]);
    }
}

// Binds a texture and combiner for each active stage and switches texturing off on the remaining
// units, so that nothing from an earlier draw is still sampled. Unit 0 is active again on return.
void GLRenderer::ApplyStages(const DeviceState& state, UINT stages) {
    const int units = std::min<int>(gl.maxUnits, D3D_TEXTURE_STAGE_COUNT);
    for (int unit = 0; unit < units; ++unit) {
        gl.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
        if (UINT(unit) < stages) {
            glEnable(GL_TEXTURE_2D);
            textures->Bind(state.textures[unit], state.stageStates[unit]);
            ApplyStageCombiner(state.stageStates[unit], state.RS(D3DRS_TEXTUREFACTOR));
        } else {
            glDisable(GL_TEXTURE_2D);
        }
    }
    gl.ActiveTexture(GL_TEXTURE0);
}

// Points GL at the processed arrays. Buffer 0 unbinds GL_ARRAY_BUFFER, and the same calls then
// take plain memory addresses, so that memory must stay unchanged until the draw is issued.
void GLRenderer::SetArrays(const VertexSource& v, UINT stages, bool specular) {
    // From the GL buffer the pointers are offsets into it.
    gl.BindBuffer(GL_ARRAY_BUFFER, v.buffer);
    const d3d8::ProcessedVertices& d = *v.data;
    auto at = [&](const void* memory, size_t offset) {
        return v.buffer ? reinterpret_cast<const void*>(offset) : memory;
    };
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(4, GL_FLOAT, 0, at(d.position.data(), 0));
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, at(d.diffuse.data(), DiffuseOffset(v.count)));
    if (specular) {
        glEnable(GL_COLOR_SUM);
        glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
        // Specular holds 4 bytes per vertex but a secondary colour takes three components, so the
        // stride of 4 steps over the last byte.
        gl.SecondaryColorPointer(3, GL_UNSIGNED_BYTE, 4, at(d.specular.data(), SpecularOffset(v.count)));
    } else {
        glDisable(GL_COLOR_SUM);
        // Arrays that aren't used must be disabled, or GL would go on reading the previous draw's
        // pointers.
        glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    }
    const int units = std::min<int>(gl.maxUnits, D3D_TEXTURE_STAGE_COUNT);
    for (int unit = 0; unit < units; ++unit) {
        // Texture coordinate arrays follow the client's active unit, which is separate from the
        // one ApplyStages selects.
        gl.ClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
        if (UINT(unit) < stages) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(4, GL_FLOAT, 0, at(d.tex[unit].data(), TexOffset(v.count, UINT(unit))));
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    gl.ClientActiveTexture(GL_TEXTURE0);
}

HRESULT GLRenderer::Draw(const DeviceState& state, const DrawCall& call) {
    if (!Usable()) return D3DERR_INVALIDCALL;
    const d3d8::VertexLayout layout = d3d8::DecodeVertexFormat(state.fvf);
    // One stage count serves the vertices, the combiners and the arrays; if they differed, a unit
    // could read coordinates that were never processed.
    const UINT stages = ActiveStages(state.stageStates, gl.maxUnits);
    // Comes before SetArrays because processing can replace the GL buffer and its storage.
    const VertexSource vertices = Vertices(state, call, layout, stages);
    ApplyRaster(state, layout.pretransformed);
    ApplyTransforms(state, layout.pretransformed);
    ApplyStages(state, stages);
    SetArrays(vertices, stages, state.RS(D3DRS_SPECULARENABLE) != FALSE);
    const GLenum mode = PrimitiveMode(call.type);
    if (!call.indices) {
        glDrawArrays(mode, GLint(call.firstVertex), GLsizei(call.elementCount));
    } else if (call.baseVertex == 0) {
        gl.DrawRangeElements(mode, call.lowest, call.highest, GLsizei(call.elementCount),
                             call.indices32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, call.indices);
    } else {
        // GL 2.1 has no base vertex for indexed draws, so it is added to the indices here: base
        // 100 with indices 0, 1, 2 gives 100, 101, 102. The copy is 32-bit because a sum may
        // exceed 65535. The lowest and highest values already include the base.
        indexScratch.resize(call.elementCount);
        for (UINT i = 0; i < call.elementCount; ++i) {
            const UINT index = call.indices32 ? static_cast<const uint32_t*>(call.indices)[i]
                                              : static_cast<const uint16_t*>(call.indices)[i];
            indexScratch[i] = uint32_t(call.baseVertex + index);
        }
        gl.DrawRangeElements(mode, call.lowest, call.highest, GLsizei(call.elementCount), GL_UNSIGNED_INT,
                             indexScratch.data());
    }
    return D3D_OK;
}

HRESULT GLRenderer::Present(const RECT* src, const RECT* dst) {
    if (!Usable()) return D3DERR_INVALIDCALL;
    int dw = 0, dh = 0;
    // The drawable size is in pixels and can differ from the back buffer, for instance on a
    // high-density display; the blit then scales.
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    Resolve();
    const RECT from = src ? *src : RECT{0, 0, LONG(width), LONG(height)};
    const RECT to = dst ? *dst : RECT{0, 0, dw, dh};
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor and the colour mask would also limit the clear, and the scissor the blit. The
    // clear leaves black around a destination smaller than the window.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The image's top row goes to the top of the window.
    const bool sameSize = from.right - from.left == to.right - to.left && from.bottom - from.top == to.bottom - to.top;
    // The source's y runs upward while the destination's runs downward, which flips the image. In
    // a window 600 pixels high, a full destination goes from y 600 to y 0, so row 0 lands at the
    // top. Linear filtering is used only when the sizes differ.
    gl.BlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, dh - to.top, to.right, dh - to.bottom,
                       GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window);
    gl.BindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    return D3D_OK;
}

bool GLRenderer::ReadBack(std::vector<uint32_t>* pixels, UINT* w, UINT* h) {
    if (!Usable()) return false;
    Resolve();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    pixels->assign(size_t(width) * height, 0);
    // Gives 0xAARRGGBB values with the image's top row first, without a flip, since that row is GL
    // row 0. Four-byte pixels leave no padding between rows under the pack alignment of 4.
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels->data());
    gl.BindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    if (w) *w = width;
    if (h) *h = height;
    return true;
}

// False means nothing was dropped, as on a thread that doesn't own the context; the cached objects
// for these serials then still exist.
bool GLRenderer::ResourcesReleased(const std::vector<uint64_t>& serials) {
    if (!Usable()) return false;
    for (uint64_t serial : serials) {
        textures->Forget(serial);
        Evict(serial);
    }
    return true;
}

}  // namespace

std::unique_ptr<d3d8::Renderer> CreateRenderer(const RendererSetup& setup, std::string* error) {
    auto renderer = std::make_unique<GLRenderer>();
    std::string reason;
    // A failed renderer is destroyed on return, and its destructor releases the window too, so the
    // caller must not go on using it. The reason goes through a local string because error may be
    // null.
    if (!renderer->Init(setup, &reason)) {
        if (error) *error = reason;
        return nullptr;
    }
    return renderer;
}

int MaxSamples() {
    // The probe makes a window, which only the main thread may.
    if (!internal::IsMainThread()) return 0;
    static std::once_flag once;
    static int samples = 0;
    // Runs once per process, so a probe that fails leaves the answer at 0 for good.
    std::call_once(once, [] {
        if (!internal::EnsureVideo()) return;
        // Creating the probe's context makes it current, so the caller's window and context are
        // noted here and restored at the end.
        SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext previous = SDL_GL_GetCurrentContext();
        SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!probe) return;
        if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
            GLint value = 0;
            glGetIntegerv(GL_MAX_SAMPLES, &value);
            samples = value;
            SDL_GL_MakeCurrent(probe, nullptr);
            SDL_GL_DeleteContext(context);
        }
        SDL_DestroyWindow(probe);
        if (previous) SDL_GL_MakeCurrent(previousWindow, previous);
    });
    return samples;
}

}  // namespace platform::gl
