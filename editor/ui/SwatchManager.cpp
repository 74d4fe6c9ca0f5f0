/*
 * Keeps two maps over the swatch items, one by serial for registration and one by pointer for the
 * linger time left, and each map holds its own reference to the item. Setup gathers the shared
 * objects and copes with missing neighbours, so later calls test each pointer. Tick updates the
 * items first, then the creature world, then the camera. An item whose time runs out is no longer
 * updated but stays registered until RemoveItem or Shutdown.
 */
#include "editor/ui/SwatchManager.h"

#include "animation/runtime/startup/IEditorAnimWorlds.h"
#include "app/kernel/AppLog.h"
#include "client/cameras/IManagedCamera.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/PaletteItemRollover.h"
#include "editor/ui/SwatchItem.h"
#include "ui/windows/IUISwatchLayer.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr float kOrigin[3] = {0, 0, 0};
constexpr float kNoRotation[4] = {0, 0, 0, 1};

} // namespace

cSwatchManager::~cSwatchManager()
{
    // Each map is emptied before its items are released, so code run by an item's last Release
    // finds nothing left to drop a second time.
    for (auto& [item, ttl] : std::exchange(mLinger, {}))
        item->Release();
    for (auto& [serial, item] : std::exchange(mItems, {}))
        item->Release();
    if (mpCamera)
        std::exchange(mpCamera, nullptr)->Release();
    if (mpWorld)
        std::exchange(mpWorld, nullptr)->Release();
    if (mpRollover)
        std::exchange(mpRollover, nullptr)->Release();
    if (mpSecondRollover)
        std::exchange(mpSecondRollover, nullptr)->Release();
}

int32_t cSwatchManager::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // Back to 1 so that an AddRef and Release pair during destruction goes 1, 2, 1 and does not
    // reach zero and delete the manager again.
    mRefCount = 1;
    delete this;
    return 0;
}

void cSwatchManager::Setup()
{
    const sEditorUINeighbours& neighbours = EditorUINeighbours();
    int32_t rollovers = 0;
    for (cPaletteItemRollover** slot : {&mpRollover, &mpSecondRollover})
    {
        if (!*slot)
        {
            *slot = new cPaletteItemRollover;
            (*slot)->AddRef();
        }
        rollovers += (*slot)->Load() ? 1 : 0;
    }
    if (!mpWorld && neighbours.mpAnimWorlds)
        mpWorld = neighbours.mpAnimWorlds->GetAnimWorldByName(kWorldName);
    if (mpWorld)
    {
        IUIModelManager* models = neighbours.mpLayer ? neighbours.mpLayer->GetModelManager() : nullptr;
        mpWorld->Init(models, 1, 1, 0, 0);
    }
    else if (!neighbours.mpAnimWorlds)
        AppLog("swatch manager: creature animation world \"SwatchManager\" absent, skipped (the editor UI is "
               "given no animation worlds)");
    else
        AppLog("swatch manager: creature animation world \"SwatchManager\" absent, skipped (the editor's "
               "animation worlds have none of that name)");
    if (!mpCamera && neighbours.mpCameras)
        mpCamera = neighbours.mpCameras->CreateCamera();
    if (mpCamera)
    {
        mpCamera->SetName(kCameraName);
        if (neighbours.mEditorCameraFactory)
            mpCamera->RegisterControllerFactory(kEditorCameraController, neighbours.mEditorCameraFactory);
        mpCamera->Activate();
    }
    bool cursors = false;
    if (IUISwatchLayer* layer = neighbours.mpLayer)
    {
        cursors = layer->RegisterCursor(kCursorGrabOpen, u"cursor-grab_open", 1, 0, 0);
        // The call stands left of the && so that the second cursor is registered even when the
        // first failed; cursors ends true only when both succeeded.
        cursors = layer->RegisterCursor(kCursorGrabClose, u"cursor-grab_close", 1, 0, 0) && cursors;
    }
    AppLog("swatch manager started: %d rollovers loaded, camera \"%s\"%s, grab cursors %s", rollovers,
           mpCamera ? kCameraName : "none",
           mpCamera && neighbours.mEditorCameraFactory ? " with the editor controller" : "",
           cursors ? "0x0648FBF1 and 0x06493807" : "none");
}

cSwatchItem* cSwatchManager::AddItem(cSwatchItem* item)
{
    if (!item)
        item = new cSwatchItem;
    item->AddRef();
    // Serials count up from 0, so the slot is normally new and null. The map's reference is the
    // AddRef above; SetLingerTime below takes the second one.
    if (cSwatchItem*& slot = mItems[mNextSerial]; slot != item)
    {
        if (slot)
            slot->Release();
        slot = item;
    }
    else
        item->Release(); // already stored there
    item->mSerial = mNextSerial++;
    SetLingerTime(item, kForever);
    return item;
}

