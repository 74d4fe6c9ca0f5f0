#pragma once
// cSwatchManager: the editor-wide owner of what swatch items share: two palette item
// rollovers, the creature animation world "SwatchManager" of the shared swatches, the swatch
// camera "swatchcamera" and the two grab cursors. It registers swatch items, updates each one
// every frame and releases those whose linger time has run out. Items may add or drop items
// (their own included) while they update: the walk holds each item it visits and skips those
// dropped meanwhile. Published through GetSwatchManager; reference counted; main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <map>

class IAnimCreature;
class IAnimWorld;
class IManagedCamera;
class cPaletteItemRollover;
class cSwatchItem;

class cSwatchManager
{
public:
    static constexpr const char16_t* kWorldName = u"SwatchManager";
    static constexpr const char* kCameraName = "swatchcamera";
    static constexpr uint32_t kEditorCameraController = 0x00FCC521u;
    static constexpr uint32_t kCursorGrabOpen = 0x0648FBF1u;
    static constexpr uint32_t kCursorGrabClose = 0x06493807u;
    static constexpr float kForever = 3.4028235e38f;

    cSwatchManager() = default;
    cSwatchManager(const cSwatchManager&) = delete;
    cSwatchManager& operator=(const cSwatchManager&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    void Setup();
    // Registers the item (a new plain item for null) for good; returns it.
    cSwatchItem* AddItem(cSwatchItem* item);
    // Unregisters the item: shut down, both references dropped. Unknown items change nothing.
    void RemoveItem(cSwatchItem* item);
    void SetLingerTime(cSwatchItem* item, float seconds);
    void Tick(uint32_t elapsedMs);
    IAnimCreature* CreateCreature(const Zo::ResourceKey& modelKey, int32_t creatureMode);
    void RemoveCreature(IAnimCreature* creature);
    void SetCameraControl(bool on);
    cPaletteItemRollover* GetRollover() const { return mpRollover; }
    cPaletteItemRollover* GetSecondRollover() const { return mpSecondRollover; }
    IAnimWorld* GetCreatureWorld() const { return mpWorld; }
    IManagedCamera* GetSwatchCamera() const { return mpCamera; }
    void Shutdown();

    size_t GetItemCount() const { return mItems.size(); }
    bool IsLingering(cSwatchItem* item) const { return mLinger.count(item) != 0; }

protected:
    virtual ~cSwatchManager();

private:
    int32_t mRefCount = 0;
    std::map<int32_t, cSwatchItem*> mItems;
    std::map<cSwatchItem*, float> mLinger;
    uint32_t mUnused = 0;
    int32_t mNextSerial = 0;
    cPaletteItemRollover* mpRollover = nullptr;
    cPaletteItemRollover* mpSecondRollover = nullptr;
    IAnimWorld* mpWorld = nullptr;
    IManagedCamera* mpCamera = nullptr;
};
