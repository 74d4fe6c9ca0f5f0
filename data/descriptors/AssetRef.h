#pragma once
// Static references to assets by full name ("DifficultyTuning.DifficultyTuning"), made during
// static initialisation. Until the asset catalog starts, every reference waits on one pending
// list in creation order; the catalog takes the list when it starts and resolves each entry.
// When it shuts down, every reference it bound is unbound and waits again, so no reference
// outlives the entry it points to. A reference leaves its list when it is destroyed.

#include <cstdint>
#include <vector>

namespace OV {

class cAssetRef
{
public:
    // Joins the pending list (safe from any thread and during static initialisation).
    explicit cAssetRef(const char* fullName);
    // Constant-initialised; joins the pending list when JoinPending is called. The descriptor
    // tables make their references so, and join them in registration order.
    struct DeferJoin
    {
    };
    constexpr cAssetRef(const char* fullName, DeferJoin) : mName(fullName) {}
    ~cAssetRef();
    // Binds at once while a binder is installed, else waits; nothing for a reference that waits.
    void JoinPending();
    cAssetRef(const cAssetRef&) = delete;
    cAssetRef& operator=(const cAssetRef&) = delete;

    const char* Name() const { return mName; }
    // The lower-case FNV-1 id of the full name.
    uint32_t Id() const;
    // The catalog entry the reference resolved to; null while pending or when none exists.
    void* Entry() const { return mEntry; }
    void Resolve(void* entry) { mEntry = entry; }

private:
    void* mEntry = nullptr;
    const char* mName;
    cAssetRef* mNext = nullptr;
    // Which list holds the reference: none, the pending list or the bound list.
    uint8_t mList = 0;

    friend struct AssetRefLists;
    friend std::vector<cAssetRef*> TakePendingAssetRefs();
    friend std::vector<const cAssetRef*> PendingAssetRefs();
    friend void UnbindAssetRefs();
};

// Once the asset catalog runs, new references bind at once instead of waiting: the catalog
// installs its binder while it lives (null: references wait again).
using AssetRefBinderFn = void (*)(cAssetRef& reference);
void SetAssetRefBinder(AssetRefBinderFn binder);

// The references still waiting, in creation order, leaving the list as it is.
std::vector<const cAssetRef*> PendingAssetRefs();
// The references still waiting, in creation order; the list is empty afterwards.
std::vector<cAssetRef*> TakePendingAssetRefs();
// Every reference bound through the binder is unbound and waits again, in the order it was
// bound (the catalog calls it when it shuts down).
void UnbindAssetRefs();

} // namespace OV
