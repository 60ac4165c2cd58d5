/*
 * Keeps one GL texture for each Direct3D texture that has been bound, keyed by serial number, and
 * sets the sampler state a stage asks for. Bind looks up or creates the entry, calls Upload when
 * the stored version differs from the texture's, and then applies filters, addressing and level
 * limits. A one-texel white texture stands in when there is no texture or nothing has been
 * uploaded yet. Construction, destruction and every method that touches GL need the context to be
 * current.
 */
#include "platform/gl/GLTextures.h"

#include "platform/d3d8/Formats.h"
#include "platform/d3d8/States.h"
#include "platform/internal.h"

#include <algorithm>

namespace platform::gl {

namespace {

// A non-zero compressed selects the block-compressed path in TextureCache::Upload, and the other
// fields are then unused.
struct Upload {
    GLint internal;
    GLenum format;
    GLenum type;
    UINT bytes;           // per texel; 0 for compressed
    GLenum compressed = 0;
};

// How each format goes to the driver, which converts it.
bool UploadOf(D3DFORMAT f, Upload* u) {
    switch (f) {
    // The packed _REV types read a texel as one integer with blue in its lowest bits, which is
    // D3D's layout on either byte order.
    case D3DFMT_A8R8G8B8: *u = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4}; return true;
    // An internal format without alpha makes sampling return alpha 1, whatever the X bits hold.
    case D3DFMT_X8R8G8B8: *u = {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4}; return true;
    case D3DFMT_R8G8B8: *u = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3}; return true;
    case D3DFMT_R5G6B5: *u = {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2}; return true;
    case D3DFMT_X1R5G5B5: *u = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2}; return true;
    case D3DFMT_A1R5G5B5: *u = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2}; return true;
    case D3DFMT_A4R4G4B4: *u = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2}; return true;
    case D3DFMT_X4R4G4B4: *u = {GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2}; return true;
    case D3DFMT_A8: *u = {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, 1}; return true;
    case D3DFMT_L8: *u = {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1}; return true;
    case D3DFMT_A8L8: *u = {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2}; return true;
    case D3DFMT_DXT1: *u = {0, 0, 0, 0, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT}; return true;
    // DXT2 and DXT3 share a block layout and differ only in whether colour is premultiplied by
    // alpha; the same goes for DXT4 and DXT5.
    case D3DFMT_DXT2:
    case D3DFMT_DXT3: *u = {0, 0, 0, 0, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT}; return true;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: *u = {0, 0, 0, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT}; return true;
    default: return false;
    }
}

GLint Wrap(DWORD mode, bool mirrorClamp) {
    switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    // Without the mirror-clamp mode, edge clamping still gives the same picture for coordinates
    // from 0 to 1.
    case D3DTADDRESS_MIRRORONCE: return mirrorClamp ? GL_MIRROR_CLAMP_TO_EDGE : GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

}  // namespace

TextureCache::TextureCache(const Functions& functions) : gl(functions) {
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    const uint32_t texel = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &texel);
    // GL's default minification filter expects mipmaps, and with it this single-level texture
    // would be incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

TextureCache::~TextureCache() {
    for (auto& [serial, e] : entries) glDeleteTextures(1, &e.name);
    glDeleteTextures(1, &white);
}

// An unknown serial is ignored, so a texture that was never bound may be forgotten too.
void TextureCache::Forget(uint64_t serial) {
    auto it = entries.find(serial);
    if (it == entries.end()) return;
    glDeleteTextures(1, &it->second.name);
    entries.erase(it);
}

