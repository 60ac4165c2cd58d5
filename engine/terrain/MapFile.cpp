/*
 * Reads, checks and writes the two fixed records that open a map stream. Both readers fill a local
 * copy, run the same check that callers can use on its own, and touch the caller's struct only
 * once everything has passed. The records go in and out as raw bytes, so the struct layout is the
 * file layout. The writers check nothing but the stream.
 */
#include "engine/terrain/MapFile.h"

#include "engine/Logger.h"

#include <bit>
#include <cmath>
#include <cstring>

// VERSION lies in the file as the bytes CD CC 8C 3F; read in the other byte order they would be a
// different number.
static_assert(std::endian::native == std::endian::little, "map records are read as they lie in memory");

namespace LevFile {

namespace {

bool Finite(float value) { return std::isfinite(value); }

bool FiniteColour(const D3DCOLORVALUE& c) { return Finite(c.r) && Finite(c.g) && Finite(c.b) && Finite(c.a); }

bool FiniteVector(const D3DVECTOR& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

// Direct3D 8 numbers point, spot and directional lights 1 to 3, so both 0 and 4 are refused.
bool KnownLightType(uint32_t type) {
    if (type >= D3DLIGHT_POINT && type <= D3DLIGHT_DIRECTIONAL) return true;
    Logger::OutputLineF("LevFile::CheckLight : unknown light type %u", type);
    return false;
}

}  // namespace

bool CheckHeader(const LevFileHeader& header) {
    // Comparing bits allows no tolerance: the float next to 1.1 is already another version.
    if (std::bit_cast<uint32_t>(header.version) != std::bit_cast<uint32_t>(VERSION)) {
        Logger::OutputLineF("LevFile::CheckHeader : version %g is not 1.1", static_cast<double>(header.version));
        return false;
    }
    if (header.log2LeafSize < MIN_LOG2_LEAF_SIZE || header.log2LeafSize > MAX_LOG2_LEAF_SIZE) {
        Logger::OutputLineF("LevFile::CheckHeader : leaf size 2^%d is not 16, 32 or 64", header.log2LeafSize);
        return false;
    }
    // The root is an inner node with four children, so one leaf cannot fill the map. With
    // log2LeafSize 5, log2MapSize may run from 6 to 12, that is 2 to 128 leaves per side.
    if (header.log2MapSize <= header.log2LeafSize || header.log2MapSize > MAX_LOG2_MAP_SIZE) {
        Logger::OutputLineF("LevFile::CheckHeader : map size 2^%d must hold at least two leaves of 2^%d per side "
                            "and be at most 2^%d",
                            header.log2MapSize, header.log2LeafSize, MAX_LOG2_MAP_SIZE);
        return false;
    }
    // A NaN is not <= 0, so the comparison alone would let it through; Finite has to catch it, and
    // infinity as well.
    if (!Finite(header.vertexSpacing) || header.vertexSpacing <= 0.0f) {
        Logger::OutputLineF("LevFile::CheckHeader : vertex spacing %g is not a positive distance",
                            static_cast<double>(header.vertexSpacing));
        return false;
    }
    if (!Finite(header.textureScale) || header.textureScale <= 0.0f) {
        Logger::OutputLineF("LevFile::CheckHeader : texture scale %g is not a positive factor",
                            static_cast<double>(header.textureScale));
        return false;
    }
    return true;
}

bool ReadHeader(FILE* file, LevFileHeader* header) {
    LevFileHeader read;
    if (!file || !header || fread(&read, sizeof(read), 1, file) != 1) return false;
    // Another version is another file format: refused as the game always did,
    // without a word.
    if (std::bit_cast<uint32_t>(read.version) != std::bit_cast<uint32_t>(VERSION)) return false;
    // The version has already matched, so just the size and scale tests can still fail here. The
    // stream has moved past the header either way.
    if (!CheckHeader(read)) return false;
    *header = read;
    return true;
}

bool CheckLight(const D3DLIGHT8& light) {
    if (!KnownLightType(static_cast<uint32_t>(light.Type))) return false;
    const bool finite = FiniteColour(light.Diffuse) && FiniteColour(light.Specular) && FiniteColour(light.Ambient) &&
                        FiniteVector(light.Position) && FiniteVector(light.Direction) && Finite(light.Range) &&
                        Finite(light.Falloff) && Finite(light.Attenuation0) && Finite(light.Attenuation1) &&
                        Finite(light.Attenuation2) && Finite(light.Theta) && Finite(light.Phi);
    if (!finite) {
        Logger::OutputLine("LevFile::CheckLight : the light holds a value that is not a number");
        return false;
    }
    return true;
}

bool ReadLight(FILE* file, D3DLIGHT8* light) {
    unsigned char raw[sizeof(D3DLIGHT8)];
    if (!file || !light || fread(raw, sizeof(raw), 1, file) != 1) return false;
    // The type is checked as a number first: a value outside the enumeration
    // must not be loaded as one.
    uint32_t type;
    memcpy(&type, raw, sizeof(type));
    if (!KnownLightType(type)) return false;
    D3DLIGHT8 read;
    memcpy(&read, raw, sizeof(read));
    if (!CheckLight(read)) return false;
    *light = read;
    return true;
}

bool WriteHeader(FILE* file, const LevFileHeader& header) {
    return file && fwrite(&header, sizeof(header), 1, file) == 1;
}

bool WriteLight(FILE* file, const D3DLIGHT8& light) { return file && fwrite(&light, sizeof(light), 1, file) == 1; }

LevFileHeader MakeHeader(uint32_t mapKey, uint8_t log2MapSize, uint8_t log2LeafSize, float vertexSpacing,
                         float textureScale) {
    LevFileHeader header;
    // Clears the padding bytes too, so equal arguments give equal bytes in the file. The arguments
    // are not checked here; CheckHeader does that.
    memset(&header, 0, sizeof(header));
    header.version = VERSION;
    header.mapKey = mapKey;
    header.log2MapSize = log2MapSize;
    header.log2LeafSize = log2LeafSize;
    header.vertexSpacing = vertexSpacing;
    header.textureScale = textureScale;
    return header;
}

}  // namespace LevFile
