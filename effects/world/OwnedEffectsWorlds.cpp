/*
 * Wraps the manager's worlds and their effect instances in reference-counted objects for callers
 * that see only the interfaces. Calls pass straight through to the wrapped object, on which the
 * wrapper holds a counted reference. Worlds are made and destroyed by id through the manager, not
 * through their wrappers.
 */
#include "effects/world/OwnedEffectsWorlds.h"

#include "effects/world/CountedRef.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "app/kernel/AppServiceTables.h"

namespace Plexa
{
namespace
{

// An instance of the world as a played effect: one reference on the instance while it lives.
class cPlayedEffect final : public Zo::tCounted<IPlayedEffect, int32_t>
{
public:
    // The maker's reference comes with it.
    explicit cPlayedEffect(cVisualEffect* effect) : tCounted(1), mEffect(effect) {}

    bool Start(int32_t mode) override
    {
        mEffect->Start(mode);
        // The result is the state after the call, so a start that leaves the effect not running
        // gives false.
        return mEffect->IsRunning();
    }
    bool IsRunning() override { return !mEffect->IsFinished(); }
    bool Stop(int32_t mode) override
    {
        mEffect->Stop(mode);
        return true;
    }

private:
    ~cPlayedEffect() = default;

    tCountedRef<cVisualEffect> mEffect;
};

// The caller takes its own reference.
class cOwnedWorld final : public Zo::tCounted<IOwnedEffectsWorld, int32_t>
{
public:
    explicit cOwnedWorld(cEffectsWorld* world) : mWorld(world) {}

    void SetRunState(int32_t state) override
    {
        // Checked before the cast: 0 to 5 pass, while -1 or 6 is ignored and the world keeps its
        // state.
        if (state >= int32_t(WorldState::kActive) && state <= int32_t(WorldState::kShutdown))
            mWorld->SetState(WorldState(state));
    }
    void AdvanceWorld(float gameDt, float realDt, FrameStatistics& statistics) override
    {
        mWorld->Update(gameDt, realDt, &statistics);
    }
    bool CreateEffect(uint32_t effectId, int32_t flags, IPlayedEffect*& out) override
    {
        (void)flags;
        // Cleared first, so a failed call leaves the caller with null.
        out = nullptr;
        cVisualEffect* effect = nullptr;
        if (!mWorld->CreateEffect(effectId, 0, &effect) || !effect)
            return false;
        out = new cPlayedEffect(effect);
        // Must follow the construction above; released earlier, the instance could be held by the
        // world alone, which StopOrphans treats as an orphan.
        effect->Release(); // the played effect holds its own
        return true;
    }

private:
    ~cOwnedWorld() = default;

    tCountedRef<cEffectsWorld> mWorld;
};

} // namespace

cEffectsManager* cOwnedEffectsWorlds::Manager() const
{
    // A manager set here wins over the global one. The cast gives null when the global manager is
    // absent or of another type, and both callers check for that.
    return mpManager ? mpManager : dynamic_cast<cEffectsManager*>(GetEffectsManager());
}

IOwnedEffectsWorld* cOwnedEffectsWorlds::CreateWorld(uint32_t worldId, int32_t flags)
{
    (void)flags;
    cEffectsManager* manager = Manager();
    cEffectsWorld* world = manager ? manager->CreateWorld(worldId, "owned") : nullptr;
    return world ? new cOwnedWorld(world) : nullptr;
}

void cOwnedEffectsWorlds::RemoveWorld(uint32_t worldId)
{
    if (cEffectsManager* manager = Manager())
        manager->DestroyWorld(worldId);
}

} // namespace Plexa
