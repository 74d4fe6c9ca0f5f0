#pragma once
// The game model component's model code in the running program: the App's model world manager
// (its tag bits and worlds, world 0 the active one) and the models of its worlds, edited in
// their records as the worlds' update expects. The component's model pointer is the model
// handle. Made once and published by InstallModelWorldGameModels.

#include "graphics/objects/game_components/IGameModelWorlds.h"

namespace GameComponents
{

class cModelWorldGameModels final : public IGameModelWorlds
{
public:
    int32_t GetTagBit(uint32_t id) override;
    void* GetWorld(uint32_t id) override;
    Model CreateModel(void* world, uint32_t instance, uint32_t group, int32_t animationMode) override;
    Model FindModel(void* world, const float point[3], float radius, uint32_t instance, uint32_t group) override;
    void ReleaseModel(void* world, Model model) override;
    bool IsShared(Model model) override;
    void SetVisible(void* world, Model model, bool visible) override;
    bool IsLoaded(Model model) override;
    float GetDiagonal(Model model) override;
    void SetPlacement(Model model, const Transform& transform, const float color[3], float alpha) override;
    void SetGroups(Model model, uint64_t bits) override;
    void SetOptions(Model model, uint32_t options, uint8_t pickLevel) override;
    void SetCutter(Model model, OV::MeshCutter* cutter, OV::PlacementSet* placements) override;
    float DriveChannel(Model model, uint32_t channel) override;
    void SetChannel(Model model, uint32_t channel, float value) override;
    void SetAttachedObject(Model model, Zo::COM::IRefCount* object) override;
    void SendMessage(uint32_t id, Model model) override;
};

// Publishes the adapter as the game models' model code (once).
void InstallModelWorldGameModels();

} // namespace GameComponents
