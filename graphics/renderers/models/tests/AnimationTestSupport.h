/*
 * Writes node, clip and track descriptions into a byte image and hands it over as a
 * cGameModelAsset. MakeAnimatedAsset lays out the skeleton first, then the clip table, then the
 * names, tracks and key arrays clip by clip, linking them by offsets. The override fields store a
 * false count beside the real data, which lets tests describe tables that do not fit.
 */
#pragma once
// Game model assets that carry only animation data, laid out as the model files store it.

#include "graphics/renderers/resources/GameModelAsset.h"
#include "graphics/renderers/resources/GameModelImageBuilder.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

struct AnimTrackDesc
{
    int32_t node;
    int32_t kind;
    std::vector<float> times;
    // Three floats a key for translation and scale, four (x, y, z, w) for rotation. The length is
    // not checked against times, so a test can leave values out.
    std::vector<float> values;
    int32_t keyCountOverride = -1; // stored instead of the number of times
};

struct AnimClipDesc
{
    std::string name;
    int32_t id;
    float length; // frames
    std::vector<AnimTrackDesc> tracks;
};

struct AnimNodeDesc
{
    int32_t parent;
    float inverseBind[16];
};

// The offset belongs to the inverse bind matrix, so it is the negated bind position: tx = -1 binds
// the node at x = 1.
inline AnimNodeDesc AnimNode(int32_t parent, float tx = 0, float ty = 0, float tz = 0)
{
    return {parent, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1}};
}

struct AnimModelDesc
{
    std::vector<AnimNodeDesc> nodes;
    std::vector<AnimClipDesc> clips;
    // Optional rather than marked by -1 as in keyCountOverride, because a negative count is itself
    // a case to store.
    std::optional<int32_t> nodeCountOverride; // stored instead of the number of nodes
    std::optional<int32_t> clipCountOverride;
    bool noSkeleton = false;
};

// A new asset with one reference.
inline cGameModelAsset* MakeAnimatedAsset(const AnimModelDesc& desc)
{
    cGameModelImageBuilder b;
    uint32_t skeleton = 0;
    if (!desc.noSkeleton) {
        // A node record takes 80 bytes, with the parent at 8 and the inverse bind matrix at 16;
        // the other bytes stay zero.
        std::vector<uint8_t> nodes(80 * desc.nodes.size(), 0);
        for (size_t i = 0; i < desc.nodes.size(); ++i) {
            std::memcpy(&nodes[80 * i + 8], &desc.nodes[i].parent, 4);
            std::memcpy(&nodes[80 * i + 16], desc.nodes[i].inverseBind, 64);
        }
        const uint32_t nodesAt = nodes.empty() ? 0 : b.Add(nodes.data(), nodes.size(), 16);
        skeleton = b.Zeros(8);
        b.Word(skeleton, uint32_t(desc.nodeCountOverride.value_or(int32_t(desc.nodes.size()))));
        b.Ref(skeleton + 4, nodesAt);
    }
    const uint32_t clips = b.Zeros(20 * desc.clips.size());
    for (size_t c = 0; c < desc.clips.size(); ++c) {
        const AnimClipDesc& clip = desc.clips[c];
        const uint32_t at = clips + uint32_t(20 * c);
        b.Ref(at, b.Text(clip.name.c_str()));
        b.Word(at + 4, uint32_t(clip.id));
        b.Float(at + 8, clip.length);
        b.Word(at + 12, uint32_t(clip.tracks.size()));
        const uint32_t tracks = b.Zeros(20 * clip.tracks.size());
        b.Ref(at + 16, tracks);
        for (size_t t = 0; t < clip.tracks.size(); ++t) {
            const AnimTrackDesc& track = clip.tracks[t];
            const uint32_t tat = tracks + uint32_t(20 * t);
            b.Word(tat, uint32_t(track.node));
            b.Word(tat + 4, uint32_t(track.kind));
            b.Word(tat + 8, track.keyCountOverride >= 0 ? uint32_t(track.keyCountOverride) : uint32_t(track.times.size()));
            // An empty array gets no reference, so the field keeps the zero from Zeros.
            if (!track.times.empty())
                b.Ref(tat + 12, b.Add(track.times.data(), 4 * track.times.size()));
            if (!track.values.empty())
                b.Ref(tat + 16, b.Add(track.values.data(), 4 * track.values.size()));
        }
    }
    auto* asset = new cGameModelAsset;
    asset->AddRef();
    asset->mRootWords[0] = skeleton;
    asset->mRootWords[1] = uint32_t(desc.clipCountOverride.value_or(int32_t(desc.clips.size())));
    asset->mRootWords[2] = desc.clips.empty() ? 0 : clips;
    asset->mFileImage = b.Image();
    // The data offset is read from byte 12 of the finished image, so the image has to be stored
    // first.
    std::memcpy(&asset->mDataOffset, asset->mFileImage.data() + 12, 4);
    return asset;
}
