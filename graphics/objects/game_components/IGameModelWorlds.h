#pragma once
// The model code as the game model component reaches it: the model manager's tag bits and
// worlds, and the models of a world, addressed by an opaque model pointer that holds one use
// for the component. The running program publishes the model world manager's adapter; tests
// publish a recording fake. Main thread only.

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>

class Transform;

namespace OV
{
class MeshCutter;
class PlacementSet;
} // namespace OV

namespace GameComponents
{

class IGameModelWorlds
{
public:
    using Model = void*;

    // The bit the manager keeps for the id (-1: none left).
    virtual int32_t GetTagBit(uint32_t id) = 0;
    // The world of the id, the default world for 0; null when there is none.
    virtual void* GetWorld(uint32_t id) = 0;
    // A new model of the key with the animation mode (plus 8: no attachments); null on failure.
    virtual Model CreateModel(void* world, uint32_t instance, uint32_t group, int32_t animationMode) = 0;
    // A model of the world within radius of the point whose key has the instance or the group,
    // with a use added; null when there is none.
    virtual Model FindModel(void* world, const float point[3], float radius, uint32_t instance, uint32_t group) = 0;
    // Drops the component's use; the world removes the model at its last one.
    virtual void ReleaseModel(void* world, Model model) = 0;
    // Whether anyone besides the component uses the model.
    virtual bool IsShared(Model model) = 0;
    virtual void SetVisible(void* world, Model model, bool visible) = 0;
    virtual bool IsLoaded(Model model) = 0;
    // The diagonal of the model's bounding box times its scale.
    virtual float GetDiagonal(Model model) = 0;
    virtual void SetPlacement(Model model, const Transform& transform, const float color[3], float alpha) = 0;
    virtual void SetGroups(Model model, uint64_t bits) = 0;
    virtual void SetOptions(Model model, uint32_t options, uint8_t pickLevel) = 0;
    // Shows the model cut by the cutter, its pieces at the placements (both may be null).
    virtual void SetCutter(Model model, OV::MeshCutter* cutter, OV::PlacementSet* placements) = 0;
    // The length of the animation channel (0 when it is missing); switches it to driven mode.
    virtual float DriveChannel(Model model, uint32_t channel) = 0;
    virtual void SetChannel(Model model, uint32_t channel, float value) = 0;
    virtual void SetAttachedObject(Model model, Zo::COM::IRefCount* object) = 0;
    // Sends the message with the model as its payload.
    virtual void SendMessage(uint32_t id, Model model) = 0;

protected:
    ~IGameModelWorlds() = default;
};

// The published model code (null: game models show nothing).
void SetGameModelWorlds(IGameModelWorlds* worlds);
IGameModelWorlds* GetGameModelWorlds();

} // namespace GameComponents
