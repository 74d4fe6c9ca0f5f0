// Deform channels of a model world's models: read from the model's description, set by id or
// by index, and handed to the model's meshes as the weights of their morph targets.
#include "graphics/world/models/ModelWorld.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/PropertyList.h"
#include "graphics/mesh/instance/ModelInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Each description's channels are logged the first time a model of it reads them.
void LogChannelsOnce(const Zo::ResourceKey& key, const std::vector<ModelMorphChannel>& channels)
{
    // Shared by all worlds and kept until the program ends, so a description is logged once
    // however many models use it.
    static std::vector<std::pair<uint32_t, uint32_t>> logged;
    const std::pair<uint32_t, uint32_t> id{key.mGroup, key.mInstance};
    if (std::find(logged.begin(), logged.end(), id) != logged.end())
        return;
    logged.push_back(id);
    // Needs a non-empty list; ReadDeformChannels returns before the call when there are no ids.
    const ModelMorphChannel& first = channels.front();
    AppLog("model world: 0x%08x!0x%08x names %zu deform channel%s, the first 0x%08x from %.2f to %.2f",
           key.mGroup, key.mInstance, channels.size(), channels.size() == 1 ? "" : "s", first.id,
           double(first.low), double(first.high));
}

void ReadChannels(ModelRecord& record)
{
    // Set even if the description turns out to name no channels, so that an empty result is not
    // read again at each query.
    record.morphChannelsRead = true;
    record.morphChannels = cModelWorld::ReadDeformChannels(record.description);
}

// The weight of a channel's morph target.
float TargetWeight(const ModelMorphChannel& channel)
{
    // An unset channel adds nothing, even where its range excludes 0: clamping a value of 0 to a
    // range of 0.5 to 1 would otherwise give 0.5.
    if (!channel.set)
        return 0.0f;
    // With a range of 0 to 1, a value of 1.5 and a weight of 0.5, the result is 0.5. The weight is
    // applied after the clamp, so it can carry the result outside the range. The clamp needs low
    // <= high, which ReadDeformChannels checks before it stores a range.
    return std::clamp(channel.value, channel.low, channel.high) * channel.weight;
}

// Whether a channel of the record was set: until one is, the meshes take their materials' weights.
bool AnyChannelSet(const ModelRecord& record)
{
    return std::any_of(record.morphChannels.begin(), record.morphChannels.end(),
                       [](const ModelMorphChannel& c) { return c.set; });
}

// The record's channels, read from its description the first time they are asked for.
std::vector<ModelMorphChannel>& ChannelsOf(ModelRecord& record)
{
    if (!record.morphChannelsRead)
        ReadChannels(record);
    return record.morphChannels;
}

// The record's channel at index; null without a record or when out of range.
ModelMorphChannel* ChannelAt(ModelRecord* record, int32_t index)
{
    if (!record)
        return nullptr;
    std::vector<ModelMorphChannel>& channels = ChannelsOf(*record);
    // An index of -1, as FindMorphChannel gives for an unknown id, ends as null here, so callers
    // can pass it on unchecked. The pointer leads into the record's vector and is good only while
    // that vector is unchanged.
    return index >= 0 && size_t(index) < channels.size() ? &channels[size_t(index)] : nullptr;
}

} // namespace

