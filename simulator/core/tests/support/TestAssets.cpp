/*
 * Builds catalog entries in the global record arena and frees them again, leaving the record to
 * the test.
 */
#include "simulator/core/tests/support/TestAssets.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/RecordArena.h"
#include "simulator/assets/Asset.h"

#include <cstring>
#include <new>

namespace SimTest {

OV::cAsset* NewTestAsset(const char* name, void* record)
{
    OV::cRefString::InitPools();
    OV::cRecordArena& arena = OV::cRecordArena::Global();
    void* memory = arena.Resolve(arena.Allocate(sizeof(OV::cAsset)));
    if (!memory)
        return nullptr;
    // The type is hashed from what follows the first dot: "a.b.c" gives "b.c", and no dot gives 0.
    const char* dot = std::strchr(name, '.');
    auto* asset = new (memory) OV::cAsset(name, Zo::StdC::FNV1HashString8NoCase(name),
                                          dot ? Zo::StdC::FNV1HashString8NoCase(dot + 1) : 0, 0);
    asset->mData = record;
    asset->mDataOwner = OV::kAssetDataNone;
    return asset;
}

void FreeTestAsset(OV::cAsset* asset)
{
    if (!asset)
        return;
    // The slot is taken first, while the entry is still alive, because the arena frees by offset.
    const uint32_t slot = SlotOf(asset);
    asset->mData = nullptr;
    asset->~cAsset();
    OV::cRecordArena::Global().Free(slot);
}

uint32_t SlotOf(const OV::cAsset* asset)
{
    return OV::cRecordArena::Global().OffsetOf(asset);
}

} // namespace SimTest
