#pragma once
// Creature model descriptions written record by record for the rig builder and the animation
// world: little-endian block and attachment records with their capability and deform arrays.

#include "animation/runtime/rigs/BlockCapabilities.h"
#include "animation/runtime/rigs/CreatureModelDescription.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

// Writes little-endian model records field by field.
struct ModelBuilder
{
    std::vector<uint8_t> blocks, attachments;
    std::vector<uint32_t> capIds;
    std::vector<uint8_t> capLevels;
    std::vector<uint32_t> deformIds;
    std::vector<float> deformAmounts, deformWeights;
    CreatureModelDescription model;

    template <typename T>
    static void Put(std::vector<uint8_t>& bytes, size_t at, T value)
    {
        std::memcpy(bytes.data() + at, &value, sizeof value);
    }

    // A record with identity axes, scale 1, a box of +-0.1 about origin, and its capabilities.
    size_t AddBlock(int16_t parent, std::initializer_list<uint32_t> caps, float x, float y, float z)
    {
        const size_t at = blocks.size();
        blocks.resize(at + kModelBlockRecordSize, 0);
        Put<int16_t>(blocks, at + 2, int16_t(at / kModelBlockRecordSize + 10));
        Put<int16_t>(blocks, at + 4, parent);
        Put<int16_t>(blocks, at + 6, -1);
        Put<uint16_t>(blocks, at + 12, uint16_t(capIds.size()));
        Put<uint16_t>(blocks, at + 14, uint16_t(deformIds.size()));
        blocks[at + 16] = uint8_t(caps.size());
        for (uint32_t id : caps)
        {
            capIds.push_back(id);
            capLevels.push_back(1);
        }
        for (int k = 0; k < 3; ++k)
        {
            Put<float>(blocks, at + 20 + 4 * k, -0.1f);
            Put<float>(blocks, at + 32 + 4 * k, 0.1f);
            Put<float>(blocks, at + 48 + 16 * k, 1.0f); // axis k, component k
        }
        Put<float>(blocks, at + 44, 1.0f);
        Put<float>(blocks, at + 84, x);
        Put<float>(blocks, at + 88, y);
        Put<float>(blocks, at + 92, z);
        Put<uint32_t>(blocks, at + 132, 0x40626000u);
        Put<uint32_t>(blocks, at + 136, 0x1000u + uint32_t(at / kModelBlockRecordSize));
        return at;
    }
    void AddDeforms(size_t record, int count)
    {
        Put<uint16_t>(blocks, record + 14, uint16_t(deformIds.size()));
        blocks[record + 17] = uint8_t(count);
        for (int i = 0; i < count; ++i)
        {
            deformIds.push_back(uint32_t(i));
            deformAmounts.push_back(0.5f);
            deformWeights.push_back(0.25f);
        }
    }
    const CreatureModelDescription& Description()
    {
        model.blockRecords = blocks;
        model.attachmentRecords = attachments;
        model.capabilityIds = capIds;
        model.capabilityLevels = capLevels;
        model.deformIds = deformIds;
        model.deformAmounts = deformAmounts;
        model.deformWeights = deformWeights;
        return model;
    }
};

// A creature: body (spin) with two legs and feet; the legs name each other as twins.
inline ModelBuilder Creature()
{
    ModelBuilder m;
    m.AddBlock(-1, {kCapabilitySpin}, 0, 0, 1);
    const size_t legL = m.AddBlock(0, {kCapabilityLimb}, 0.4f, 0, 0.5f);
    const size_t legR = m.AddBlock(0, {kCapabilityLimb}, -0.4f, 0, 0.5f);
    m.AddBlock(1, {kCapabilityFoot}, 0.4f, 0, 0.1f);
    m.AddBlock(2, {kCapabilityFoot}, -0.4f, 0, 0.1f);
    ModelBuilder::Put<int16_t>(m.blocks, legL + 6, 2);
    ModelBuilder::Put<int16_t>(m.blocks, legR + 6, 1);
    m.model.instanceId = 0xABCD;
    m.model.groupId = 0x40626000u;
    return m;
}
