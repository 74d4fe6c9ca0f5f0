#pragma once
// cTarnCollectableItems: the collectable items the game client keeps for the creature editor
// (reference-counted, one reference each for the client and every editor set-up that holds
// it). The game client makes it with its game systems, initialises it and, at shutdown, shuts
// it down and runs the editor code's clean-up before it lets go; the editor fills it when it
// opens. Until the editor mode is built it holds only its life state.

#include <cstdint>

class cTarnCollectableItems
{
public:
    static constexpr const char* kAllocationTag = "OV_OrvelTarn/cTarnCollectableItems";

    cTarnCollectableItems() = default;
    cTarnCollectableItems(const cTarnCollectableItems&) = delete;
    cTarnCollectableItems& operator=(const cTarnCollectableItems&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    // The last release destroys the object.
    int32_t Release()
    {
        const int32_t count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    int32_t GetRefCount() const { return mRefCount; }

    // True (at once when already initialised).
    bool Init()
    {
        mInitialised = true;
        mCleanedUp = false;
        return true;
    }
    // Its own shutdown; the editor code's clean-up follows (CleanUp).
    void Shutdown() { mInitialised = false; }
    void CleanUp() { mCleanedUp = true; }
    bool IsInitialised() const { return mInitialised; }
    bool IsCleanedUp() const { return mCleanedUp; }

private:
    ~cTarnCollectableItems() = default;
    int32_t mRefCount = 0;
    bool mInitialised = false;
    bool mCleanedUp = false;
};
