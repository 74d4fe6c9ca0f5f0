/*
 * Makes editor parts for the bounds check and reports their handle weights. CreatePart fetches the
 * shared world view on demand, sets a part up in it and counts it as live; the caller returns each
 * part through ReleasePart, and EndCheck drops the view.
 */
#include "bake/blockdata/EditorPartSource.h"

#include "bake/blockdata/BlockDataManager.h"
#include "editor/parts/EditorRigblock.h"

#include "app/kernel/AppServiceTables.h"
#include "graphics/world/models/EditorModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

#include <algorithm>

namespace BlockData {

cEditorPartSource::~cEditorPartSource()
{
    EndCheck();
}

void* cEditorPartSource::CreatePart(const Zo::ResourceKey& key, uint32_t flags)
{
    if (key.mInstance == 0 || key.mGroup == 0)
        return nullptr;
    // While no part world exists the pointer stays null, so the lookup is tried again for the next
    // part.
    if (!mpWorld)
    {
        // Only a part world the block data manager made: none is made here.
        auto* models = static_cast<cModelWorldManager*>(GetModelManager());
        if (models && models->GetWorld(kPartWorldId))
            mpWorld = MakeEditorModelWorld(kPartWorldId);
    }
    auto* part = new cEditorRigblock;
    part->AddRef();
    const bool found = part->Setup(key.mInstance, key.mGroup, mpWorld, nullptr, 0.0f, (flags & kPartFlagFull) != 0,
                                   (flags & kPartFlagWithInstance) != 0, (flags & kPartFlagHighDetail) != 0);
    if (!found)
    {
        // A part that failed set-up is undone here and never enters the live count, so the caller
        // has nothing to release.
        part->Shutdown();
        part->Release();
        return nullptr;
    }
    ++mLiveParts;
    return part;
}

int32_t cEditorPartSource::GetHandles(void* part, sPartHandleRecord* records, int32_t count)
{
    const auto* made = static_cast<const cEditorRigblock*>(part);
    if (!made || !records || count <= 0)
        return 0;
    // The smaller count wins, so the records array is never overrun.
    const int32_t handles = std::min(made->GetDeformHandleCount(), count);
    for (int32_t i = 0; i < handles; ++i)
        records[i].mValue = made->GetDeformWeight(i);
    return handles;
}

void cEditorPartSource::ReleasePart(void* part)
{
    auto* made = static_cast<cEditorRigblock*>(part);
    if (!made)
        return;
    made->Shutdown();
    made->Release();
    --mLiveParts;
}

void cEditorPartSource::EndCheck()
{
    if (mpWorld)
        mpWorld->Release();
    // Nulling the pointer makes a repeated call harmless, such as the destructor's after an
    // explicit EndCheck, and lets a later CreatePart fetch a new view.
    mpWorld = nullptr;
}

} // namespace BlockData
