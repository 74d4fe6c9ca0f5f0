/*
 * Drives CurveModulator with a recording input and checks its value, its change stamp and the
 * references it holds. An update is passed on to the input; when the input reports a change, the
 * curve maps its value and the change stays visible until its stamp is acknowledged. The last
 * tests cover cMessageBoundValue, which lowers its stamp when a different value arrives and
 * applies its configuration again on a matching reload message. Recording inputs live on the
 * stack, so a test parts modulator and input before the input is destroyed.
 */
#include "audio/game/layer/CurveModulator.h"
#include "audio/game/layer/FloatParameter.h"
#include "audio/game/layer/MessageBoundValue.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Audio;

namespace
{

// A source that records what the modulator asks of it.
class cRecordingSource final : public IFloatSource
{
public:
    explicit cRecordingSource(void* owner) : mOwner(owner) {}
    // The counter is plain bookkeeping: reaching zero destroys nothing, because the tests keep the
    // source on the stack.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void* QueryInterface(uint32_t) override { return nullptr; }
    bool Recompute() override { return true; }
    bool Detach() override { return ++mDetaches, true; }
    uint32_t GetId() const override { return 0; }
    float GetValue() const override { return mValue; }
    bool IsChanged(bool) const override { return mChanged; }
    uint32_t Acknowledge(uint32_t stamp) override { return mAcknowledged = stamp; }
    void Update(float, uint32_t stamp) override { mUpdates.push_back(stamp); }
    void Track(bool) override {}
    void* GetOwner() const override { return mOwner; }

    void* mOwner;
    int32_t mRefs = 0;
    int mDetaches = 0;
    float mValue = 0.0f;
    bool mChanged = false;
    uint32_t mAcknowledged = 0;
    std::vector<uint32_t> mUpdates;
};

struct ModulatorDeleter
{
    void operator()(CurveModulator* m) const { m->Release(); }
};
using ModulatorPtr = std::unique_ptr<CurveModulator, ModulatorDeleter>;

// Create hands out the item without a reference for the caller, so the one taken here is the one
// ModulatorDeleter gives back.
ModulatorPtr MakeModulator(void* owner)
{
    CurveModulator* m = CurveModulator::Create(owner);
    m->AddRef();
    return ModulatorPtr(m);
}

} // namespace

TEST(CurveModulator, WithoutInputOnlyTheStampMoves)
{
    int owner = 0;
    ModulatorPtr modulator = MakeModulator(&owner);
    EXPECT_TRUE(std::isinf(modulator->GetValue()));
    EXPECT_TRUE(modulator->IsChanged());
    // With no input there is nothing to map: the value stays infinite while the stamp takes the 40
    // of this pass.
    modulator->Update(0.5f, 40);
    modulator->Recompute();
    EXPECT_TRUE(std::isinf(modulator->GetValue()));
    EXPECT_EQ(modulator->GetStamp(), 40u);
    EXPECT_EQ(modulator->QueryInterface(0xEE3F516E), modulator.get());
    EXPECT_EQ(modulator->QueryInterface(0x1FEEDA25), nullptr);
}

// The default curve clamps to [0, 1]; a configured one maps the input's value.
TEST(CurveModulator, MapsTheInputThroughItsCurve)
{
    int owner = 0;
    ModulatorPtr modulator = MakeModulator(&owner);
    cRecordingSource input(&owner);
    modulator->SetInput(&input);
    EXPECT_EQ(input.mRefs, 1);
    struct Case
    {
        float mIn, mDefault, mConfigured;
    };
    // Configured curve: (0, 10) (1, 20) (3, 0); by hand.
    for (const Case& c : {Case{-1.0f, 0.0f, 10.0f}, Case{0.25f, 0.25f, 12.5f}, Case{2.0f, 1.0f, 10.0f},
                          Case{5.0f, 1.0f, 0.0f}})
    {
        // Through the configured curve 0.25 gives 10 + 0.25 * 10 = 12.5, and 2 lies halfway on the
        // way from 20 down to 0 and gives 10. -1 and 5 lie outside and take the end values 10 and
        // 0.
        input.mValue = c.mIn;
        modulator->SetPoints(nullptr, 0);
        const float identity[] = {0, 0, 1, 1};
        ASSERT_TRUE(modulator->SetPoints(identity, 2));
        modulator->Recompute();
        EXPECT_FLOAT_EQ(modulator->GetValue(), c.mDefault) << c.mIn;
        const float points[] = {0, 10, 1, 20, 3, 0};
        ASSERT_TRUE(modulator->SetPoints(points, 3));
        modulator->Recompute();
        EXPECT_FLOAT_EQ(modulator->GetValue(), c.mConfigured) << c.mIn;
    }
    // Locals are destroyed in reverse order, so input goes before modulator. Detach drops the
    // reference first; otherwise the modulator's final Release would call into a destroyed source.
    modulator->Detach();
}

