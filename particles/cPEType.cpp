/*
 * Stores each channel's keys as a linked list, the first key in firstKeys and the rest in one
 * array.
 */
#include "particles/cPEType.h"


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
        // With three keys the chain runs from firstKeys[channel] through elements 0 and 1 of the
        // later array.
        key.next = key.last ? nullptr : &laterKeys[channel][k];
    }
}
