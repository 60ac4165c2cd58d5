// Particle types as the particle settings file describes them: a type has
// emission channels, and the particles of a channel run through the
// channel's keys, interpolated linearly over their age.
#pragma once

#include <memory>
#include <vector>

// One key of a channel. The keys of a channel form a list in file order.
struct cPEStep {
    float time = 0.0f;      // particle age (seconds) at which this key holds
    bool additive = false;  // the channel's blend class, the same on every key
    float alpha = 0.0f;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float speed = 0.0f;  // factor on the particle's direction
    float size = 0.0f;   // half the square's width before the system's scale
    bool last = true;
    cPEStep* next = nullptr;

    // The state at age t, starting from this key (the particle's current key).
    // Moves *current forward to the key whose span holds t. A result with
    // alpha -1 means the particle has outlived its keys.
    // Inline: every particle asks it every frame.
    cPEStep GetState(float t, cPEStep** current);
};

inline cPEStep cPEStep::GetState(float t, cPEStep** current) {
    // Walks forward rather than recursing, so a long key list costs no stack.
    cPEStep* key = this;
    for (;;) {
        if (key->last || !key->next) {
            cPEStep dead;
            dead.alpha = -1.0f;
            return dead;
        }
        const cPEStep& to = *key->next;
        if (t >= to.time) {
            key = key->next;
            continue;
        }
        *current = key;
        // Keys out of time order in a file would give a span of zero or less.
        const float span = to.time - key->time;
        const float f = span > 0.0f ? (t - key->time) / span : 0.0f;
        cPEStep state = *key;
        state.alpha = key->alpha + (to.alpha - key->alpha) * f;
        state.red = key->red + (to.red - key->red) * f;
        state.green = key->green + (to.green - key->green) * f;
        state.blue = key->blue + (to.blue - key->blue) * f;
        state.speed = key->speed + (to.speed - key->speed) * f;
        state.size = key->size + (to.size - key->size) * f;
        return state;
    }
}

class cPEType {
public:
    // Limits the reader holds a file to: beyond them a file is not a
    // particle settings file and reading stops.
    static constexpr int MAX_CHANNELS = 64;
    static constexpr int MAX_KEYS = 256;
    // Shorter emission intervals would make a channel emit without end.
    static constexpr float MIN_INTERVAL = 0.0001f;

    explicit cPEType(int channelCount);
    cPEType(const cPEType&) = delete;
    cPEType& operator=(const cPEType&) = delete;

    // Gives channel its keys (at least one), in time order, all marked with
    // the blend class; the first goes into firstKeys, the rest are owned here.
    void SetKeys(int channel, const std::vector<cPEStep>& keys, bool additive);

    int channelCount;
    std::vector<cPEStep> firstKeys;  // one per channel
    std::vector<float> endTimes;     // negative: emits for ever
    std::vector<float> intervals;    // seconds between two emissions
    std::vector<bool> forEver;
    float longestEndTime = 0.0f;  // largest non-negative end time
    float gravity = 0.0f;
    bool anyForEver = false;

private:
    std::vector<std::unique_ptr<cPEStep[]>> laterKeys;
};
