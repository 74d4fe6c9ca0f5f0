/*
 * Checks which calls cCaptureEffects makes on effect instances by giving it, through
 * SetEffectsManager, a fake manager whose instances write their starts, stops and final release to
 * a log. The test owns that log and it is passed by reference through the manager to the
 * instances, so the order of its lines is the order of the calls. The manager set here outlives no
 * test: the last step sets it back to null.
 */
#include "app/shell/CaptureEffects.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/effects/EffectsManager.h"
#include "effects/IEffectsWorld.h"
#include "graphics/core/renderer/capture/SceneCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingInstance final : public IEffectInstance
{
public:
    explicit RecordingInstance(std::vector<std::string>& log) : mLog(log) {}
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        // The count is copied to a local because mRefs no longer exists once delete this has run.
        const int32_t left = --mRefs;
        if (left == 0) {
            mLog.push_back("released");
            delete this;
        }
        return left;
    }
    bool StartEffect(int32_t mode) override
    {
        mLog.push_back("start " + std::to_string(mode));
        return true;
    }
    bool StopEffect(int32_t mode) override
    {
        mLog.push_back("stop " + std::to_string(mode));
        return true;
    }
    void SetTransform(const Transform&) override {}
    void SetHidden(bool) override {}
    void SetOwner(int32_t, void*) override {}

private:
    std::vector<std::string>& mLog;
    // Starts at zero, so the creator must call AddRef before handing the instance out;
    // CreateEffect does so.
    int32_t mRefs = 0;
};

// A manager that knows one effect id.
class OneEffectManager final : public EffectsManager
{
public:
    explicit OneEffectManager(std::vector<std::string>& log) : mLog(log) {}
    void Update(float, float) override {}
    void SetEffectFlag(int32_t, bool) override {}
    int32_t ListDependencies(uint32_t, uint32_t, PreloadItem*, int32_t) override { return 0; }
    void SetParticleMotionCallback(int32_t, ParticleMotionCallback) override {}
    bool CreateEffect(uint32_t effectId, IEffectInstance*& out) override
    {
        // Cleared before the id is checked, so a refused caller gets null and not a stale pointer.
        out = nullptr;
        if (effectId != OV::Graphics::kSnapshotEffect)
            return false;
        out = new RecordingInstance(mLog);
        out->AddRef();
        return true;
    }

private:
    std::vector<std::string>& mLog;
};

} // namespace

TEST(CaptureEffects, TheSnapshotEffectPlaysThroughTheEffectsManagerOfTheServiceTable)
{
    std::vector<std::string> log;
    cCaptureEffects effects;
    // No manager: nothing is played.
    SetEffectsManager(nullptr);
    EXPECT_FALSE(effects.Start(OV::Graphics::kSnapshotEffect));

    OneEffectManager manager(log);
    SetEffectsManager(&manager);
    EXPECT_FALSE(effects.Start(0x1234u)) << "an effect the manager does not know";
    ASSERT_TRUE(effects.Start(OV::Graphics::kSnapshotEffect));
    EXPECT_TRUE(effects.IsPlaying(OV::Graphics::kSnapshotEffect));
    // Starting it again replaces the instance; stopping stops and releases it once.
    ASSERT_TRUE(effects.Start(OV::Graphics::kSnapshotEffect));
    effects.Stop(OV::Graphics::kSnapshotEffect);
    effects.Stop(OV::Graphics::kSnapshotEffect);
    // The second Start yields the first "stop 0" and "released" before its own "start 0". The
    // first Stop yields the last pair, and the second Stop adds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"start 0", "stop 0", "released", "start 0", "stop 0", "released"}));

    // What is still playing at the end is stopped with the holder.
    log.clear();
    {
        cCaptureEffects last;
        ASSERT_TRUE(last.Start(OV::Graphics::kSnapshotEffect));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"start 0", "stop 0", "released"}));
    SetEffectsManager(nullptr);
}
