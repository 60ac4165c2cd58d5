/*
 * Decides which render and texture-stage state numbers are accepted and fills the tables of a new
 * device. Every state lives in a DWORD slot indexed by its number, so float-valued states are
 * stored as their bit pattern and need the two conversion helpers on the way in and out. Both fill
 * functions zero their table before setting the named entries, which gives every number not listed
 * a defined value.
 */
#include "platform/d3d8/States.h"

#include <cstring>

namespace platform::d3d8 {

// Copies the bits instead of converting the value: 1.0f becomes 0x3F800000, whereas a cast would
// give 1. Copying through memcpy also avoids reading a float through a DWORD pointer, which the
// language leaves undefined.
DWORD FloatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The inverse of FloatBits, for reading a float-valued state back.
float BitsFloat(DWORD bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The numbers have gaps, so a range check alone is not enough: 138, 144, 149, 150 and 169, for
// example, are refused. The bound is tested first, so an accepted number is also a valid index
// into the state table.
bool IsRenderState(DWORD s) {
    if (s >= D3D_RENDER_STATE_COUNT) return false;
    switch (s) {
    case 7: case 8: case 9: case 10: case 14: case 15: case 16: case 19: case 20: case 22: case 23: case 24:
    case 25: case 26: case 27: case 28: case 29: case 30: case 34: case 35: case 36: case 37: case 38: case 40:
    case 47: case 48:
        return true;
    default: break;
    }
    if (s >= 52 && s <= 60) return true;
    if (s >= 128 && s <= 137) return true;
    if (s >= 139 && s <= 143) return true;
    if (s >= 145 && s <= 148) return true;
    if (s >= 151 && s <= 168) return true;
    return s >= 170 && s <= 173;
}

// 0 and 12 lie inside the table but name no state. Their slots exist only because the table is
// indexed directly by number.
bool IsTextureStageState(DWORD t) {
    return t >= 1 && t < D3D_TEXTURE_STAGE_STATE_COUNT && t != 12;
}

// The parameter is a reference to the whole array, so its length is part of the type and the
// clearing loop covers every slot. The two flags carry over choices made when the device was
// created.
void InitialRenderStates(DWORD (&rs)[D3D_RENDER_STATE_COUNT], bool autoDepthStencil, bool softwareProcessing) {
    for (DWORD& v : rs) v = 0;
    // Depth testing starts on only when the device was given its own depth buffer.
    rs[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    // Float states must go through FloatBits; assigning 1.0f directly would store the integer 1,
    // which reads back as a tiny number close to zero.
    rs[D3DRS_FOGSTART] = FloatBits(0.0f);
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    // All bits set, so neither stencil comparisons nor stencil writes are masked at first.
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_SOFTWAREVERTEXPROCESSING] = softwareProcessing ? TRUE : FALSE;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = FloatBits(0.0f);
    rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
    rs[D3DRS_POINTSCALE_B] = FloatBits(0.0f);
    rs[D3DRS_POINTSCALE_C] = FloatBits(0.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_PATCHEDGESTYLE] = D3DPATCHEDGE_DISCRETE;
    rs[D3DRS_PATCHSEGMENTS] = FloatBits(1.0f);
    rs[D3DRS_DEBUGMONITORTOKEN] = D3DDMT_ENABLE;
    rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
    // The low four bits enable red, green, blue and alpha writes.
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_TWEENFACTOR] = FloatBits(0.0f);
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONORDER] = D3DORDER_CUBIC;
    rs[D3DRS_NORMALORDER] = D3DORDER_LINEAR;
}

void InitialTextureStageStates(DWORD (&tss)[D3D_TEXTURE_STAGE_COUNT][D3D_TEXTURE_STAGE_STATE_COUNT]) {
    for (DWORD stage = 0; stage < D3D_TEXTURE_STAGE_COUNT; ++stage) {
        DWORD* s = tss[stage];
        for (DWORD t = 0; t < D3D_TEXTURE_STAGE_STATE_COUNT; ++t) s[t] = 0;
        // Only stage 0 is active at first. A disabled colour operation ends the chain of stages,
        // so a new device draws with one texture at most until stage 1 is enabled.
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the coordinate set of its own number. The high word stays 0,
        // which means the coordinates come from the vertex and are not generated.
        s[D3DTSS_TEXCOORDINDEX] = stage;
        s[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        s[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        s[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        s[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        s[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        s[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        s[D3DTSS_MAXANISOTROPY] = 1;
        s[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        s[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
}

}  // namespace platform::d3d8