void cSwatchManager::RemoveItem(cSwatchItem* item)
{
    if (!item)
        return;
    // An item that was never added still has mSerial 0, which is also the first registered item's
    // serial, so the pointer has to match as well.
    const auto found = mItems.find(item->mSerial);
    if (found == mItems.end() || found->second != item)
        return;
    item->AddRef(); // alive until the end of this call
    if (const auto lingering = mLinger.find(item); lingering != mLinger.end())
    {
        mLinger.erase(lingering);
        item->Release();
    }
    item->Shutdown();
    // Looked up afresh because Shutdown is virtual and may itself have led to a removal; the
    // registration's reference must be dropped just once.
    if (const auto again = mItems.find(item->mSerial); again != mItems.end() && again->second == item)
    {
        mItems.erase(again);
        item->Release();
    }
    item->Release();
}

void cSwatchManager::SetLingerTime(cSwatchItem* item, float seconds)
{
    if (!item)
        return;
    // A reference is taken only for a new entry; a later call replaces the time left and does not
    // add to it.
    const auto [entry, inserted] = mLinger.try_emplace(item, seconds);
    if (inserted)
        item->AddRef();
    else
        entry->second = seconds;
}

void cSwatchManager::Tick(uint32_t elapsedMs)
{
    const float seconds = float(elapsedMs) * 0.001f;
    // The walk visits the items lingering when it starts, each held while it is visited; an
    // item dropped by an earlier one's update is not visited.
    std::vector<cSwatchItem*> walk;
    walk.reserve(mLinger.size());
    for (auto& [item, ttl] : mLinger)
    {
        item->AddRef();
        walk.push_back(item);
    }
    for (cSwatchItem* item : walk)
    {
        if (mLinger.count(item))
            item->Update(elapsedMs);
        // Found again because Update may have dropped the item or set a new time. With 0.05 s left
        // and 16 ms frames the time goes 0.034, 0.018, 0.002, and the fourth tick removes the
        // entry after a last Update. kForever does not run down: floats that large lie about 2e31
        // apart, so subtracting a frame changes nothing.
        if (const auto entry = mLinger.find(item); entry != mLinger.end())
        {
            if (entry->second > seconds)
                entry->second -= seconds;
            else
            {
                mLinger.erase(entry);
                item->Release();
            }
        }
        item->Release();
    }
    // One step is capped at 0.2 s, so a 1500 ms stall moves the creatures by 0.2 s although the
    // items were given the full 1500 ms.
    if (mpWorld)
        mpWorld->Advance(std::min(seconds, 0.2f), nullptr);
    if (mpCamera && mpCamera->HasView())
        mpCamera->Update(elapsedMs);
}

// Returns null without a world or when creation fails. The caller has to pass the creature to
// RemoveCreature and also release it, as cSwatchModel::Unload does.
IAnimCreature* cSwatchManager::CreateCreature(const Zo::ResourceKey& modelKey, int32_t creatureMode)
{
    if (!mpWorld)
        return nullptr;
    IAnimCreature* creature = mpWorld->CreateFromKey(modelKey, creatureMode, kOrigin, kNoRotation, 1);
    if (creature)
        mpWorld->AddCreature(creature, creatureMode, 1);
    return creature;
}

void cSwatchManager::RemoveCreature(IAnimCreature* creature)
{
    if (mpWorld && creature)
        mpWorld->RemoveCreature(creature);
}

void cSwatchManager::SetCameraControl(bool on)
{
    if (mpCamera)
        mpCamera->SetControl(on);
}

void cSwatchManager::Shutdown()
{
    if (IUISwatchLayer* layer = EditorUINeighbours().mpLayer)
    {
        layer->UnregisterCursor(kCursorGrabClose);
        layer->UnregisterCursor(kCursorGrabOpen);
    }
    // Items go before the world: the last Release of a shared swatch can run cSwatchModel::Unload,
    // which calls RemoveCreature, and that needs mpWorld.
    for (auto& [item, ttl] : std::exchange(mLinger, {}))
        item->Release();
    for (auto& [serial, item] : std::exchange(mItems, {}))
        item->Release();
    for (cPaletteItemRollover** slot : {&mpRollover, &mpSecondRollover})
        if (*slot)
        {
            (*slot)->Unload();
            std::exchange(*slot, nullptr)->Release();
        }
    if (mpWorld)
    {
        mpWorld->Shutdown();
        std::exchange(mpWorld, nullptr)->Release();
    }
    if (mpCamera)
    {
        mpCamera->Shutdown();
        std::exchange(mpCamera, nullptr)->Release();
    }
}
