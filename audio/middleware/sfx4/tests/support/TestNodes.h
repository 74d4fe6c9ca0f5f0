#pragma once
// A scripted upstream node for graph tests: hands out its samples in order (zeros past
// their end, or endResult once they are used up when that is set), and records each pull.

#include "audio/middleware/sfx4/FilterNode.h"

#include <cstring>
#include <vector>

namespace tz::audio::test {

struct FeedNode : sfx4::FilterNode
{
    std::vector<float> samples;
    size_t position = 0;
    int32_t endResult = 1; // returned once the samples are used up, when 0 or less
    std::vector<int32_t> asked;
    std::vector<uint8_t> buses;

    explicit FeedNode(std::vector<float> values = {}) : samples(std::move(values)) { process = &Process; }

    static int32_t Process(sfx4::FilterNode* base, int32_t frames, float*, float* out, uint8_t bus)
    {
        auto* node = static_cast<FeedNode*>(base);
        node->asked.push_back(frames);
        node->buses.push_back(bus);
        if (node->endResult <= 0 && node->position >= node->samples.size())
            return node->endResult;
        for (int32_t n = 0; n < frames; ++n)
            out[n] = node->position < node->samples.size() ? node->samples[node->position++] : 0.0f;
        return frames;
    }
};

} // namespace tz::audio::test
