#pragma once
// cEditorSetup: the record the creature editor is opened with (reference-counted, made by the
// game client's editor launch): the editor kind, eleven option flags, the four preset words,
// the creature's asset, content id and shared metadata, the game client's collectable items
// and the application mode to return to. The editor state takes it as its editing target; its
// component container hands out the game client's loot inventory as the editor component.

#include "editor/mode/IEditorServices.h"
#include "editor/mode/TarnCollectableItems.h"
#include "editor/mode/game/ILootInventory.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

namespace OV {
class cAsset;
}

// Editor kinds.
inline constexpr uint32_t kEditorKindNewCreature = 0x465C50BA;
inline constexpr uint32_t kEditorKindExistingCreature = 0xF86BD1D6;

// The kind of a creature whose asset names a template: types 0-4 have their own kinds, any
// other type keeps the existing-creature kind.
inline uint32_t EditorKindForTemplateType(int32_t type)
{
    static constexpr uint32_t kKinds[5] = {0x5A505F17, 0x7933DA24, 0x30984907, 0xF86BD1D6, 0xCDF882B9};
    return type >= 0 && type < 5 ? kKinds[type] : kEditorKindExistingCreature;
}

class cEditorSetup final : public IEditingTarget, public IComponentContainer
{
public:
    static constexpr const char* kAllocationTag = "OV_Editor";

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    IComponentContainer* GetComponentContainer() override { return this; }
    IEditorComponent* FindComponent(uint32_t componentId) override
    {
        return componentId == kEditorComponentId ? mLootInventory : nullptr;
    }
    uint64_t GetCreatureKey() override { return mContentId; }

    uint32_t mKind = kEditorKindNewCreature;
    bool mOptions[11] = {};
    uint32_t mPresets[4] = {};
    OV::cAsset* mAsset = nullptr;
    uint64_t mContentId = 0;
    bool mHasMetadata = false;
    Zo::ResourceKey mMetadata;
    uint32_t mReturnModeId = 0;

    // The game client's collectable items (the set-up holds a reference while it lives).
    void SetCollectables(cTarnCollectableItems* collectables)
    {
        zostl::IntrusivePtrAssign(mCollectables, collectables);
    }
    cTarnCollectableItems* GetCollectables() const { return mCollectables; }

    // The player's loot inventory (the set-up holds a reference while it lives).
    void SetLootInventory(ILootInventory* inventory)
    {
        zostl::IntrusivePtrAssign(mLootInventory, inventory);
    }
    ILootInventory* GetLootInventory() const { return mLootInventory; }

private:
    ~cEditorSetup()
    {
        if (mCollectables)
            mCollectables->Release();
        if (mLootInventory)
            mLootInventory->Release();
    }
    cTarnCollectableItems* mCollectables = nullptr;
    ILootInventory* mLootInventory = nullptr;
    int32_t mRefCount = 0;
};