// The id array alone decides how many channels there are. Ranges and segments are optional, and a
// channel without them keeps the defaults of ModelMorphChannel.
std::vector<ModelMorphChannel> cModelWorld::ReadDeformChannels(const cPropertyList* description)
{
    std::vector<ModelMorphChannel> channels;
    uint32_t count = 0;
    const uint32_t* ids = nullptr;
    if (!description || !cPropertyList::GetArrayUInt32(description, cModelWorld::kDeformChannelIds, count, ids) ||
        !ids || count == 0)
        return channels;
    const Zo::ResourceKey& key = description->GetResourceKey();
    if (count > uint32_t(cModelWorld::kMaxDeformChannels)) {
        AppLog("model world: 0x%08x!0x%08x names %u deform channels; the first %d are kept", key.mGroup,
               key.mInstance, count, cModelWorld::kMaxDeformChannels);
        count = uint32_t(cModelWorld::kMaxDeformChannels);
    }
    // Zero counts and null pointers stand for a property that is absent, so the results of the two
    // reads below need no check of their own.
    uint32_t rangeCount = 0, segmentCount = 0;
    const float* ranges = nullptr;
    const float* segments = nullptr;
    cPropertyList::GetArrayFloat(description, cModelWorld::kDeformChannelRanges, rangeCount, ranges);
    cPropertyList::GetArrayVector3(description, cModelWorld::kDeformChannelSegments, segmentCount, segments);
    channels.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        ModelMorphChannel& channel = channels[i];
        channel.id = ids[i];
        // Ranges lie in pairs, low then high. With five floats, channels 0 and 1 get a range,
        // while channel 2 would need element 5 and keeps its default.
        if (ranges && 2 * i + 1 < rangeCount) {
            const float low = ranges[2 * i], high = ranges[2 * i + 1];
            // TargetWeight clamps to this range, and std::clamp is undefined when low is above
            // high.
            if (std::isfinite(low) && std::isfinite(high) && low <= high) {
                channel.low = low;
                channel.high = high;
            } else
                AppLog("model world: 0x%08x!0x%08x: deform channel 0x%08x has no usable range (%g to %g); 0 to 1 "
                       "used",
                       key.mGroup, key.mInstance, channel.id, double(low), double(high));
        }
        // This count is in vectors of three floats, two to a channel. Channel 1 uses vectors 2 and
        // 3, which are floats 6 to 11.
        if (segments && 2 * i + 1 < segmentCount) {
            const float* start = segments + 6 * i;
            // One bad number rejects the whole segment, so a channel never gets a new start with
            // an old end.
            if (std::all_of(start, start + 6, [](float f) { return std::isfinite(f); })) {
                std::memcpy(channel.start, start, sizeof(channel.start));
                std::memcpy(channel.end, start + 3, sizeof(channel.end));
            }
        }
    }
    LogChannelsOnce(key, channels);
    return channels;
}

const std::vector<ModelMorphChannel>* cModelWorld::GetMorphChannels(ModelHandle handle)
{
    ModelRecord* record = GetModel(handle);
    return record ? &ChannelsOf(*record) : nullptr;
}

// Although const, this can fill the record's channel list, since ChannelAt reads the description
// on first use.
const ModelMorphChannel* cModelWorld::GetMorphChannel(ModelHandle handle, int32_t index) const
{
    return ChannelAt(GetModel(handle), index);
}

// Writing through this pointer does not mark the weights for the meshes; the setters below do so
// through ChangeMorphChannel.
ModelMorphChannel* cModelWorld::GetMorphChannel(ModelHandle handle, int32_t index)
{
    return ChannelAt(GetModel(handle), index);
}

int32_t cModelWorld::GetMorphChannelCount(ModelHandle handle)
{
    const std::vector<ModelMorphChannel>* channels = GetMorphChannels(handle);
    return channels ? int32_t(channels->size()) : 0;
}

// If an id occurs twice, the first channel is found, and the later one can be reached only by
// index.
int32_t cModelWorld::FindMorphChannel(ModelHandle handle, uint32_t id)
{
    const std::vector<ModelMorphChannel>* channels = GetMorphChannels(handle);
    if (!channels)
        return -1;
    for (size_t i = 0; i < channels->size(); ++i)
        if ((*channels)[i].id == id)
            return int32_t(i);
    return -1;
}

bool cModelWorld::GetMorphChannelRange(ModelHandle handle, uint32_t id, float& low, float& high)
{
    // On failure low and high are left as the caller had them.
    const ModelMorphChannel* channel = GetMorphChannel(handle, FindMorphChannel(handle, id));
    if (!channel)
        return false;
    low = channel->low;
    high = channel->high;
    return true;
}

void cModelWorld::ApplyMorphWeights(ModelRecord* record)
{
    if (!record)
        return;
    // Cleared before the early return, so a record without channels is clean afterwards too.
    record->morphWeightsDirty = false;
    if (!record->morphChannelsRead || record->morphChannels.empty())
        return;
    const bool any = AnyChannelSet(*record);
    // One buffer serves all models of the world. It gets a weight for each channel, unset ones as
    // 0, so that position i stays channel i.
    mMorphWeights.clear();
    if (any)
        for (const ModelMorphChannel& channel : record->morphChannels)
            mMorphWeights.push_back(TargetWeight(channel));
    // With no channel set, the meshes get null and a count of 0, which puts them back on their
    // materials' weights.
    for (cModelInstance* mesh : record->meshes)
        if (mesh)
            mesh->SetMorphWeights(any ? mMorphWeights.data() : nullptr, uint32_t(mMorphWeights.size()));
}

