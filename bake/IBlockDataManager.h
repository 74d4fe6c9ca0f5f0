#pragma once
// What the front end needs of the block data manager, which fetches creature assets and bakes
// their parts in the background: whether work is queued, and cancelling the queued requests of
// a request group, and the id of the latest bake. Published in the neighbour table once it exists.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "bake/BakeRequest.h"

#include <cstdint>

class cPropertyList;

// The request group of the creature-asset requests.
inline constexpr uint32_t kCreatureAssetRequestGroup = 0x609B763;

class IBlockDataManager
{
public:
    // Creature requests or part bakes are queued.
    virtual bool HasQueuedWork() = 0;
    // Cancels every queued request of the group (each reported as cancelled).
    virtual void CancelRequestGroup(uint32_t group) = 0;
    // The id of the latest bake (the third word of its record); 0 before any bake.
    virtual uint32_t GetLastBakeId() = 0;

    // What the creature editor asks of its parts' block data.
    // The box (minimum corner, maximum corner) of the block (instance, group) under the handle
    // weights; the box from -0.1 to 0.1 on every axis for a block it does not know or a box that
    // is not sane (false then).
    virtual bool GetPartBounds(uint32_t instanceId, uint32_t groupId, const float* weights, int32_t weightCount,
                               float box[6])
    {
        (void)instanceId;
        (void)groupId;
        (void)weights;
        (void)weightCount;
        for (int i = 0; i < 3; ++i)
        {
            box[i] = -0.1f;
            box[3 + i] = 0.1f;
        }
        return false;
    }
    // The cost of a part from its block's property list (0 without one).
    virtual float GetPartCost(const cPropertyList* properties)
    {
        (void)properties;
        return 0;
    }
    // The measure of a part's block from its property list, which the editor's budget counts
    // against its measure counter (0 without one).
    virtual float MeasurePropertyList(const cPropertyList* properties)
    {
        (void)properties;
        return 0;
    }
    // The block's property list (one reference for the caller), or null when it is not known.
    virtual cPropertyList* FindPartList(uint32_t instanceId, uint32_t groupId)
    {
        (void)instanceId;
        (void)groupId;
        return nullptr;
    }
    // The number of parts of a block's part list (0: none known).
    virtual int32_t GetBlockPartCount(uint32_t instanceId, uint32_t groupId)
    {
        (void)instanceId;
        (void)groupId;
        return 0;
    }
    // Queues a bake of the part's block (false: nothing queued) and builds a skin.
    virtual bool QueueBake(uint32_t instanceId, uint32_t groupId)
    {
        (void)instanceId;
        (void)groupId;
        return false;
    }
    // Queues a bake of a model key with the request's parameters; false when it was refused
    // (the finished message tells the end of every request).
    virtual bool QueueBakeRequest(const Zo::ResourceKey& key, const Bake::BakeParams& params)
    {
        (void)key, (void)params;
        return false;
    }
    // Holds a paint-and-bake job (counted) until it is done; false when a job is still held.
    virtual bool QueueBakeJob(struct cPaintBakeJob* job)
    {
        (void)job;
        return false;
    }
    // Queues a paint of the bake's own (counted until it ends) behind those queued before it;
    // it is painted when the painter is free of the editor's job. False when it is not taken.
    virtual bool QueuePaintRequest(struct cPaintBakeJob* request)
    {
        (void)request;
        return false;
    }
    virtual bool BuildSkin(uint32_t modelInstanceId)
    {
        (void)modelInstanceId;
        return false;
    }
    // Builds the skin mesh of an editor skin part with the build parameter (false: none built).
    virtual bool BuildSkinPart(class cOVEditorSkinPart* skin, float parameter)
    {
        (void)skin, (void)parameter;
        return false;
    }

    // Whether the manager knows the key (mode 1: as an editor asset).
    virtual bool HasKey(const Zo::ResourceKey& key, int32_t mode)
    {
        (void)key, (void)mode;
        return false;
    }
    // The key a request of the type and flags resolves the key to; false when it resolves none.
    virtual bool ResolveKey(const Zo::ResourceKey& key, uint32_t requestType, uint32_t flagsA, uint32_t flagsB,
                            Zo::ResourceKey& out)
    {
        (void)key, (void)requestType, (void)flagsA, (void)flagsB, (void)out;
        return false;
    }

    // The game's requests of a creature asset's block data (the bake of its parts): whether the
    // data of the key is here, whether a request of it is under way, and a request of it in the
    // request group with quality flags (4: the lower quality); false when nothing was queued.
    virtual bool HasAssetData(const Zo::ResourceKey& key)
    {
        (void)key;
        return false;
    }
    virtual bool IsAssetRequestPending(const Zo::ResourceKey& key)
    {
        (void)key;
        return false;
    }
    virtual bool RequestAssetData(const Zo::ResourceKey& key, uint32_t group, uint32_t flags)
    {
        (void)key, (void)group, (void)flags;
        return false;
    }

protected:
    ~IBlockDataManager() = default;
};
