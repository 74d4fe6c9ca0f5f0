/*
 * Fills the fixed-size fields of a part description and prints a whole creature description as
 * text. The setters cut or refuse what does not fit instead of writing past their arrays. The dump
 * prints the creature's own lines and the block count first, then one indented group per block,
 * each closed by "end".
 */
#include "bake/export/BlocksDescription.h"

#include "bake/export/ExportTextFile.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstring>

namespace BakeExport {

// Stores the pointer and not the text, so the name must outlive the description.
bool cBlockDescription::AddCapability(const char* name, int32_t level)
{
    // The count is a public field, so a negative value is refused as well; it would index before
    // the array.
    if (mCapabilityCount < 0 || mCapabilityCount >= kCapabilitySlots)
        return false;
    mCapabilities[mCapabilityCount].mName = name;
    mCapabilities[mCapabilityCount].mLevel = level;
    ++mCapabilityCount;
    return true;
}

void cBlockDescription::SetName(const std::u16string& name)
{
    // One unit is kept back for the terminator: a name of 100 units copies 79 and the zero goes to
    // index 79.
    const size_t n = std::min(name.size(), std::size(mName) - 1);
    std::memcpy(mName, name.data(), n * sizeof(char16_t));
    mName[n] = 0;
}

void cBlockDescription::SetBoneName(const char* name)
{
    // strncpy writes no terminator when the source fills the whole length, so the last byte is set
    // by hand. The name must not be null.
    std::strncpy(mBoneName, name, sizeof mBoneName - 1);
    mBoneName[sizeof mBoneName - 1] = 0;
}

void DumpBlocksDescription(const std::u16string& basePath, const cBlocksDescription& description,
                           const LeftHandedInstanceLookup& leftHanded)
{
    cExportTextFile file;
    if (!file.Open(ExportFileName(basePath, ".blocks")))
        return;
    file.Print("version %d\n", description.mVersion);
    file.Print("name \"%s\"\n", ConvertToString8FromString16(description.mName).c_str());
    file.Print("isPlant %d\n", description.mIsPlant ? 1 : 0);
    file.Print("ignoreGait %d\n", description.mIgnoreGait ? 1 : 0);
    file.Print("cal3DRootBlockIndex %d\n", description.mRootBlockIndex);
    file.Print("numBlocks %d\n\n", static_cast<int>(description.mBlocks.size()));
    for (const cBlockDescription& block : description.mBlocks)
    {
        // The index comes from the block's own field, not from its place in the list.
        file.Print("block %d\n", block.mBlockIndex);
        file.Print("\tversion %d\n", block.mVersion);
        // Unlike the creature's name, this one is printed without quotes, so a name with spaces
        // becomes several words on the line.
        file.Print("\tname %s\n", ConvertToString8(block.mName).c_str());
        file.Print("\tinstanceId %d\n", static_cast<int>(block.mInstanceId));
        file.Print("\tparentIndex %d\n", block.mParentIndex);
        file.Print("\tsymmetricIndex %d\n", block.mSymmetricIndex);
        file.Print("\tjointPosition %f %f %f\n", double(block.mJointPosition[0]), double(block.mJointPosition[1]),
                   double(block.mJointPosition[2]));
        file.Print("\tsubmeshIndex %d\n", block.mSubmeshIndex);
        uint32_t leftInstance = 0;
        // The order of the tests matters: calling an empty std::function throws, and the found
        // instance is compared only after the lookup has succeeded.
        const bool left = leftHanded && leftHanded(block.mInstanceId, block.mGroupId, leftInstance) &&
                          leftInstance == block.mInstanceId;
        file.Print("\tleftHanded %d\n", left ? 1 : 0);
        file.Print("\tcal3DBoneName %s\n", block.mBoneName);
        file.Print("\tcal3DOrigin %f %f %f\n", double(block.mBoneOrigin[0]), double(block.mBoneOrigin[1]),
                   double(block.mBoneOrigin[2]));
        file.Print("\teffectsOrigin %f %f %f\n", double(block.mEffectsOrigin[0]), double(block.mEffectsOrigin[1]),
                   double(block.mEffectsOrigin[2]));
        file.Print("\tposition %f %f %f\n", double(block.mPosition[0]), double(block.mPosition[1]),
                   double(block.mPosition[2]));
        file.Print("\torientation %f %f %f %f\n", double(block.mOrientation[0]), double(block.mOrientation[1]),
                   double(block.mOrientation[2]), double(block.mOrientation[3]));
        file.Print("\tbBoxMin %f %f %f\n", double(block.mBoxMin[0]), double(block.mBoxMin[1]),
                   double(block.mBoxMin[2]));
        file.Print("\tbBoxMax %f %f %f\n", double(block.mBoxMax[0]), double(block.mBoxMax[1]),
                   double(block.mBoxMax[2]));
        // A byte is promoted to int when passed here, so the stored number is printed as it is and
        // not reduced to 0 or 1.
        file.Print("\tjigglable %d\n", block.mJigglable);
        file.Print("\textraJiggly %d\n", block.mExtraJiggly);
        file.Print("\tscale %f\n", double(block.mScale));
        // Padded to eight hex digits: 0x1f prints as 0x0000001f.
        file.Print("\tsoundIDFoot 0x%8.8x\n", block.mSoundIdFoot);
        file.Print("\tsoundIDMouth 0x%8.8x\n", block.mSoundIdMouth);
        file.Print("\tsoundIDWeapon 0x%8.8x\n", block.mSoundIdWeapon);
        // Clamped to the array, as the public count may hold anything: -1 prints no lines, 40
        // prints 32.
        const int32_t caps = std::min(std::max(block.mCapabilityCount, 0), cBlockDescription::kCapabilitySlots);
        for (int32_t i = 0; i < caps; ++i)
            file.Print("\tcap %s %d\n", block.mCapabilities[i].mName ? block.mCapabilities[i].mName : "unknown",
                       block.mCapabilities[i].mLevel);
        // The same clamp, with 8 slots.
        const int32_t channels = std::min(std::max(block.mDeformChannelCount, 0), cBlockDescription::kDeformSlots);
        for (int32_t i = 0; i < channels; ++i)
            file.Print("\tdeformChannel 0x%8.8x %f\n", block.mDeformChannels[i].mChannel,
                       double(block.mDeformChannels[i].mWeight));
        file.Print("end\n\n");
    }
}

} // namespace BakeExport
