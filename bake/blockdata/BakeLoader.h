#pragma once
// The loader that brings a queued model's records into memory before its bake: the model's
// own record first, then, gathered from its parts, each part's render models (a part library
// key at both levels, the main one's second form too) and its collision model, as
// asynchronous requests in six slots (a step handles at most 12: each slot hands in what it
// finished and starts the next key); then the parts' paint textures and their materials'
// layer textures, held through the texture manager, become load dependencies of the loader's
// job, which is submitted once every record is in. The loader is done when that job has
// ended. It holds what it loaded until it is reset. The model's parts come from the geometry
// source of the block data manager.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class cAsyncRequest;
class cJob;
class cTexture;
class IResourceObject;

namespace BlockData {

class cBlockDataManager;
struct sGeometryModel;

inline constexpr int32_t kLoadSlots = 6;
inline constexpr int32_t kLoadsPerStep = 2 * kLoadSlots;
inline constexpr uint32_t kCollisionModelKey = 0x00F9EFC0u;
// A paint's list and the two textures it names (looked up in group 0).
inline constexpr uint32_t kPaintListGroup = 0x406A0200u;
inline constexpr uint32_t kPaintTextureKeys[2] = {0xB0E066A4u, 0xB0E066A5u};
inline constexpr uint32_t kLayerTextureFlags = 0x04; // full detail

class cBakeLoader
{
public:
    // A texture asked of the texture manager, with its load flags.
    struct sTextureAsk
    {
        Zo::ResourceKey mKey;
        uint32_t mFlags = 0;
        bool operator==(const sTextureAsk&) const = default;
    };

    explicit cBakeLoader(cBlockDataManager& manager) : mManager(manager) {}
    ~cBakeLoader() { Reset(); }
    cBakeLoader(const cBakeLoader&) = delete;
    cBakeLoader& operator=(const cBakeLoader&) = delete;

    // Starts loading the model of the key (a creature's level bits cleared) with a new job;
    // with partsOnly the parts' render and collision models are not gathered.
    void Start(const Zo::ResourceKey& key, bool partsOnly);
    // Lets go of everything loaded, drops the requests in flight, cancels the job and stops.
    void Reset();
    // One step; true once everything is in and the job has ended (also when idle).
    bool Step();
    bool IsActive() const { return mbActive; }
    bool IsPartsOnly() const { return mbPartsOnly; }
    const Zo::ResourceKey& GetKey() const { return mKey; }
    // The keys whose requests were started (or found loaded), in that order.
    const std::vector<Zo::ResourceKey>& GetRequested() const { return mRequested; }
    // The textures asked for, in that order.
    const std::vector<sTextureAsk>& GetTextureAsks() const { return mTextureAsks; }
    size_t GetHeldCount() const { return mResources.size(); }
    size_t GetTextureCount() const { return mTextures.size(); }
    int32_t GetRequestsInFlight() const;
    cJob* GetJob() const { return mJob; }

private:
    void Gather(const sGeometryModel& model);
    void QueueResourceKey(const Zo::ResourceKey& key);
    void Push(const Zo::ResourceKey& key);
    void HoldTexture(const Zo::ResourceKey& key, uint32_t flags);
    void Hold(IResourceObject* object);
    // The slot's finished request hands in its resource; false while it runs.
    bool Collect(cAsyncRequest*& slot);
    void StartRequest(cAsyncRequest*& slot);
    // Makes the held textures that are not loaded dependencies of the job and submits it.
    void SubmitJob();

    cBlockDataManager& mManager;
    Zo::ResourceKey mKey;
    cJob* mJob = nullptr;
    std::vector<Zo::ResourceKey> mPendingKeys; // taken from the back
    std::vector<Zo::ResourceKey> mRequested;
    std::vector<IResourceObject*> mResources;
    std::vector<cTexture*> mTextures;
    std::vector<sTextureAsk> mTextureAsks;
    cAsyncRequest* mSlots[kLoadSlots] = {};
    bool mbActive = false;
    bool mbGatherPending = false;
    bool mbPartsOnly = false;
    bool mbSubmitted = false;
};

} // namespace BlockData
