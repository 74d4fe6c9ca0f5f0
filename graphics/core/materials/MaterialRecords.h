#pragma once
// The stored materials of a material set (the material list) and the material-reference
// list that model files embed. The compiled states of the listed materials are stored
// apart, in the state arena; a block only says which of its sixteen states it has.

#include <cstdint>
#include <vector>

namespace Zo::IO {
class IStream;
}

namespace Materials {

inline constexpr uint32_t kMaterialListVersion = 1;
inline constexpr uint32_t kMaterialListEnd = 0xFFFFFFFFu;
inline constexpr uint32_t kMaterialStates = 16;
inline constexpr uint32_t kMaxMaterialReferences = 200;
inline constexpr uint32_t kDefaultKeyWord = 0xFFFFFFFFu;

struct cStoredTextureBinding
{
    uint32_t mTextureInstance = 0xFFFFFFFFu; // both 0xFFFFFFFF: no texture
    uint32_t mTextureGroup = 0xFFFFFFFFu;
    uint16_t mStateNumber = 0;
    uint16_t mRenderStateIndex = 0;
};

struct cMaterialPass
{
    uint8_t mStateIndex = 0;
    uint8_t mEnabled = 0;
};

struct cMaterialBlock
{
    uint32_t mId = 0;
    std::vector<cStoredTextureBinding> mBindings;
    cMaterialPass mPasses[kMaterialStates];
    uint8_t mStateFlags[kMaterialStates] = {}; // 1: state k is in the state arena
};

// Version 1, the blocks, then 0xFFFFFFFF. A binding to a state past 15, an enabled pass
// naming a state past 15, a wrong version or a short list fails; blocks is changed only by
// a whole read.
bool ReadMaterialList(Zo::IO::IStream* stream, std::vector<cMaterialBlock>& blocks);
// A block with id 0xFFFFFFFF cannot be stored (it would end the list): false.
bool WriteMaterialList(Zo::IO::IStream* stream, const std::vector<cMaterialBlock>& blocks);

struct cMaterialReference
{
    uint32_t mMaterialId = 0;
    uint16_t mElementIndex = 0; // in the container's object table
    uint32_t mContainerGroup = kDefaultKeyWord; // 0xFFFFFFFF: the default key
    uint32_t mContainerInstance = kDefaultKeyWord;
};

// A count of 200 or more, or a short list, fails; references is changed only by a whole read.
bool ReadMaterialReferences(Zo::IO::IStream* stream, std::vector<cMaterialReference>& references);
bool WriteMaterialReferences(Zo::IO::IStream* stream, const std::vector<cMaterialReference>& references);

} // namespace Materials
