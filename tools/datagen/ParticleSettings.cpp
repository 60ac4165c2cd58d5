// Effects are written as channels of keys: a key holds a particle's opacity,
// colour, speed factor and half-size at an age. A particle's direction is a
// random vector of at most 0.001 per axis, so a speed of 1000 spreads it by
// up to one world unit per second. The world's up is -z and the engine's
// gravity pulls along +y, so every effect has gravity 0.
#include "tools/datagen/ParticleSettings.h"

#include "tools/datagen/FireTypes.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace datagen {

namespace {

struct Rgb {
    float r, g, b;
};

Rgb FromArgb(uint32_t argb) {
    return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f};
}

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb Scaled(Rgb c, float f) { return {c.r * f, c.g * f, c.b * f}; }

constexpr Rgb kWhite{1.0f, 1.0f, 1.0f};

struct Key {
    float time, alpha;
    Rgb colour;
    float speed, size;
};

struct Channel {
    const char* what;  // written as the header line's comment
    float endTime;     // negative: for ever
    bool additive;
    float interval;
    std::vector<Key> keys;
};

struct Effect {
    std::string name;
    std::vector<Channel> channels;
};

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

void Write(std::string& out, const Effect& effect) {
    out += effect.name + "\n";
    out += std::to_string(effect.channels.size()) + ", 0\n";
    for (const Channel& c : effect.channels) {
        out += std::to_string(c.keys.size()) + ", " + Number(c.endTime) + ", " + (c.additive ? "1" : "0") + ", " +
               Number(c.interval) + "    " + c.what + "\n";
        for (const Key& k : c.keys)
            out += Number(k.time) + ", " + Number(k.alpha) + ", " + Number(k.colour.r) + ", " + Number(k.colour.g) +
                   ", " + Number(k.colour.b) + ", " + Number(k.speed) + ", " + Number(k.size) + "\n";
    }
}

// A flash, fast sparks and a fireball, all glowing, then thin slow smoke that
// thickens only as the fire fades (it is drawn over the glow). About fifty
// particles, gone after two and a half seconds.
Effect Explosion() {
    Effect e{"Explosion", {}};
    e.channels.push_back({"flash", 0.06f, true, 0.02f,
                          {{0.0f, 1.0f, {1.0f, 0.95f, 0.75f}, 300, 2.0f},
                           {0.12f, 0.9f, {1.0f, 0.7f, 0.25f}, 300, 3.0f},
                           {0.35f, 0.0f, {0.9f, 0.25f, 0.05f}, 300, 3.6f}}});
    e.channels.push_back({"sparks", 0.1f, true, 0.004f,
                          {{0.0f, 1.0f, {1.0f, 0.9f, 0.5f}, 5000, 0.35f},
                           {0.5f, 0.8f, {1.0f, 0.55f, 0.15f}, 3500, 0.25f},
                           {0.9f, 0.0f, {0.7f, 0.2f, 0.05f}, 2000, 0.15f}}});
    e.channels.push_back({"fireball", 0.2f, true, 0.02f,
                          {{0.0f, 0.8f, {1.0f, 0.6f, 0.2f}, 1200, 1.0f},
                           {0.3f, 0.5f, {0.9f, 0.35f, 0.1f}, 1000, 1.8f},
                           {0.6f, 0.0f, {0.5f, 0.15f, 0.05f}, 800, 2.2f}}});
    e.channels.push_back({"smoke", 0.35f, false, 0.035f,
                          {{0.0f, 0.0f, {0.3f, 0.28f, 0.26f}, 900, 0.8f},
                           {0.45f, 0.3f, {0.25f, 0.24f, 0.22f}, 700, 1.8f},
                           {1.6f, 0.22f, {0.2f, 0.2f, 0.2f}, 400, 2.6f},
                           {2.5f, 0.0f, {0.18f, 0.18f, 0.18f}, 300, 3.0f}}});
    return e;
}

struct ShotStyle {
    const char* name;
    float core, halo, life;  // half-sizes and the core's lifetime
    float smokeGrey;         // 0: no smoke
    float smokeInterval, smokeLife, smokeAlpha;
};

// Shot kinds not listed get the first style.
constexpr ShotStyle kStyles[] = {
    {"Laser", 0.45f, 0.9f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f},
    {"Plasma", 0.65f, 1.4f, 0.35f, 0.0f, 0.0f, 0.0f, 0.0f},
    {"Cannon", 0.35f, 0.7f, 0.12f, 0.55f, 0.04f, 0.8f, 0.3f},
    {"Missile", 0.4f, 0.8f, 0.15f, 0.8f, 0.02f, 1.4f, 0.45f},
};

const ShotStyle& StyleOf(const char* name) {
    for (const ShotStyle& s : kStyles)
        if (std::strcmp(s.name, name) == 0) return s;
    return kStyles[0];
}

// A shot leaves one glowing particle per world step: a hot core that fades
// and shrinks, and a wider soft halo; heavier shots add a smoke trail. The
// effect runs until the shot lands and lets it go.
Effect Shot(const FireType& fire) {
    const ShotStyle& s = StyleOf(fire.name);
    const Rgb c = FromArgb(fire.colour);
    Effect e{fire.name, {}};
    e.channels.push_back({"core", -1.0f, true, 0.02f,
                          {{0.0f, 1.0f, Mix(c, kWhite, 0.6f), 0, s.core},
                           {s.life * 0.4f, 0.85f, c, 0, s.core * 0.7f},
                           {s.life, 0.0f, Scaled(c, 0.6f), 0, s.core * 0.4f}}});
    e.channels.push_back({"halo", -1.0f, true, 0.02f,
                          {{0.0f, 0.45f, c, 150, s.halo}, {s.life * 1.5f, 0.0f, Scaled(c, 0.7f), 150, s.halo * 1.3f}}});
    if (s.smokeGrey > 0.0f) {
        const Rgb grey{s.smokeGrey, s.smokeGrey, s.smokeGrey * 1.03f};
        e.channels.push_back({"smoke", -1.0f, false, s.smokeInterval,
                              {{0.0f, 0.0f, grey, 250, s.core * 0.7f},
                               {s.smokeLife * 0.15f, s.smokeAlpha, grey, 250, s.core * 1.2f},
                               {s.smokeLife, 0.0f, Scaled(grey, 0.8f), 200, s.core * 3.0f}}});
    }
    return e;
}

}  // namespace

std::string MakeParticleSettings() {
    std::string out;
    Write(out, Explosion());
    for (const FireType& fire : kFireTypes) Write(out, Shot(fire));
    // The file ends right after the last key's numbers.
    out.pop_back();
    return out;
}

bool GenerateParticleSettings(const Output& out) { return out.WriteText(kParticleSettingsPath, MakeParticleSettings()); }

DATAGEN_GENERATOR("particle settings", GenerateParticleSettings);

}  // namespace datagen
