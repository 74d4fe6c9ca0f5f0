// The hooks of the test asset types and the character-type lookup by science index.

#include "data/descriptors/CatalogRecordHooks.h"

#include "data/descriptors/tables/CatalogRecords.h"

namespace OV {

namespace {

// The static texts the TestProcessedAsset hooks point the record at.
uint32_t StaticText(const char* text)
{
    return cRecordArena::Global().NewImmortalText(text);
}

} // namespace

void UpgradeTestAsset(void* record, const void*, int32_t storedVersion, int32_t)
{
    auto* asset = static_cast<TestAsset*>(record);
    if (storedVersion <= 0)
        asset->mBar = int32_t(uint32_t(asset->mFoo) * 2u);
}

void ProcessTestProcessedAsset(void* record)
{
    static const uint32_t sText = StaticText("processed");
    static_cast<TestProcessedAsset*>(record)->mFoo.SetOffset(sText);
}

void PostLoadTestProcessedAsset(void* record)
{
    static const uint32_t sText = StaticText("loaded");
    static_cast<TestProcessedAsset*>(record)->mFoo.SetOffset(sText);
}

void PreSaveTestProcessedAsset(void* record)
{
    static const uint32_t sText = StaticText("save");
    static_cast<TestProcessedAsset*>(record)->mFoo.SetOffset(sText);
}

void UnloadTestProcessedAsset(void* record)
{
    static_cast<TestProcessedAsset*>(record)->mFoo.SetOffset(0);
}

const cAssetRef* GetCharacterTypeRef(int32_t scienceIndex)
{
    if (scienceIndex < 0 || scienceIndex >= int32_t(std::size(gCharacterTypeRefs)))
        return nullptr;
    return &gCharacterTypeRefs[scienceIndex];
}

} // namespace OV
