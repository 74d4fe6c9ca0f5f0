// Audio::Group: a named set of sounds (its members) that share properties. A property set on
// the group reaches every member; a property whose id has an aggregation mode is not handed
// over as a value but through a combiner that each member combines with its own value. Pauses
// are counted: nested pauses need as many resumes.
//
// The group holds a reference on each member, parameter and combiner. It lives on the audio
// thread; its reference count is not atomic.
#pragma once

#include "audio/game/layer/RegisteredObjects.h"

#include <cstdint>
#include <unordered_map>

namespace Audio
{

class AudioSystem;
class FloatParameter;
class IFloatSource;
class ValueCombiner;

class Group final : public IGroup
{
public:
    static constexpr uint32_t kPause = 0xB85523E5; // "pause"

    // The system gives the aggregation modes of the properties; without one nothing combines.
    Group(uint32_t id, AudioSystem* system);
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    void AddRef() override { ++mRefCount; }
    // The last release deletes the group.
    void Release() override;
    uint32_t GetHandle() const override { return mId; }
    // A value that is not finite is ignored; "pause" counts a pause (non-zero) or a resume.
    void SetFloat(uint32_t propertyId, float value, uint32_t flag) override;
    bool QueryFloat(uint32_t propertyId, float& out) override;
    bool HasFloat(uint32_t propertyId) override;
    // False for an id without an aggregation mode.
    bool LinkParameter(uint32_t propertyId, IFloatSource* source) override;
    void UnlinkParameter(uint32_t propertyId, IFloatSource* source) override;
    // Removes every member and detaches every combiner and parameter.
    bool Clear();
    // False when a member of that id is there already.
    bool AddMember(IPropertyTarget* member) override;
    bool RemoveMember(IPropertyTarget* member) override;
    // Stores the member again under its current id; false when the old id is not a member.
    bool RekeyMember(uint32_t oldId, IPropertyTarget* member);
    void Notify(uint32_t, uint32_t) override {}
    void Shutdown() override { Clear(); }

    uint32_t PauseCount() const { return mPauseCount; }
    uint32_t MemberCount() const { return uint32_t(mMembers.size()); }
    ValueCombiner* FindCombiner(uint32_t propertyId) const;
    int32_t RefCount() const { return mRefCount; }

private:
    ~Group() override;
    uint32_t FindAggregation(uint32_t propertyId) const;
    void SetPaused(bool pause);

    int32_t mRefCount = 0;
    uint32_t mId;
    uint32_t mPauseCount = 0;
    AudioSystem* mSystem;
    std::unordered_map<uint32_t, IPropertyTarget*> mMembers;     // with a reference each
    std::unordered_map<uint32_t, FloatParameter*> mParameters;   // with a reference each
    std::unordered_map<uint32_t, ValueCombiner*> mCombiners;     // with a reference each
};

} // namespace Audio
