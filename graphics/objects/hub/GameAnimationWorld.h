#pragma once
// cGameAnimationWorld: the hub's animation world "GameAnimWorld" of the creature animation
// manager. It is made over the game model world (creature models become records of that world)
// and the game effects world (the effects of rig points play there), offers the runtime's
// creature factory over it while no other factory is installed, draws it as a render layer
// (the creature blocks display) and advances it once a frame. Main thread only.

#include "graphics/core/renderer/RenderLayer.h"

#include <cstdint>
#include <memory>

class cCreatureAnimManager;
class cCreatureAnimWorld;
class cCreatureRig;
class cCreatureWorldFactory;
struct CreatureGroundQuery;
class cModelWorld;
class ICreatureFactory;
class IEffectsWorld;

class cGameAnimationWorld final : public IRenderLayer
{
public:
    static constexpr const char16_t* kName = u"GameAnimWorld";

    // Asks the manager for the world and attaches the model world (through a creature model
    // factory over it) and the effects world; either may be null. Null without a manager.
    static std::unique_ptr<cGameAnimationWorld> Create(cCreatureAnimManager* manager, cModelWorld* models,
                                                       IEffectsWorld* effects);
    ~cGameAnimationWorld() override;
    cGameAnimationWorld(const cGameAnimationWorld&) = delete;
    cGameAnimationWorld& operator=(const cGameAnimationWorld&) = delete;

    cCreatureAnimWorld* GetWorld() const { return mWorld; }
    // Whether the hub's creatures come from this world (its factory is the installed one).
    bool OffersCreatures() const;
    // Every creature's per-frame skip flag cleared (before the frame advances them).
    void ClearCreatureFrameFlags();
    // One frame of the world: preparation, root motion, evaluation (no view: nothing culled).
    void Update(float seconds);
    // The ground its creatures stand on: callback (user data, rig, position, out normal, 0, 0)
    // -> height; a null callback makes the world flat again.
    using GroundCallback = float (*)(void* userData, const cCreatureRig* rig, const float position[3],
                                     float outNormal[3], int32_t, int32_t);
    void SetGround(GroundCallback callback, void* userData);
    // Detaches the effects world, destroys every creature, takes the factory back and lets the
    // world go. Runs once (the destructor runs it too).
    void Shutdown();

    // The blocks display as a layer: flags give the pass, order the colour source.
    void Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics) override;
    // Owned by the hub, not counted.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }

private:
    explicit cGameAnimationWorld(cCreatureAnimWorld* world);

    cCreatureAnimWorld* mWorld = nullptr; // one reference
    std::unique_ptr<cCreatureWorldFactory> mFactory;
    std::unique_ptr<CreatureGroundQuery> mGround;
    ICreatureFactory* mPreviousFactory = nullptr;
    bool mInstalled = false;
};