TEST(CurveModulator, UpdateRunsOncePerNonZeroStampAndAlwaysForZero)
{
    int owner = 0;
    ModulatorPtr modulator = MakeModulator(&owner);
    cRecordingSource input(&owner);
    modulator->SetInput(&input);
    input.mValue = 0.5f;

    modulator->Update(0.0f, 7); // the input did not change: the value stays
    EXPECT_TRUE(std::isinf(modulator->GetValue()));
    EXPECT_EQ(modulator->GetStamp(), 7u);
    // A repeat of stamp 7 stops before the input, so mUpdates still holds one entry.
    modulator->Update(0.0f, 7);
    EXPECT_EQ(input.mUpdates, (std::vector<uint32_t>{7}));

    input.mChanged = true;
    modulator->Update(0.0f, 9);
    EXPECT_FLOAT_EQ(modulator->GetValue(), 0.5f);
    EXPECT_EQ(modulator->GetStamp(), 8u) << "one below the pass that changed it";

    input.mChanged = false;
    // Stamp 0 bypasses the repeat check, so both calls reach the input.
    modulator->Update(0.0f, 0);
    modulator->Update(0.0f, 0);
    EXPECT_EQ(input.mUpdates, (std::vector<uint32_t>{7, 9, 0, 0}));

    // The passes with 0 left stamp 0 behind, so acknowledging 5 does not match and the change
    // stays pending until 0 is acknowledged.
    EXPECT_EQ(modulator->Acknowledge(5), 0u);
    EXPECT_EQ(input.mAcknowledged, 5u) << "passed on to the input";
    EXPECT_TRUE(modulator->IsChanged());
    modulator->Acknowledge(0);
    EXPECT_FALSE(modulator->IsChanged());
    modulator->Detach();
}

TEST(CurveModulator, SameInputStillMarksAChange)
{
    int owner = 0;
    ModulatorPtr modulator = MakeModulator(&owner);
    cRecordingSource input(&owner);
    modulator->SetInput(&input);
    // Acknowledging the current stamp clears the initial change, so a change seen after the next
    // SetInput must come from that call.
    modulator->Acknowledge(modulator->GetStamp());
    ASSERT_FALSE(modulator->IsChanged());
    const uint32_t stamp = modulator->GetStamp();
    modulator->SetInput(&input);
    EXPECT_TRUE(modulator->IsChanged());
    EXPECT_EQ(modulator->GetStamp(), stamp - 1);
    EXPECT_EQ(input.mRefs, 1) << "no second reference";
    modulator->SetInput(nullptr);
    EXPECT_EQ(input.mRefs, 0);
}

// Detach takes down an input the same owner made, and only lets go of a shared one.
TEST(CurveModulator, DetachDetachesOnlyOwnInputs)
{
    int owner = 0;
    int other = 0;
    struct Case
    {
        void* mInputOwner;
        int mDetaches;
    };
    for (const Case& c : {Case{&owner, 1}, Case{&other, 0}})
    {
        ModulatorPtr modulator = MakeModulator(&owner);
        cRecordingSource input(c.mInputOwner);
        modulator->SetInput(&input);
        EXPECT_TRUE(modulator->Detach());
        EXPECT_EQ(input.mDetaches, c.mDetaches);
        // The reference is dropped for either owner, which also lets input leave scope before
        // modulator.
        EXPECT_EQ(input.mRefs, 0);
        EXPECT_EQ(modulator->GetInput(), nullptr);
    }
}