// The early returns leave version and levels as they were, so a new entry stays at 0 levels, Bind
// shows white and the upload is tried again at a later Bind.
void TextureCache::Upload(const d3d8::Texture& texture, Entry& entry) {
    // The struct keyword is needed because the method of the same name hides the type here.
    struct Upload u;
    if (!UploadOf(texture.Format(), &u)) return;
    if (u.compressed && !gl.s3tc) {
        internal::ReportToStderr("OpenGL", "compressed textures are not supported by this driver");
        return;
    }
    glBindTexture(GL_TEXTURE_2D, entry.name);
    // Rows of small texels need not start on the four-byte boundaries GL assumes by default.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const auto& levels = texture.Levels();
    for (size_t i = 0; i < levels.size(); ++i) {
        const d3d8::Texture::Level& l = levels[i];
        if (u.compressed) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            gl.CompressedTexImage2D(GL_TEXTURE_2D, GLint(i), u.compressed, GLsizei(l.width), GLsizei(l.height), 0,
                                    GLsizei(l.data.size()), l.data.data());
        } else {
            // GL counts row length in texels, not bytes: a pitch of 512 with 2-byte texels gives
            // 256.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(l.pitch / u.bytes));
            glTexImage2D(GL_TEXTURE_2D, GLint(i), u.internal, GLsizei(l.width), GLsizei(l.height), 0, u.format, u.type,
                         l.data.data());
        }
    }
    // Unpack settings belong to the whole context, so GL's defaults are put back for other
    // uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    entry.levels = GLint(levels.size());
    entry.version = texture.Version();
}

void TextureCache::Bind(const d3d8::Texture* texture, const DWORD* s) {
    GLint levels = 1;
    if (!texture) {
        glBindTexture(GL_TEXTURE_2D, white);
    } else {
        Entry& e = entries[texture->Serial()];
        if (!e.name) glGenTextures(1, &e.name);
        // A level being filled on another thread waits for its unlock.
        if (e.version != texture->Version() && !texture->AnyLevelLocked()) Upload(*texture, e);
        // Zero levels means no upload has succeeded yet.
        if (e.levels == 0) {
            glBindTexture(GL_TEXTURE_2D, white);
        } else {
            glBindTexture(GL_TEXTURE_2D, e.name);
            levels = e.levels;
        }
        // The more restrictive of the texture's LOD and the stage's limit wins, capped at the last
        // level: with 4 levels, 2 and 0 give 2, while 9 gives 3.
        const GLint base = std::min<GLint>(GLint(std::max(texture->Lod(), s[D3DTSS_MAXMIPLEVEL])), levels - 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
        // Ending the chain at the last uploaded level keeps a texture complete even if its levels
        // stop before 1x1.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    }
    const DWORD mag = s[D3DTSS_MAGFILTER], min = s[D3DTSS_MINFILTER], mip = s[D3DTSS_MIPFILTER];
    // Filter values above LINEAR, such as ANISOTROPIC, count as linear.
    const bool magLinear = mag >= D3DTEXF_LINEAR, minLinear = min >= D3DTEXF_LINEAR;
    // Mipmap filters are chosen only when there is more than one level: LINEAR with a POINT mip
    // filter gives GL_LINEAR_MIPMAP_NEAREST, and mip filter NONE samples the base level alone.
    GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    if (levels > 1 && mip == D3DTEXF_POINT) minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (levels > 1 && mip >= D3DTEXF_LINEAR) minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    // GL keeps these settings in the texture object, not the unit, so each Bind writes them again
    // in case another stage left different ones.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap(s[D3DTSS_ADDRESSU], gl.mirrorClamp));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap(s[D3DTSS_ADDRESSV], gl.mirrorClamp));
    const DWORD border = s[D3DTSS_BORDERCOLOR];
    const GLfloat colour[4] = {float((border >> 16) & 0xFF) / 255.0f, float((border >> 8) & 0xFF) / 255.0f,
                               float(border & 0xFF) / 255.0f, float(border >> 24) / 255.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, colour);
    // The state holds the bits of a float in a DWORD, so it is reinterpreted, not converted.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, d3d8::BitsFloat(s[D3DTSS_MIPMAPLODBIAS]));
    if (gl.anisotropic) {
        // Without an anisotropic filter the value returns to 1, clearing what an earlier Bind set;
        // GL rejects values below 1, hence the clamp.
        const bool aniso = min == D3DTEXF_ANISOTROPIC || mag == D3DTEXF_ANISOTROPIC;
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        aniso ? float(std::clamp<DWORD>(s[D3DTSS_MAXANISOTROPY], 1, 16)) : 1.0f);
    }
}

}  // namespace platform::gl
