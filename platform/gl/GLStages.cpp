/*
 * Translates Direct3D 8 texture stage states into OpenGL's GL_COMBINE texture environment.
 * ActiveStages tells how many stages run, counted from stage 0, and ApplyStageCombiner programs
 * one of them. It calls Combine once for colour and once for alpha; Combine picks the mode and
 * scale and has Arg turn each D3D argument into a source and operand pair. No state is kept here:
 * the results go straight to whichever texture unit is active, so that unit must be selected
 * first.
 */
#include "platform/gl/GLStages.h"

namespace platform::gl {

namespace {

struct Argument {
    GLint source;
    GLint operand;
};

// The alpha combiner accepts only alpha operands, so alpha acts like D3DTA_ALPHAREPLICATE. For
// example, D3DTA_TEXTURE with D3DTA_COMPLEMENT gives GL_TEXTURE with GL_ONE_MINUS_SRC_COLOR for
// colour, but GL_ONE_MINUS_SRC_ALPHA for alpha.
Argument Arg(DWORD arg, bool alpha) {
    GLint source = GL_PREVIOUS;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
    case D3DTA_SPECULAR: source = GL_PRIMARY_COLOR; break;
    case D3DTA_TEXTURE: source = GL_TEXTURE; break;
    case D3DTA_TFACTOR: source = GL_CONSTANT; break;
    // On unit 0 GL_PREVIOUS reads the primary colour, which matches CURRENT in D3D's first stage.
    default: source = GL_PREVIOUS; break;  // CURRENT, TEMP
    }
    const bool complement = (arg & D3DTA_COMPLEMENT) != 0;
    const bool replicate = alpha || (arg & D3DTA_ALPHAREPLICATE);
    GLint operand = replicate ? (complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA)
                              : (complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR);
    return {source, operand};
}

struct Combiner {
    GLint mode = GL_MODULATE;
    // A source or operand left at 0 marks a slot the mode does not use; ApplyStageCombiner fills
    // it with a valid name.
    Argument args[3]{};
    GLfloat scale = 1.0f;
};

// One operation of D3D's stage in the terms of GL's combiner.
Combiner Combine(DWORD op, DWORD arg0, DWORD arg1, DWORD arg2, bool alpha) {
    Combiner c;
    const Argument a1 = Arg(arg1, alpha), a2 = Arg(arg2, alpha);
    c.args[0] = a1;
    c.args[1] = a2;
    // GL_INTERPOLATE computes args[0] * args[2] + args[1] * (1 - args[2]), so the source's alpha
    // weighs the first argument: at 0.25 the result is a quarter of arg1 and three quarters of
    // arg2.
    auto blendBy = [&](GLint source) {
        c.mode = GL_INTERPOLATE;
        c.args[2] = {source, GL_SRC_ALPHA};
    };
    switch (op) {
    case D3DTOP_DISABLE:
        // Only an alpha operation can be off while its stage runs: alpha passes on.
        c.mode = GL_REPLACE;
        c.args[0] = {GL_PREVIOUS, alpha ? GL_SRC_ALPHA : GL_SRC_COLOR};
        break;
    case D3DTOP_SELECTARG1: c.mode = GL_REPLACE; break;
    case D3DTOP_SELECTARG2:
        c.mode = GL_REPLACE;
        c.args[0] = a2;
        break;
    case D3DTOP_MODULATE2X: c.scale = 2.0f; [[fallthrough]];
    case D3DTOP_MODULATE: c.mode = GL_MODULATE; break;
    case D3DTOP_MODULATE4X:
        c.mode = GL_MODULATE;
        c.scale = 4.0f;
        break;
    case D3DTOP_ADD:
    case D3DTOP_ADDSMOOTH: c.mode = GL_ADD; break;
    case D3DTOP_ADDSIGNED2X: c.scale = 2.0f; [[fallthrough]];
    case D3DTOP_ADDSIGNED: c.mode = GL_ADD_SIGNED; break;
    case D3DTOP_SUBTRACT: c.mode = GL_SUBTRACT; break;
    case D3DTOP_BLENDDIFFUSEALPHA: blendBy(GL_PRIMARY_COLOR); break;
    case D3DTOP_BLENDTEXTUREALPHA: blendBy(GL_TEXTURE); break;
    case D3DTOP_BLENDFACTORALPHA: blendBy(GL_CONSTANT); break;
    case D3DTOP_BLENDCURRENTALPHA: blendBy(GL_PREVIOUS); break;
    case D3DTOP_DOTPRODUCT3:
        // GL_DOT3_RGBA is a colour mode only, so an alpha operation keeps the default GL_MODULATE.
        // Used for colour, it writes the dot product to alpha as well.
        if (!alpha) c.mode = GL_DOT3_RGBA;
        break;
    case D3DTOP_LERP:
        c.mode = GL_INTERPOLATE;
        // D3D's arg0 is the blend weight, which GL takes as its third argument.
        c.args[2] = Arg(arg0, alpha);
        break;
    default: c.mode = GL_MODULATE; break;  // operations the combiner cannot express
    }
    return c;
}

}  // namespace

// The bounds are tested before s[n] is read. Operations MODULATE, DISABLE, MODULATE give 1, as
// nothing after the gap counts.
UINT ActiveStages(const DWORD (*s)[D3D_TEXTURE_STAGE_STATE_COUNT], int maxUnits) {
    UINT n = 0;
    while (n < D3D_TEXTURE_STAGE_COUNT && int(n) < maxUnits && s[n][D3DTSS_COLOROP] != D3DTOP_DISABLE) ++n;
    return n;
}

void ApplyStageCombiner(const DWORD* s, D3DCOLOR tf) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    const Combiner rgb = Combine(s[D3DTSS_COLOROP], s[D3DTSS_COLORARG0], s[D3DTSS_COLORARG1], s[D3DTSS_COLORARG2], false);
    const Combiner alpha =
        Combine(s[D3DTSS_ALPHAOP], s[D3DTSS_ALPHAARG0], s[D3DTSS_ALPHAARG1], s[D3DTSS_ALPHAARG2], true);
    static const GLenum kRgbSource[3] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
    static const GLenum kRgbOperand[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
    static const GLenum kAlphaSource[3] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA};
    static const GLenum kAlphaOperand[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, rgb.mode);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, alpha.mode);
    for (int i = 0; i < 3; ++i) {
        // Zero is no valid GL_COMBINE source or operand, so unused slots get harmless defaults
        // instead of raising a GL error.
        glTexEnvi(GL_TEXTURE_ENV, kRgbSource[i], rgb.args[i].source ? rgb.args[i].source : GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, kRgbOperand[i], rgb.args[i].operand ? rgb.args[i].operand : GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, kAlphaSource[i], alpha.args[i].source ? alpha.args[i].source : GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, kAlphaOperand[i], alpha.args[i].operand ? alpha.args[i].operand : GL_SRC_ALPHA);
    }
    // The scales stay with the unit, so they are written even when 1, or an earlier 2X or 4X
    // operation would carry over.
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, rgb.scale);
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, alpha.scale);
    // D3DCOLOR packs ARGB while GL wants RGBA floats: 0x80FF0000 becomes {1, 0, 0, 0.502}.
    const GLfloat factor[4] = {float((tf >> 16) & 0xFF) / 255.0f, float((tf >> 8) & 0xFF) / 255.0f,
                               float(tf & 0xFF) / 255.0f, float(tf >> 24) / 255.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
}

}  // namespace platform::gl
