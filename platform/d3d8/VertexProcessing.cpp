/*
 * Runs the fixed-function vertex stage on the CPU: lighting, vertex colours and texture
 * coordinates, with positions passed on for drawing. The constructor reads the device state once
 * and works out whatever is the same for all vertices, such as the normal matrix and the lights in
 * eye space. Process then walks a range of vertices and calls Shade for the lit ones. A change of
 * state needs a new processor, and the output must be given its size with Resize before Process
 * writes into it by index.
 */
#include "platform/d3d8/VertexProcessing.h"

#include "platform/d3d8/MatrixMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::d3d8 {

namespace {

// Vertex records may start at any byte, so values are copied out instead of being read through a
// typed pointer.
DWORD ReadDword(const BYTE* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}

// Fills only the first n values; the rest keep what the caller put there as defaults.
void ReadFloats(const BYTE* p, float* out, UINT n) { std::memcpy(out, p, 4 * n); }

// D3DCOLOR (0xAARRGGBB) to the bytes r, g, b, a in memory order.
uint32_t ToRgbaBytes(DWORD argb) {
    // Red and blue change places, green and alpha stay: 0x80FF2010 becomes 0x801020FF, which a
    // little-endian machine stores as FF 20 10 80.
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16) | (argb & 0xFF000000u);
}

