/*
 * Counts a metadata record's references down and answers its type queries without adding one.
 */
#include "editor/model/AssetMetadata.h"

namespace {
constexpr uint32_t kResourceBaseId = 0x02269ED1;
constexpr uint32_t kRefCountId = 0xEE3F516E;
} // namespace

int32_t AssetMetadata::Release()
{
    // Kept in a local, because the member is gone after the delete.
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

void* AssetMetadata::Cast(uint32_t id)
{
    if (id == kAssetMetadataType || id == kResourceBaseId || id == kRefCountId)
        return this;
    return nullptr;
}
