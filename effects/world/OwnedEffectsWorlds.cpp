#include "effects/world/OwnedEffectsWorlds.h"

#include "effects/world/CountedRef.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"

#include "app/kernel/AppServiceTables.h"

namespace Plexa
{
namespace
{

// An instance of the world as a played effect: one reference on the instance while it lives.
class cPlayedEffect final : public IPlayedEffect
{
public:
    explicit cPlayedEffect(cVisualEffect* effect) : mEffect(effect) {}

    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        const int32_t left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    bool Start(int32_t mode) override
    {
        mEffect->Start(mode);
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
    int32_t mRefs = 1;
};

class cOwnedWorld final : public IOwnedEffectsWorld
{
public:
    explicit cOwnedWorld(cEffectsWorld* world) : mWorld(world) {}

    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        const int32_t left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    void SetRunState(int32_t state) override
    {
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
        out = nullptr;
        cVisualEffect* effect = nullptr;
        if (!mWorld->CreateEffect(effectId, 0, &effect) || !effect)
            return false;
        out = new cPlayedEffect(effect);
        effect->Release(); // the played effect holds its own
        return true;
    }

private:
    ~cOwnedWorld() = default;

    tCountedRef<cEffectsWorld> mWorld;
    int32_t mRefs = 0; // the caller takes its own
};

} // namespace

cEffectsManager* cOwnedEffectsWorlds::Manager() const
{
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
