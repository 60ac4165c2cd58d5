#include "tools/datagen/Music.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace datagen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A chord as semitones above the piece's key note (A4 = 0 is 440 Hz).
struct Chord {
    int notes[3];
};

struct Piece {
    const char* path;
    int key;                    // semitones from A4
    double secondsPerChord;
    std::vector<Chord> chords;
    int arpeggioSteps;          // notes of the arpeggio per chord
    int timbre;                 // 0 bell, 1 pluck, 2 reed, 3 soft square
    bool bass;
};

const std::vector<Piece>& Pieces() {
    static const std::vector<Piece> pieces = {
        // The overture: C major, I V vi IV, slow, a pad with bells.
        {"data\\music\\overture.mus", 3, 1.5, {{{0, 4, 7}}, {{7, 11, 14}}, {{9, 12, 16}}, {{5, 9, 12}}}, 3, 0, false},
        // A minor, i VI III VII, plucked eighths.
        {"data\\music\\track1.ogg", 0, 1.0, {{{0, 3, 7}}, {{-4, 0, 3}}, {{3, 7, 10}}, {{-2, 2, 5}}}, 8, 1, true},
        // F major, I IV V I, a reed melody.
        {"data\\music\\track2.ogg", -4, 1.0, {{{0, 4, 7}}, {{5, 9, 12}}, {{7, 11, 14}}, {{0, 4, 7}}}, 4, 2, true},
        // D dorian, i IV i VII, a soft square over pulsing bass.
        {"data\\music\\track3.ogg", -7, 0.8, {{{0, 3, 7}}, {{5, 9, 12}}, {{0, 3, 7}}, {{-2, 2, 5}}, {{0, 3, 7}}}, 6, 3, true},
    };
    return pieces;
}

double Frequency(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// One period's shape of a timbre at phase p (radians).
double Wave(int timbre, double p) {
    switch (timbre) {
    case 0: return std::sin(p) + 0.3 * std::sin(2 * p) + 0.1 * std::sin(5 * p);
    case 1: return std::sin(p) + 0.5 * std::sin(2 * p) + 0.25 * std::sin(3 * p);
    case 2: return std::sin(p) + 0.4 * std::sin(3 * p) + 0.2 * std::sin(5 * p);
    default: return std::sin(p) + std::sin(3 * p) / 3 + std::sin(5 * p) / 5;
    }
}

// Adds a note: a quick attack, then a decay (plucked) or a hold with release.
void AddNote(std::vector<float>& out, double start, double length, double frequency, double level, int timbre,
             bool plucked) {
    const size_t first = size_t(start * kMusicRate);
    const size_t count = size_t(length * kMusicRate);
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = double(i) / kMusicRate;
        double envelope = std::min(1.0, t / 0.01);
        if (plucked) envelope *= std::exp(-t * 5.0);
        else envelope *= std::min(1.0, (length - t) / 0.15);
        out[first + i] += float(level * envelope * Wave(timbre, 2 * kPi * frequency * t));
    }
}

void WriteWord(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

std::vector<std::string> PlayListTracks() {
    std::vector<std::string> tracks;
    for (size_t i = 1; i < Pieces().size(); ++i) tracks.push_back(Pieces()[i].path);
    return tracks;
}

std::vector<float> SynthesisePiece(int index) {
    const Piece& piece = Pieces().at(size_t(index));
    const double total = piece.secondsPerChord * double(piece.chords.size());
    std::vector<float> out(size_t((total + 0.5) * kMusicRate), 0.0f);
    for (size_t c = 0; c < piece.chords.size(); ++c) {
        const Chord& chord = piece.chords[c];
        const double start = double(c) * piece.secondsPerChord;
        // A soft pad holds the chord an octave down.
        for (int note : chord.notes)
            AddNote(out, start, piece.secondsPerChord, Frequency(piece.key + note - 12), 0.06, 0, false);
        if (piece.bass) {
            for (int beat = 0; beat < 2; ++beat)
                AddNote(out, start + beat * piece.secondsPerChord / 2, piece.secondsPerChord / 2,
                        Frequency(piece.key + chord.notes[0] - 24), 0.18, 1, true);
        }
        // The arpeggio walks up the chord and an octave above it.
        const double step = piece.secondsPerChord / piece.arpeggioSteps;
        for (int s = 0; s < piece.arpeggioSteps; ++s) {
            const int note = chord.notes[s % 3] + 12 * ((s / 3) % 2);
            AddNote(out, start + s * step, piece.timbre == 2 ? step : step * 2, Frequency(piece.key + note), 0.12,
                    piece.timbre, piece.timbre != 2);
        }
    }
    // The last half second fades out, so the loop back to the first track is smooth.
    const size_t fade = size_t(0.5 * kMusicRate);
    for (size_t i = 0; i < fade && i < out.size(); ++i) out[out.size() - 1 - i] *= float(i) / float(fade);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    if (peak > 0.9f)
        for (float& v : out) v *= 0.9f / peak;
    return out;
}

std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int rate) {
    std::vector<uint8_t> bytes;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, 0.1f) != 0) {
        vorbis_info_clear(&info);
        return bytes;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Tessarandel");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x7e55a);  // a fixed serial number keeps the output the same every run

    ogg_page page;
    ogg_packet packet;
    auto appendPage = [&] {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page)) appendPage();

    constexpr size_t kChunk = 1024;
    size_t at = 0;
    bool done = false;
    while (!done) {
        const size_t count = std::min(kChunk, samples.size() - at);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            std::memcpy(buffer[0], samples.data() + at, count * sizeof(float));
            vorbis_analysis_wrote(&dsp, int(count));
            at += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    appendPage();
                    if (ogg_page_eos(&page)) done = true;
                }
            }
        }
        if (count == 0) done = true;
    }
    while (ogg_stream_flush(&stream, &page)) appendPage();

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
}