// Clamps before scaling, so overbright light saturates at 255 instead of spilling into the next
// channel. 0.5 gives 127.5 and rounds to 128.
uint32_t Byte(float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// Positions and texture coordinates take four floats per vertex. Stages beyond the given count are
// emptied, so no old coordinates remain from an earlier use.
void ProcessedVertices::Resize(UINT count, UINT stages) {
    position.resize(size_t(count) * 4);
    diffuse.resize(count);
    specular.resize(count);
    for (UINT i = 0; i < D3D_TEXTURE_STAGE_COUNT; ++i) tex[i].resize(i < stages ? size_t(count) * 4 : 0);
}

VertexProcessor::VertexProcessor(const DeviceState& state, const VertexLayout& l, UINT stageCount, UINT w, UINT h)
    : layout(l), stages(std::min<UINT>(stageCount, D3D_TEXTURE_STAGE_COUNT)), targetWidth(float(w)),
      targetHeight(float(h)) {
    // Pretransformed vertices skip lighting, generated coordinates and texture matrices; the
    // settings for these are forced off here and in the stage loop.
    const bool transformed = !layout.pretransformed;
    lit = transformed && state.RS(D3DRS_LIGHTING) != FALSE;
    worldView = Multiply(state.world[0], state.view);

    for (UINT s = 0; s < stages; ++s) {
        StageCoords& c = coords[s];
        const DWORD index = state.TSS(s, D3DTSS_TEXCOORDINDEX);
        // The low word picks the coordinate set, the high word the way coordinates are generated:
        // 0x00010002 means set 2 with camera-space normals.
        c.set = index & 0xFFFF;
        c.mode = transformed ? index & 0xFFFF0000u : 0;
        const DWORD flags = state.TSS(s, D3DTSS_TEXTURETRANSFORMFLAGS);
        // The count sits in the low byte and the projected flag above it, so COUNT3 with PROJECTED
        // gives 3. The limit of 4 keeps the later index count - 1 inside the four results.
        c.count = transformed ? std::min<DWORD>(flags & 0xFF, 4) : 0;
        c.projected = c.count > 0 && (flags & D3DTTFF_PROJECTED);
        c.matrix = state.texture[s];
        if (c.mode != D3DTSS_TCI_PASSTHRU) needEye = true;
    }
    if (lit) needEye = true;
    // Everything below is read only for lit vertices or generated coordinates, and both of these
    // set needEye.
    if (!needEye) return;

    // Normals go through the inverse transpose of the upper 3 x 3.
    const D3DMATRIX& m = worldView;
    // The name hh is used because h is already the height parameter.
    const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, hh = m._32, i = m._33;
    const float det = a * (e * i - f * hh) - b * (d * i - f * g) + c * (d * hh - e * g);
    // A matrix that flattens space has no inverse. The normal matrix then becomes zero, so lights
    // add no diffuse part but their ambient part remains.
    const float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // Rows of (M^-1)^T are the cofactors of M divided by the determinant.
    const float cof[3][3] = {{e * i - f * hh, -(d * i - f * g), d * hh - e * g},
                             {-(b * i - c * hh), a * i - c * g, -(a * hh - b * g)},
                             {b * f - c * e, -(a * f - c * d), a * e - b * d}};
    // Scaling x by 2 gives determinant 2 and cofactors 1, 2, 2 on the diagonal, so normals are
    // scaled by 0.5, 1, 1 and stay perpendicular to the stretched surface.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) normalMatrix[r][k] = cof[r][k] * inv;

    auto colour = [](const D3DCOLORVALUE& v) { return Colour{v.r, v.g, v.b, v.a}; };
    const DWORD ambient = state.RS(D3DRS_AMBIENT);
    globalAmbient = {float((ambient >> 16) & 0xFF) / 255.0f, float((ambient >> 8) & 0xFF) / 255.0f,
                     float(ambient & 0xFF) / 255.0f, float(ambient >> 24) / 255.0f};
    material = state.material;
    const bool vertexColours = state.RS(D3DRS_COLORVERTEX) != FALSE;
    // Falls back to the material when vertex colours are off or the vertex lacks the colour asked
    // for. This is settled once here, not for each vertex.
    auto source = [&](D3DRENDERSTATETYPE rs) {
        DWORD s = vertexColours ? state.RS(rs) : DWORD(D3DMCS_MATERIAL);
        if (s == D3DMCS_COLOR1 && layout.diffuse < 0) s = D3DMCS_MATERIAL;
        if (s == D3DMCS_COLOR2 && layout.specular < 0) s = D3DMCS_MATERIAL;
        return s;
    };
    diffuseSource = source(D3DRS_DIFFUSEMATERIALSOURCE);
    ambientSource = source(D3DRS_AMBIENTMATERIALSOURCE);
    specularSource = source(D3DRS_SPECULARMATERIALSOURCE);
    emissiveSource = source(D3DRS_EMISSIVEMATERIALSOURCE);
    specularOn = state.RS(D3DRS_SPECULARENABLE) != FALSE;
    localViewer = state.RS(D3DRS_LOCALVIEWER) != FALSE;
    normalize = state.RS(D3DRS_NORMALIZENORMALS) != FALSE;

    const D3DMATRIX& v = state.view;
    // The map is ordered by light index, so when more than eight lights are enabled, the eight
    // with the lowest indices count.
    for (const auto& [index, slot] : state.lights) {
        if (!slot.enabled || lights.size() >= 8) continue;
        const D3DLIGHT8& src = slot.light;
        struct Light l {};
        l.type = src.Type;
        l.diffuse = colour(src.Diffuse);
        l.specular = colour(src.Specular);
        l.ambient = colour(src.Ambient);
        const D3DVECTOR& p = src.Position;
        // Positions include the translation in the fourth row; the directions below leave it out,
        // since moving the camera does not turn a light.
        l.position = {p.x * v._11 + p.y * v._21 + p.z * v._31 + v._41, p.x * v._12 + p.y * v._22 + p.z * v._32 + v._42,
                      p.x * v._13 + p.y * v._23 + p.z * v._33 + v._43};
        const D3DVECTOR& dir = src.Direction;
        Vec3 d3{dir.x * v._11 + dir.y * v._21 + dir.z * v._31, dir.x * v._12 + dir.y * v._22 + dir.z * v._32,
                dir.x * v._13 + dir.y * v._23 + dir.z * v._33};
        const float len = std::sqrt(d3.x * d3.x + d3.y * d3.y + d3.z * d3.z);
        // A zero direction is kept as it is, which avoids dividing by zero.
        if (len > 0) d3 = {d3.x / len, d3.y / len, d3.z / len};
        l.direction = d3;
        l.range = src.Range;
        l.falloff = src.Falloff;
        l.att0 = src.Attenuation0;
        l.att1 = src.Attenuation1;
        l.att2 = src.Attenuation2;
        // The cone angles are full angles, so they are halved. Storing cosines lets Shade compare
        // them with a dot product without computing an angle per vertex.
        l.cosHalfTheta = std::cos(src.Theta / 2);
        l.cosHalfPhi = std::cos(src.Phi / 2);
        lights.push_back(l);
    }
}

// An offset of -1 covers both the material as source and a colour missing from the vertex.
VertexProcessor::Colour VertexProcessor::Source(DWORD source, const Colour& fromMaterial, const BYTE* vertex) const {
    int offset = source == D3DMCS_COLOR1 ? layout.diffuse : source == D3DMCS_COLOR2 ? layout.specular : -1;
    if (offset < 0) return fromMaterial;
    const DWORD c = ReadDword(vertex + offset);
    return {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f,
            float(c >> 24) / 255.0f};
}

// Takes position and normal in eye space, sums the ambient, diffuse and specular light separately,
// and multiplies the sums by the material or vertex colours at the end.
void VertexProcessor::Shade(const Vec3& p, const Vec3& n, const BYTE* vertex, uint32_t* diffuseOut,
                            uint32_t* specularOut) const {
    auto dot = [](const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto unit = [&](Vec3 a) {
        const float len = std::sqrt(dot(a, a));
        return len > 0 ? Vec3{a.x / len, a.y / len, a.z / len} : a;
    };
    const auto mat = [](const D3DCOLORVALUE& c) { return Colour{c.r, c.g, c.b, c.a}; };
    const Colour md = Source(diffuseSource, mat(material.Diffuse), vertex);
    const Colour ma = Source(ambientSource, mat(material.Ambient), vertex);
    const Colour ms = Source(specularSource, mat(material.Specular), vertex);
    const Colour me = Source(emissiveSource, mat(material.Emissive), vertex);
    // The eye is the origin of eye space, so -p points at it. Without a local viewer, one fixed
    // direction towards the camera serves all vertices.
    const Vec3 toEye = localViewer ? unit(Vec3{-p.x, -p.y, -p.z}) : Vec3{0, 0, -1};

    Colour amb{}, dif{}, spe{};
    for (const Light& l : lights) {
        Vec3 toLight;
        float atten = 1.0f;
        if (l.type == D3DLIGHT_DIRECTIONAL) {
            toLight = {-l.direction.x, -l.direction.y, -l.direction.z};
        } else {
            const Vec3 d{l.position.x - p.x, l.position.y - p.y, l.position.z - p.z};
            const float dist = std::sqrt(dot(d, d));
            // Beyond its range a light adds nothing, not even ambient. Directional lights do not
            // come this way and have neither range nor attenuation.
            if (dist > l.range) continue;
            toLight = dist > 0 ? Vec3{d.x / dist, d.y / dist, d.z / dist} : Vec3{0, 0, 0};
            const float denom = l.att0 + l.att1 * dist + l.att2 * dist * dist;
            // With factors 1, 0 and 0.25 at distance 2 the divisor is 2 and half the light
            // arrives. If all factors are 0 the light is left at full strength instead of dividing
            // by zero.
            atten = denom > 0 ? 1.0f / denom : 1.0f;
            if (l.type == D3DLIGHT_SPOT) {
                // Cosine of the angle between the spot's axis and the ray from light to vertex.
                // The sign is turned because toLight points the other way. A larger cosine means
                // closer to the axis.
                const float rho = -dot(toLight, l.direction);
                if (rho <= l.cosHalfPhi) continue;
                // Between the inner and outer cone the light fades. With cosines 0.9 and 0.7, a
                // vertex at 0.8 gets t = 0.5, and a falloff of 2 makes that 0.25. Inside the inner
                // cone nothing is reduced.
                if (rho <= l.cosHalfTheta) {
                    const float span = l.cosHalfTheta - l.cosHalfPhi;
                    const float t = span > 0 ? (rho - l.cosHalfPhi) / span : 1.0f;
                    atten *= l.falloff == 1.0f ? t : std::pow(t, l.falloff);
                }
            }
        }
        // Added before the facing test, so surfaces turned away from the light still receive its
        // ambient part.
        amb.r += l.ambient.r * atten;
        amb.g += l.ambient.g * atten;
        amb.b += l.ambient.b * atten;
        const float nl = dot(n, toLight);
        if (nl <= 0) continue;
        dif.r += l.diffuse.r * nl * atten;
        dif.g += l.diffuse.g * nl * atten;
        dif.b += l.diffuse.b * nl * atten;
        if (specularOn) {
            // Uses the vector halfway between light and eye: the closer the normal is to it, the
            // stronger the highlight. The test below keeps the base of the power positive.
            const float nh = dot(n, unit(Vec3{toLight.x + toEye.x, toLight.y + toEye.y, toLight.z + toEye.z}));
            if (nh > 0) {
                const float s = std::pow(nh, material.Power) * atten;
                spe.r += l.specular.r * s;
                spe.g += l.specular.g * s;
                spe.b += l.specular.b * s;
            }
        }
    }
    // The sums may exceed 1; Byte clamps them. Alpha comes from the diffuse source alone,
    // unaffected by the lights, and the specular result has alpha 0.
    const float r = me.r + ma.r * (globalAmbient.r + amb.r) + md.r * dif.r;
    const float g = me.g + ma.g * (globalAmbient.g + amb.g) + md.g * dif.g;
    const float b = me.b + ma.b * (globalAmbient.b + amb.b) + md.b * dif.b;
    *diffuseOut = Byte(r) | (Byte(g) << 8) | (Byte(b) << 16) | (Byte(md.a) << 24);
    *specularOut = specularOn ? Byte(ms.r * spe.r) | (Byte(ms.g * spe.g) << 8) | (Byte(ms.b * spe.b) << 16) : 0;
}

// Results go to the same index as the input vertex, so the output must hold at least first + count
// entries, and indices into the source buffer also fit the output. Entries outside the range are
// left alone.
void VertexProcessor::Process(const BYTE* data, UINT stride, UINT first, UINT count, ProcessedVertices* out) const {
    for (UINT k = first; k < first + count; ++k) {
        const BYTE* v = data + size_t(k) * stride;
        float pos[4] = {0, 0, 0, 1};
        ReadFloats(v, pos, layout.pretransformed ? 4 : 3);
        float* outPos = &out->position[size_t(k) * 4];
        if (layout.pretransformed) {
            // Back-buffer pixels to clip space: row 0 at the top, depth 0..1,
            // 1/w undone so that perspective interpolation still holds.
            const float rhw = pos[3];
            // An rhw of 0.5 gives w = 2. Zero, negative or non-finite values fall back to 1, which
            // keeps infinities out of the position.
            const float w = (rhw > 0 && std::isfinite(rhw)) ? 1.0f / rhw : 1.0f;
            // On a target 640 wide, x = 160 gives -0.5. With w = 2 the stored value is -1, and the
            // later division by w brings back -0.5.
            outPos[0] = (2.0f * pos[0] / targetWidth - 1.0f) * w;
            outPos[1] = (2.0f * pos[1] / targetHeight - 1.0f) * w;
            outPos[2] = (2.0f * pos[2] - 1.0f) * w;
            outPos[3] = w;
        } else {
            // Stored as read, still in model space. The drawing side must therefore treat these
            // positions differently from the clip-space ones above.
            outPos[0] = pos[0];
            outPos[1] = pos[1];
            outPos[2] = pos[2];
            outPos[3] = 1.0f;
        }

        Vec3 eye, normal;
        if (needEye) {
            const D3DMATRIX& m = worldView;
            eye = {pos[0] * m._11 + pos[1] * m._21 + pos[2] * m._31 + m._41,
                   pos[0] * m._12 + pos[1] * m._22 + pos[2] * m._32 + m._42,
                   pos[0] * m._13 + pos[1] * m._23 + pos[2] * m._33 + m._43};
            if (layout.normal >= 0) {
                float n[3];
                ReadFloats(v + layout.normal, n, 3);
                normal = {n[0] * normalMatrix[0][0] + n[1] * normalMatrix[1][0] + n[2] * normalMatrix[2][0],
                          n[0] * normalMatrix[0][1] + n[1] * normalMatrix[1][1] + n[2] * normalMatrix[2][1],
                          n[0] * normalMatrix[0][2] + n[1] * normalMatrix[1][2] + n[2] * normalMatrix[2][2]};
                // Without this step the scale of the world matrix shows in the lighting: enlarging
                // a model by 2 halves its normals and so its diffuse light.
                if (normalize) {
                    const float len = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
                    if (len > 0) normal = {normal.x / len, normal.y / len, normal.z / len};
                }
            }
        }

        if (lit) {
            Shade(eye, normal, v, &out->diffuse[k], &out->specular[k]);
        } else {
            // Unlit vertices without a colour are opaque white, which leaves a texture unchanged
            // when it is modulated; a missing specular colour adds nothing.
            out->diffuse[k] = layout.diffuse >= 0 ? ToRgbaBytes(ReadDword(v + layout.diffuse)) : 0xFFFFFFFFu;
            out->specular[k] = layout.specular >= 0 ? ToRgbaBytes(ReadDword(v + layout.specular)) : 0;
        }

        for (UINT s = 0; s < stages; ++s) {
            const StageCoords& c = coords[s];
            // The input is padded with a 1 after its last component.
            float in[4] = {0, 0, 1, 0};
            switch (c.mode) {
            case D3DTSS_TCI_CAMERASPACENORMAL: in[0] = normal.x, in[1] = normal.y, in[2] = normal.z, in[3] = 1; break;
            case D3DTSS_TCI_CAMERASPACEPOSITION: in[0] = eye.x, in[1] = eye.y, in[2] = eye.z, in[3] = 1; break;
            case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR: {
                Vec3 e = localViewer ? Vec3{-eye.x, -eye.y, -eye.z} : Vec3{0, 0, -1};
                const float len = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
                if (len > 0) e = {e.x / len, e.y / len, e.z / len};
                // Mirrors the eye direction about the normal, 2(E.N)N - E. If both are (0, 0, -1),
                // the result is (0, 0, -1) again.
                const float en = 2.0f * (e.x * normal.x + e.y * normal.y + e.z * normal.z);
                in[0] = en * normal.x - e.x, in[1] = en * normal.y - e.y, in[2] = en * normal.z - e.z, in[3] = 1;
                break;
            }
            default:
                // Two floats u, v become (u, v, 1, 0), so the third row of a texture matrix moves
                // 2D coordinates. A set that the vertex lacks keeps the initial (0, 0, 1, 0), the
                // same as u = v = 0.
                if (c.set < layout.texSets) {
                    const UINT n = layout.texSize[c.set];
                    in[0] = in[1] = in[2] = in[3] = 0;
                    ReadFloats(v + layout.texOffset[c.set], in, n);
                    // A set of four floats has no room for the padding and is used as it is.
                    if (n < 4) in[n] = 1.0f;
                }
                break;
            }
            float* t = &out->tex[s][size_t(k) * 4];
            // Without a texture transform the first two components pass through and the divisor is
            // 1. This includes every pretransformed vertex.
            if (c.count == 0) {
                t[0] = in[0], t[1] = in[1], t[2] = 0, t[3] = 1;
                continue;
            }
            float o[4];
            for (int j = 0; j < 4; ++j)
                o[j] = in[0] * c.matrix.m[0][j] + in[1] * c.matrix.m[1][j] + in[2] * c.matrix.m[2][j] +
                       in[3] * c.matrix.m[3][j];
            t[0] = o[0];
            t[1] = c.count >= 2 ? o[1] : 0.0f;
            t[2] = 0;
            // With projection the last counted component becomes the divisor: count 3 with results
            // 2, 4, 2 is stored as (2, 4, 0, 2) and samples at (1, 2) after the division.
            t[3] = c.projected ? o[c.count - 1] : 1.0f;
        }
    }
}

}  // namespace platform::d3d8
