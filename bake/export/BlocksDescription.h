#pragma once
// The part description of an exported creature (".blocks"): per part its joint, bone name,
// origins, box, jiggle flags, sounds, capabilities and deform channels, written as a text
// file beside the skeleton and mesh files for tools outside the game.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace BakeExport {

struct BlockCapability
{
    const char* mName = nullptr; // a static text of the capability table, or "unknown"
    int32_t mLevel = 0;
};

struct BlockDeformChannel
{
    uint32_t mChannel = 0;
    float mWeight = 0;
};

class cBlockDescription
{
public:
    static constexpr int32_t kCapabilitySlots = 32;
    static constexpr int32_t kDeformSlots = 8;

    int32_t mVersion = 0;
    char16_t mName[80] = {};
    char mBoneName[40] = {};
    uint32_t mGroupId = 0;
    uint32_t mInstanceId = 0;
    int32_t mBlockIndex = 0;
    int32_t mParentIndex = -1;
    int32_t mSymmetricIndex = -1;
    float mJointPosition[3] = {0, 0, 0};
    int32_t mSubmeshIndex = -1;
    float mBoneOrigin[3] = {0, 0, 0};
    float mEffectsOrigin[3] = {0, 0, 0};
    float mPosition[3] = {0, 0, 0};
    float mOrientation[4] = {0, 0, 0, 1}; // x, y, z, w
    float mBoxMin[3] = {0, 0, 0};
    float mBoxMax[3] = {0, 0, 0};
    uint8_t mJigglable = 0;
    uint8_t mExtraJiggly = 0;
    float mScale = 1;
    uint32_t mJointValue = 0;
    uint32_t mSoundIdFoot = 0;
    uint32_t mSoundIdMouth = 0;
    uint32_t mSoundIdWeapon = 0;
    int32_t mCapabilityCount = 0;
    int32_t mDeformChannelCount = 0;
    BlockCapability mCapabilities[kCapabilitySlots] = {};
    BlockDeformChannel mDeformChannels[kDeformSlots] = {};

    // Appends a capability; false (and nothing kept) once the 32 slots are full.
    bool AddCapability(const char* name, int32_t level);
    // The name, cut to 79 units.
    void SetName(const std::u16string& name);
    // The bone name, cut to 39 characters.
    void SetBoneName(const char* name);
};

class cBlocksDescription
{
public:
    int32_t mVersion = 0;
    std::u16string mName;
    bool mIsPlant = false;
    bool mIgnoreGait = false;
    int32_t mRootBlockIndex = 0;
    std::vector<cBlockDescription> mBlocks;
};

// Whether the part of (instance, group) names itself as its left-handed variant: the
// instance of the key its property list holds under 0x0F48EB09, when it has one.
using LeftHandedInstanceLookup = std::function<bool(uint32_t instance, uint32_t group, uint32_t& leftInstance)>;

// Writes <basePath>.blocks; a file that cannot be created is skipped. Without a lookup
// every block prints leftHanded 0.
void DumpBlocksDescription(const std::u16string& basePath, const cBlocksDescription& description,
                           const LeftHandedInstanceLookup& leftHanded = {});

} // namespace BakeExport
