// Property targets by handle (the sounds' property interfaces and groups), and the watched
// values reported back to the game.
//
// A target is registered under its handle with a reference; a second target under a handle
// that is taken is refused and the first stays. A watched property is counted per handle: it
// stays watched until it was unwatched as often as it was watched.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>

namespace Audio
{

class EventBuffer;
class IFloatSource;

class IPropertyTarget
{
public:
    virtual ~IPropertyTarget() = default;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual uint32_t GetHandle() const = 0;
    virtual void SetFloat(uint32_t propertyId, float value, uint32_t flag) = 0;
    // The current value of a property; false when the target has none for that id.
    virtual bool QueryFloat(uint32_t propertyId, float& out) = 0;
    // Whether the target holds a value of that id.
    virtual bool HasFloat(uint32_t) { return false; }
    // Makes the source one of the values that the property combines (targets without
    // combining refuse); unlinking takes it out again.
    virtual bool LinkParameter(uint32_t, IFloatSource*) { return false; }
    virtual void UnlinkParameter(uint32_t, IFloatSource*) {}
    // A control's parameter bound to the target under a binding index, and unbound: the index
    // names the property the parameter drives.
    virtual bool BindParameter(uint32_t index, IFloatSource* parameter) { return LinkParameter(index, parameter); }
    virtual void UnbindParameter(uint32_t index, IFloatSource* parameter) { UnlinkParameter(index, parameter); }
};

class PropertyTargets
{
public:
    // The notification of a watched value: handle, property id, value.
    static constexpr uint32_t kWatchedValueNotification = 0x0407C01D;

    PropertyTargets();
    ~PropertyTargets();
    PropertyTargets(const PropertyTargets&) = delete;
    PropertyTargets& operator=(const PropertyTargets&) = delete;

    bool RegisterTarget(IPropertyTarget* target);
    void UnregisterTarget(IPropertyTarget* target);
    IPropertyTarget* FindTarget(uint32_t handle) const;
    bool HasTarget(uint32_t handle) const { return FindTarget(handle) != nullptr; }
    bool SetTargetFloat(uint32_t handle, uint32_t propertyId, float value, uint32_t flag);
    void SetAllTargetsFloat(uint32_t propertyId, float value, uint32_t flag);
    void Clear();

    // True when the property is watched afterwards (a handle without a target is not).
    bool WatchProperty(uint32_t handle, uint32_t propertyId);
    void UnwatchProperty(uint32_t handle, uint32_t propertyId);
    bool IsWatched(uint32_t handle, uint32_t propertyId) const;
    bool HasWatchEntry(uint32_t handle) const { return mWatches.count(handle) != 0; }
    // Posts one notification per watched value that its target reports, ids in rising order.
    void ReportWatchedValues(EventBuffer& notifications);

private:
    struct Watch
    {
        IPropertyTarget* mTarget = nullptr; // with a reference
        std::map<uint32_t, uint32_t> mCounts;
    };

    std::unordered_map<uint32_t, IPropertyTarget*> mTargets;
    std::unordered_map<uint32_t, Watch> mWatches;
};

} // namespace Audio
