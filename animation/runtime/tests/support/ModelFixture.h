#pragma once
// A creature model description read from a checked-in model fixture (tests/data/rigs/*.model):
// a header of 8 bytes (record count, low byte and high bit; attachment count; capability count
// in pairs; deform count; flags; the group's high byte; the instance's low byte), then the
// block records, the attachment records, the capability codes (u32) and levels (bytes), and
// the deform ids (u32), amounts and weights (f32), little-endian, each cut to what the file
// holds. The description's views point into the fixture's bytes, and its word arrays into
// aligned copies of them (the words follow the one-byte levels, so they need not be aligned in
// the file).

#include "animation/runtime/rigs/CreatureModelDescription.h"
#include "animation/runtime/tests/support/RigFixtures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

struct cModelFixture
{
    std::vector<uint8_t> mBytes;
    std::vector<uint32_t> mCapabilityIds, mDeformIds;
    std::vector<float> mDeformAmounts, mDeformWeights;
    CreatureModelDescription mDescription;

    // False when the file is missing or shorter than its header.
    bool Read(const std::string& name, uint32_t instance, uint32_t group)
    {
        std::ifstream in(RigFixturePath(name), std::ios::binary);
        mBytes.assign(std::istreambuf_iterator<char>(in), {});
        if (mBytes.size() < 8)
            return false;
        const uint8_t* data = mBytes.data();
        size_t at = 8;
        auto take = [&](size_t bytes) {
            const std::span<const uint8_t> part(data + at, std::min(bytes, mBytes.size() - at));
            at += part.size();
            return part;
        };
        auto words = [&]<typename T>(size_t count, std::vector<T>& out) {
            const std::span<const uint8_t> part = take(count * 4);
            out.resize(part.size() / 4);
            if (!out.empty())
                std::memcpy(out.data(), part.data(), out.size() * 4);
            return std::span<const T>(out);
        };
        const size_t records = data[0] | size_t(data[1] & 1) << 8, attachments = data[2],
                     capabilities = data[3] * 2u, deforms = data[4];
        mDescription = {};
        mDescription.instanceId = instance;
        mDescription.groupId = group;
        mDescription.flags = data[5];
        mDescription.blockRecords = take(records * kModelBlockRecordSize);
        mDescription.attachmentRecords = take(attachments * kModelAttachmentRecordSize);
        mDescription.capabilityIds = words(capabilities, mCapabilityIds);
        mDescription.capabilityLevels = take(capabilities);
        mDescription.deformIds = words(deforms, mDeformIds);
        mDescription.deformAmounts = words(deforms, mDeformAmounts);
        mDescription.deformWeights = words(deforms, mDeformWeights);
        return true;
    }
};
