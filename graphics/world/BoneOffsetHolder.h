#pragma once
// A reference-counted copy of a bone offset table (count starting at 0) for the models
// that keep a transferred pose; its BoneOffsetHolder view is what SetSkinBoneOffsets reads.

#include "graphics/world/SkinPalette.h"

#include <cstdint>
#include <vector>

class cBoneOffsetHolder final : public BoneOffsetHolder
{
public:
    cBoneOffsetHolder(const BoneOffsetRecord* records, uint32_t count);
    cBoneOffsetHolder(const cBoneOffsetHolder&) = delete;
    cBoneOffsetHolder& operator=(const cBoneOffsetHolder&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    uint32_t Count() const { return uint32_t(mRecords.size()); }
    const BoneOffsetRecord* Records() const { return mRecords.data(); }

private:
    ~cBoneOffsetHolder() = default;
    std::vector<BoneOffsetRecord> mRecords;
    int32_t mRefCount = 0;
};
