// The music and the sound effects: short synthesised pieces (the overture
// and three play-list tracks, each in a key, tempo and sound of its own)
// encoded as Ogg Vorbis, the play list naming the tracks, and a few WAV
// effects in the canonical 44-byte-header layout.
#pragma once

#include "tools/datagen/DataSet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

inline constexpr const char* kOverturePath = "data\\music\\overture.mus";
inline constexpr const char* kPlayListPath = "data\\music\\playlist.plt";
inline constexpr int kMusicRate = 22050;

// The play list's tracks, in play order.
std::vector<std::string> PlayListTracks();

// A piece as mono samples in -1..1 at kMusicRate; `piece` 0 is the overture,
// 1.. the play-list tracks.
std::vector<float> SynthesisePiece(int piece);

// Mono samples as an Ogg Vorbis file; the same samples give the same bytes.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int rate);

// A canonical PCM WAV file of the sample bytes.
std::vector<uint8_t> MakeWav(int channels, int rate, int bits, const std::vector<uint8_t>& samples);

bool GenerateMusic(const Output& out);

}  // namespace datagen
