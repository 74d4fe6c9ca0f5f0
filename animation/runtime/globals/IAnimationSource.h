#pragma once
// What the runtime's globals, players and creatures ask of the running creature animation
// manager: its animation lists and default animation, and the background loads of animation
// files. The manager installs itself between its Init and its Shutdown.

#include <cstdint>

class cAnimation;
struct AnimListEntry;
namespace Zo::IO {
class MemoryStream;
}

// The resource types the runtime loads.
constexpr uint32_t kAnimationResourceType = 0xEE17C6ADu;
constexpr uint32_t kGaitResourceType = 0x25DF0112u;
constexpr uint32_t kAnimListResourceType = 0x4AEB6BC6u;
constexpr uint32_t kDeformationScriptType = 0x7C19AA7Au;

class IAnimationSource
{
public:
    virtual ~IAnimationSource() = default;

    // The animation-list entry of the id, or null.
    virtual const AnimListEntry* FindAnimList(uint32_t listId) const = 0;
    // The animation played where none can be had (not counted), or null.
    virtual cAnimation* GetDefaultAnimation() const = 0;
    // Starts the background load of the animation unless it is cached or already loading.
    virtual void RequestAnimation(uint32_t id) = 0;
    virtual void CancelAnimationRequest(uint32_t id) = 0;
    virtual bool HasPendingLoad(uint32_t id) const = 0;
    // The finished bytes of a pending load (not counted), waiting for them with wait; null
    // without a pending load, without its result, or unfinished without wait.
    virtual Zo::IO::MemoryStream* GetPendingLoadData(uint32_t id, bool wait) = 0;
};

// The running manager as the lower layers see it, or null.
IAnimationSource* RunningAnimationSource();
// Installs a source (null removes it); the caller keeps ownership.
void InstallAnimationSource(IAnimationSource* source);
