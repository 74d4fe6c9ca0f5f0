#pragma once
// The registry of plug-in types: descriptors linked newest first, found by their
// four-character id. A type registered twice keeps its first record.

#include <cstdint>

namespace tz::audio::core {

struct PlugInDescriptor;

class PlugInRegistry
{
public:
    // The registered record with descriptor's id: the one already there, or descriptor
    // after it was linked at the head with the current count as its registration index.
    PlugInDescriptor* Add(PlugInDescriptor* descriptor);
    PlugInDescriptor* Find(uint32_t id) const;
    uint32_t GetCount() const { return mCount; }
    PlugInDescriptor* GetHead() const { return mpHead; }

private:
    PlugInDescriptor* mpHead = nullptr;
    uint32_t mCount = 0;
};

// The plug-in types this build has, in registration order, each after its one-time set-up.
void RegisterBuiltInPlugIns(PlugInRegistry& registry);

} // namespace tz::audio::core