std::vector<uint8_t> MakeWav(int channels, int rate, int bits, const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> b(44 + samples.size());
    const uint32_t align = uint32_t(channels * bits / 8);
    std::memcpy(&b[0], "RIFF", 4);
    WriteWord(b, 4, uint32_t(36 + samples.size()), 4);
    std::memcpy(&b[8], "WAVE", 4);
    std::memcpy(&b[12], "fmt ", 4);
    WriteWord(b, 16, 16, 4);
    WriteWord(b, 20, 1, 2);
    WriteWord(b, 22, uint32_t(channels), 2);
    WriteWord(b, 24, uint32_t(rate), 4);
    WriteWord(b, 28, align * uint32_t(rate), 4);
    WriteWord(b, 32, align, 2);
    WriteWord(b, 34, uint32_t(bits), 2);
    std::memcpy(&b[36], "data", 4);
    WriteWord(b, 40, uint32_t(samples.size()), 4);
    std::copy(samples.begin(), samples.end(), b.begin() + 44);
    return b;
}

namespace {

// A short tone as WAV sample bytes: 8-bit unsigned or 16-bit signed, mono or
// stereo (the right channel a fifth above).
std::vector<uint8_t> Tone(int channels, int rate, int bits, double seconds, double frequency, double decay) {
    std::vector<uint8_t> out;
    const size_t frames = size_t(seconds * rate);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double envelope = std::min(1.0, t / 0.005) * std::exp(-t * decay);
        for (int c = 0; c < channels; ++c) {
            const double v = 0.6 * envelope * std::sin(2 * kPi * frequency * (c ? 1.5 : 1.0) * t);
            if (bits == 8) {
                out.push_back(uint8_t(std::lround(128 + 127 * v)));
            } else {
                const int16_t s = int16_t(std::lround(32767 * v));
                out.push_back(uint8_t(s & 0xff));
                out.push_back(uint8_t((s >> 8) & 0xff));
            }
        }
    }
    return out;
}

}  // namespace

bool GenerateMusic(const Output& out) {
    bool ok = true;
    for (size_t i = 0; i < Pieces().size(); ++i) {
        std::vector<uint8_t> ogg = EncodeOggVorbis(SynthesisePiece(int(i)), kMusicRate);
        ok = ok && !ogg.empty() && out.WriteBytes(Pieces()[i].path, ogg);
    }
    // Written as on the original platform, with CR LF line ends.
    std::string list = "PLAYLIST\r\n";
    for (const std::string& track : PlayListTracks()) list += track + "\r\n";
    ok = ok && out.WriteText(kPlayListPath, list);
    ok = ok && out.WriteBytes("data\\sounds\\beep.wav", MakeWav(1, 22050, 8, Tone(1, 22050, 8, 0.2, 880, 12)));
    ok = ok && out.WriteBytes("data\\sounds\\chime.wav", MakeWav(2, 22050, 16, Tone(2, 22050, 16, 0.5, 660, 6)));
    ok = ok && out.WriteBytes("data\\sounds\\thud.wav", MakeWav(1, 11025, 16, Tone(1, 11025, 16, 0.3, 110, 10)));
    return ok;
}

DATAGEN_GENERATOR("music", GenerateMusic);

}  // namespace datagen