void cModelWorld::MarkMorphWeights(ModelRecord* record)
{
    // A marked record already has its entry in the list and will be applied with its latest
    // values, so several changes before an update cost one application.
    if (record->morphWeightsDirty)
        return;
    record->morphWeightsDirty = true;
    // A world whose weights are only taken by posed-mesh queries never clears the list at an
    // update: what those queries applied already goes before it grows further.
    if (mMarkedMorphWeights.size() >= kMarkedMorphWeightsKept)
        std::erase_if(mMarkedMorphWeights, [this](ModelHandle handle) {
            const ModelRecord* marked = GetModel(handle);
            return !marked || !marked->morphWeightsDirty;
        });
    // The handle is kept and not the pointer, because the model may be destroyed before the list
    // is worked through.
    mMarkedMorphWeights.push_back(ModelRecords::HandleOf(record));
}

void cModelWorld::ApplyMarkedMorphWeights()
{
    // A model destroyed since it was marked no longer resolves; one applied already is clean.
    for (ModelHandle handle : mMarkedMorphWeights)
        ApplyMorphWeightsIfMarked(GetModel(handle));
    mMarkedMorphWeights.clear();
}

void cModelWorld::ApplyMorphWeightsIfMarked(ModelRecord* record)
{
    if (record && record->morphWeightsDirty)
        ApplyMorphWeights(record);
}

ModelRecord* cModelWorld::PosedModel(ModelHandle handle)
{
    // The load is finished first because applying the weights clears the mark: a mesh put into the
    // record after that would miss them.
    FinishModelLoad(handle);
    ModelRecord* record = GetModel(handle);
    ApplyMorphWeightsIfMarked(record);
    return record;
}

template <typename F>
bool cModelWorld::ChangeMorphChannel(ModelHandle handle, int32_t index, F&& change)
{
    ModelRecord* record = GetModel(handle);
    ModelMorphChannel* channel = ChannelAt(record, index);
    if (!channel)
        return false;
    // Needed beside the weight: a first set with value 0 leaves the weight at 0 but turns this
    // from false to true, and the meshes must then leave their materials' weights.
    const bool anyWasSet = AnyChannelSet(*record);
    const float was = TargetWeight(*channel);
    change(*channel);
    // A change that leaves the weights as they were (the same value again, one held at the same
    // end of the range, a mode) leaves the meshes and their posed bounds and trees alone.
    if (TargetWeight(*channel) != was || AnyChannelSet(*record) != anyWasSet)
        MarkMorphWeights(record);
    // True says that the channel exists, not that its weight changed.
    return true;
}

bool cModelWorld::SetMorphChannelAt(ModelHandle handle, int32_t index, int32_t mode, float value, float weight)
{
    // A NaN would pass through the clamp and then differ from itself in ChangeMorphChannel, which
    // would mark the model at each call.
    if (!std::isfinite(value) || !std::isfinite(weight))
        return false;
    return ChangeMorphChannel(handle, index, [&](ModelMorphChannel& c) {
        c.mode = mode;
        c.value = value;
        c.weight = weight;
        c.set = true;
    });
}

bool cModelWorld::SetMorphChannelValueAt(ModelHandle handle, int32_t index, float value)
{
    if (!std::isfinite(value))
        return false;
    return ChangeMorphChannel(handle, index, [&](ModelMorphChannel& c) {
        c.value = value;
        c.set = true;
    });
}

bool cModelWorld::SetMorphChannelBlendAt(ModelHandle handle, int32_t index, float weight)
{
    if (!std::isfinite(weight))
        return false;
    // The channel counts as set from here on, so its present value, clamped to the range, takes
    // effect even if no value was ever given.
    return ChangeMorphChannel(handle, index, [&](ModelMorphChannel& c) {
        c.weight = weight;
        c.set = true;
    });
}

bool cModelWorld::SetMorphChannelModeAt(ModelHandle handle, int32_t index, int32_t mode, float value)
{
    if (!std::isfinite(value))
        return false;
    return ChangeMorphChannel(handle, index, [&](ModelMorphChannel& c) {
        c.mode = mode;
        c.value = value;
        c.set = true;
    });
}

bool cModelWorld::ResetMorphChannelAt(ModelHandle handle, int32_t index)
{
    // Resetting the last set channel makes AnyChannelSet false, and the next application hands the
    // meshes back to their materials' weights.
    return ChangeMorphChannel(handle, index, [](ModelMorphChannel& c) {
        c.mode = 0;
        c.value = 0.0f;
        c.weight = 1.0f;
        c.set = false;
    });
}

bool cModelWorld::SetMorphChannel(ModelHandle handle, uint32_t id, int32_t mode, float value, float weight)
{
    // An unknown id becomes index -1, which ChannelAt refuses, so the result is false.
    return SetMorphChannelAt(handle, FindMorphChannel(handle, id), mode, value, weight);
}

bool cModelWorld::SetMorphChannelValue(ModelHandle handle, uint32_t id, float value)
{
    return SetMorphChannelValueAt(handle, FindMorphChannel(handle, id), value);
}
