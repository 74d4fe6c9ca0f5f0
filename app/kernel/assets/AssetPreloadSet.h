#pragma once
// AssetPreloadSet: makes sure the effects of a scene can draw at once. For each effect it is
// given it asks the effects manager for the effect's dependencies, follows them (nested
// effects, property lists whose key properties name models), starts the loads of models and
// textures, keeps a reference on everything it started and answers whether all of it has
// arrived. Main thread only.
//
// Every (instance, group) pair occurs at most once per list; the lists are sorted by
// group, then instance (both unsigned).

#include <cstddef>
#include <cstdint>

// The unit of a dependency listing.
struct PreloadItem
{
    enum Kind : int32_t
    {
        kTexture = 0,
        kModel = 2,
        kEffect = 19,
        kModelList = 258, // a property list whose key properties name models
    };

    uint32_t mInstance = 0;
    uint32_t mGroup = 0;
    int32_t mKind = 0;
    uint32_t mUnused = 0;
};

class AssetPreloadSet
{
public:
    // Model resources are asked for under these types, the second when the first fails.
    static constexpr uint32_t kModelType = 0x00E6BCE5;
    static constexpr uint32_t kModelTypeFallback = 0x2F4E681B;
    // The first of the four key properties of a model list (the next three ids follow it).
    static constexpr uint32_t kModelKeyProperty = 0x00F9EFBB;

    AssetPreloadSet() = default;
    ~AssetPreloadSet() { Destroy(); }
    AssetPreloadSet(const AssetPreloadSet&) = delete;
    AssetPreloadSet& operator=(const AssetPreloadSet&) = delete;

    // Makes the state (tag "OV_App"); false when memory runs out.
    bool Create();
    // Releases every reference and frees the state.
    void Destroy();
    // Releases every reference and empties every list; the set can be used again.
    void Clear();
    bool IsCreated() const { return mState != nullptr; }

    void AddEffect(uint32_t instance, uint32_t group);
    // Counts again when something was pending, then whether nothing is.
    bool IsComplete();
    // Whether nothing was pending at the last count.
    bool IsCompleteNoUpdate() const;
    // Counts the loads not yet finished; finished models move to the loaded resources.
    void Update();

    int32_t GetPending() const;
    size_t GetModelCount() const;
    size_t GetTextureCount() const;
    size_t GetLoadedCount() const;

private:
    struct State;
    void AddItems(int32_t count, const PreloadItem* items);

    State* mState = nullptr;
};
