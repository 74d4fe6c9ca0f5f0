/*
 * Wraps one creature animation world so that the hub can advance it, draw it as a layer and make
 * creatures in it. Creation connects the model and effects worlds and claims the global factory
 * slot if that is empty. The per-frame calls then pass through to the world, and they do nothing
 * once shutdown has cleared the world pointer.
 */
#include "graphics/objects/hub/GameAnimationWorld.h"

#include "animation/runtime/creatures/AnimatedCreature.h"
#include "animation/runtime/manager/CreatureAnimManager.h"
#include "animation/runtime/creatures/CreatureAnimWorld.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/startup/CreatureWorldFactory.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/CreatureModelFactory.h"
#include "graphics/world/models/ModelWorld.h"

std::unique_ptr<cGameAnimationWorld> cGameAnimationWorld::Create(cCreatureAnimManager* manager, cModelWorld* models,
                                                                 IEffectsWorld* effects)
{
    if (!manager)
        return nullptr;
    cCreatureAnimWorld* world = manager->CreateWorld(kName);
    if (!world)
        return nullptr;
    if (models)
    {
        // The world takes its own reference to the factory.
        auto* factory = new cCreatureModelFactory(*models);
        world->SetModelFactory(factory, true, 1, true, true);
    }
    world->SetEffectsWorld(effects);
    std::unique_ptr<cGameAnimationWorld> link(new cGameAnimationWorld(world));
    link->mFactory = std::make_unique<cCreatureWorldFactory>(*world);
    // An already installed factory is left in place; mFactory then exists but is not offered, and
    // OffersCreatures returns false.
    if (!CreatureFactorySlot())
    {
        link->mPreviousFactory = CreatureFactorySlot();
        CreatureFactorySlot() = link->mFactory.get();
        link->mInstalled = true;
    }
    return link;
}

cGameAnimationWorld::cGameAnimationWorld(cCreatureAnimWorld* world) : mWorld(world) {}

cGameAnimationWorld::~cGameAnimationWorld()
{
    Shutdown();
}

bool cGameAnimationWorld::OffersCreatures() const
{
    return mInstalled && CreatureFactorySlot() == mFactory.get();
}

void cGameAnimationWorld::ClearCreatureFrameFlags()
{
    if (!mWorld)
        return;
    for (cAnimatedCreature* creature : *mWorld->GetCreatureList())
        if (creature)
            creature->mSkipUpdate = 0;
}

void cGameAnimationWorld::Update(float seconds)
{
    if (mWorld)
        mWorld->Update(seconds, nullptr);
}

void cGameAnimationWorld::SetGround(GroundCallback callback, void* userData)
{
    if (!mWorld)
        return;
    if (!callback)
    {
        // The world is given a raw pointer to the record that mGround owns, so it is detached
        // before the record is freed.
        mWorld->SetGroundQuery(nullptr);
        mGround.reset();
        return;
    }
    if (!mGround)
        mGround = std::make_unique<CreatureGroundQuery>();
    mGround->spherical = 0;
    mGround->callback = callback;
    mGround->userData = userData;
    mWorld->SetGroundQuery(mGround.get());
}

void cGameAnimationWorld::Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics)
{
    if (!mWorld)
        return;
    // Just the first viewer is drawn; a null list, a null first entry or another IViewer type
    // draws nothing.
    cViewer* viewer = viewers && viewers[0] ? dynamic_cast<cViewer*>(viewers[0]) : nullptr;
    if (!viewer)
        return;
    cViewer* const slot[1] = {viewer};
    // The cast keeps the low eight bits of the flags, so 0x102 would arrive as 0x02.
    mWorld->DrawCreatureBlocks(uint8_t(flags), int32_t(order), slot, statistics);
}

void cGameAnimationWorld::Shutdown()
{
    if (mInstalled)
    {
        // A factory installed by someone else since then stays; the slot is restored only while it
        // still holds ours.
        if (CreatureFactorySlot() == mFactory.get())
            CreatureFactorySlot() = mPreviousFactory;
        mInstalled = false;
    }
    if (!mWorld)
        return;
    mWorld->SetEffectsWorld(nullptr);
    mWorld->SetGroundQuery(nullptr);
    cCreatureAnimWorld* world = mWorld;
    // Cleared before the teardown, so a second call, such as the destructor's after an explicit
    // Shutdown, returns at the check above and does not release the reference twice.
    mWorld = nullptr;
    // Destroys the creatures still listed and drops the manager's reference; ours goes last.
    world->Shutdown();
    world->Release();
    mFactory.reset();
}
