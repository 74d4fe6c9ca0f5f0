// Audio::ValueCombiner: one float value made from several float sources by an aggregation mode
// ("product", "average", "min", "max", "first", "last"; the ids are the name hashes). With no
// source the value is 0, with one source it is that source's value whatever the mode, and an
// unknown mode gives 0.
//
// A combiner takes a reference on each source. Update passes a pass's stamp down to the
// sources and recombines only when one of them changed; a stamp already seen stops there.
// Combiners come from a pool created at program start and live on the audio thread.
#pragma once

#include "audio/game/layer/FloatSource.h"
#include "audio/game/layer/RegisteredObjects.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace Audio
{

class IFloatSourceList
{
public:
    virtual ~IFloatSourceList() = default;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void* QueryInterface(uint32_t id) = 0;
    // Takes a reference on the source and appends it; the combiner reads as changed.
    virtual bool AddSource(IFloatSource* source) = 0;
    // The last source moves into the removed one's place; false when it is not a source.
    virtual bool RemoveSource(IFloatSource* source) = 0;
    virtual uint32_t SourceCount() const = 0;
};

class ValueCombiner final : public IFloatSource, public IFloatSourceList, public ITrackedObject
{
public:
    static constexpr uint32_t kProduct = 0xD256AABA;
    static constexpr uint32_t kAverage = 0xF524F3A6;
    static constexpr uint32_t kMin = 0x467E1EA3;
    static constexpr uint32_t kMax = 0x3E7E124D;
    static constexpr uint32_t kFirst = 0x3B83DA79;
    static constexpr uint32_t kLast = 0x1D3454E5;
    // QueryInterface ids: the object itself (two ids) and its source list.
    static constexpr uint32_t kObjectInterface = 0x1FEEDA25;
    static constexpr uint32_t kObjectInterface2 = 0xEE3F516E;
    static constexpr uint32_t kSourceListInterface = 0x4BD2357A;

    // A combiner from the pool (mode "product"), or null when the pool cannot grow.
    static ValueCombiner* Create(void* owner);
    // The combination of the values by the mode.
    static float Combine(uint32_t mode, const float* values, uint32_t count);

    int32_t AddRef() override;
    // The release that would leave no reference lets go of the sources and returns the item.
    int32_t Release() override;
    void* QueryInterface(uint32_t id) override;
    // With sources, the value becomes their combination; true.
    bool Recompute() override;
    // Stops tracking; sources owned by the same owner are detached; every source is let go.
    bool Detach() override;
    uint32_t GetId() const override { return mId; }
    void SetId(uint32_t id) { mId = id; }
    uint32_t GetMode() const { return mMode; }
    void SetMode(uint32_t mode) { mMode = mode; }
    float GetValue() const override { return mValue; }
    bool IsChanged(bool recursive = false) const override;
    // Passes the stamp to the sources; clears the changed flag when it is the own stamp.
    uint32_t Acknowledge(uint32_t stamp) override;
    void Update(float value, uint32_t stamp) override;
    void Track(bool add) override;
    void* GetOwner() const override { return mOwner; }
    uint32_t GetStamp() const { return mStamp; }

    bool AddSource(IFloatSource* source) override;
    bool RemoveSource(IFloatSource* source) override;
    uint32_t SourceCount() const override { return uint32_t(mSources.size()); }
    IFloatSource* SourceAt(uint32_t i) const { return i < mSources.size() ? mSources[i] : nullptr; }

    uint32_t GetTrackingId() const override { return mId; }
    void BeginPass(float step, uint32_t passCounter) override { Update(step, passCounter); }

    // Items of the pool that are handed out.
    static uint32_t LiveCount();

private:
    explicit ValueCombiner(void* owner);
    ~ValueCombiner() override;
    void ReleaseSources();

    std::vector<IFloatSource*> mSources; // with a reference each
    bool mChanged = true;
    uint32_t mMode = kProduct;
    uint32_t mStamp = 0;
    uint32_t mId = 0;
    float mValue = std::numeric_limits<float>::infinity();
    bool mTracked = false;
    int32_t mRefCount = 0;
    void* mOwner;
};

} // namespace Audio