TEST(CurveModulator, ReleaseGivesTheInputAndTheItemBack)
{
    // The count is shared by the modulators of the process, so the test compares against this
    // baseline instead of absolute numbers.
    const uint32_t live = CurveModulator::LiveCount();
    int owner = 0;
    FloatParameter* parameter = FloatParameter::Create(nullptr);
    // The test's own reference keeps the parameter alive after the modulator lets go, so its count
    // can still be read.
    parameter->AddRef();
    CurveModulator* modulator = CurveModulator::Create(&owner);
    modulator->AddRef();
    modulator->SetInput(parameter);
    EXPECT_EQ(parameter->GetRefCount(), 2);
    EXPECT_EQ(CurveModulator::LiveCount(), live + 1);
    EXPECT_EQ(modulator->Release(), 0);
    EXPECT_EQ(parameter->GetRefCount(), 1);
    EXPECT_EQ(CurveModulator::LiveCount(), live);
    parameter->Release();
}

namespace
{

class cCountingValue final : public cMessageBoundValue
{
public:
    void ApplyConfiguration() override { ++mApplied; }
    int mApplied = 0;
};

} // namespace

TEST(MessageBoundValue, EqualValueKeepsTheStamp)
{
    auto* value = new cCountingValue;
    value->AddRef();
    // A differing value lowers the stamp by one: 0 wraps to 0xFFFFFFFF here, the repeated 1.0
    // changes nothing, and the two NaN writes lead to 0xFFFFFFFE and then 0xFFFFFFFD.
    value->SetValue(1.0f);
    EXPECT_EQ(value->GetStamp(), 0xFFFFFFFFu);
    EXPECT_EQ(value->Acknowledge(0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_FALSE(value->IsChanged());
    value->SetValue(1.0f);
    EXPECT_FALSE(value->IsChanged());
    EXPECT_EQ(value->GetStamp(), 0xFFFFFFFFu);
    value->SetValue(NAN);
    value->SetValue(NAN);
    EXPECT_EQ(value->GetStamp(), 0xFFFFFFFDu) << "a NaN always differs";
    EXPECT_EQ(value->QueryInterface(0x4BC808E5), value);
    EXPECT_EQ(value->QueryInterface(0x12345678), nullptr);
    EXPECT_EQ(value->Release(), 0);
}

// Registered by Load, the value applies its configuration again for a reload of its own id
// only, and stays registered; Unload takes the server's reference back.
TEST(MessageBoundValue, ReloadOfItsOwnIdAppliesTheConfiguration)
{
    Zo::Messaging::MessageServer server;
    ASSERT_TRUE(server.Init());
    // Load registers with the current server, so the local one must be installed before it. The
    // previous one is kept to be put back before the local server is destroyed.
    Zo::Messaging::MessageServer* previous = Zo::Messaging::SetMessageServer(&server);
    auto* value = new cCountingValue;
    value->AddRef();
    value->SetId(0x1234);
    ASSERT_TRUE(value->Load());
    EXPECT_EQ(value->mApplied, 1);
    EXPECT_EQ(server.GetHandlerCount(0x02B0C259), 1u);

    // The foreign id goes first and must not count. Load applied once, so the matching id brings
    // mApplied to 2; reacting to both would give 3.
    for (uint32_t instance : {0x1235u, 0x1234u})
    {
        // The message lives for one pass of the loop, so Send has to deliver it before returning.
        OV::MessageBasicRC reload(0x02B0C259, 3);
        reload.SetUInt32(0, 0x02DA1234); // type
        reload.SetUInt32(1, 0x021407EE); // group
        reload.SetUInt32(2, instance);
        server.Send(0x02B0C259, &reload);
    }
    EXPECT_EQ(value->mApplied, 2);
    EXPECT_EQ(server.GetHandlerCount(0x02B0C259), 1u);
    EXPECT_TRUE(value->HandleMessage(0x0000BEEF, nullptr));
    EXPECT_EQ(value->mApplied, 2);

    // The registration holds a reference, so Unload has to come before Release for the count to
    // reach 0.
    EXPECT_TRUE(value->Unload());
    EXPECT_EQ(server.GetHandlerCount(0x02B0C259), 0u);
    EXPECT_EQ(value->Release(), 0);
    Zo::Messaging::SetMessageServer(previous);
    server.Shutdown();
}
