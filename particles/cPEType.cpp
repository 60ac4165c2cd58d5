/*
 * Links the keys of a channel into a list and interpolates a particle's state along it. SetKeys
 * copies the keys, joins them through next and marks the final one; GetState walks those links
 * from the particle's current key and moves that pointer on, so the next call starts there. The
 * links point into arrays this object owns, so they are good only while it lives and the channel
 * is not set again.
 */
#include "particles/cPEType.h"

cPEStep cPEStep::GetState(float t, cPEStep** current) {
    // Walks forward rather than recursing, so a long key list costs no stack.
    cPEStep* key = this;
    for (;;) {
        // The final key only closes the span before it: once t reaches its time the particle is
        // dead, and a channel with a single key yields no living state at all.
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
        // With keys at 1 s and 3 s, t = 1.5 gives f = 0.25, so alpha going from 1 to 0 becomes
        // 0.75.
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

cPEType::cPEType(int count)
    : channelCount(count > 0 ? count : 0),
      firstKeys(channelCount),
      endTimes(channelCount, 0.0f),
      intervals(channelCount, 1.0f),
      forEver(channelCount, false),
      laterKeys(channelCount) {}

void cPEType::SetKeys(int channel, const std::vector<cPEStep>& keys, bool additive) {
    if (channel < 0 || channel >= channelCount || keys.empty()) return;
    const size_t later = keys.size() - 1;
    laterKeys[channel] = later ? std::make_unique<cPEStep[]>(later) : nullptr;
    for (size_t k = 0; k < keys.size(); ++k) {
        cPEStep& key = k == 0 ? firstKeys[channel] : laterKeys[channel][k - 1];
        key = keys[k];
        key.additive = additive;
        key.last = k + 1 == keys.size();
        // Key k is stored at laterKeys[k - 1], so index k is its successor: three keys run first,
        // [0], [1], null.
        key.next = key.last ? nullptr : &laterKeys[channel][k];
    }
}
