/*
 * Checks how several sources of one property are combined and how a group passes pauses, combined
 * properties and plain values to its members. A property with an aggregation mode reaches a member
 * as a linked source, which the member combines with its own; one without a mode arrives as a
 * value through SetFloat. Pauses are counted in the group, and members hear only of the change of
 * state. The members here live on the stack and record each call, so a group has to let go of them
 * before they are destroyed.
 */
#include "audio/game/layer/Group.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/FloatParameter.h"
#include "audio/game/layer/ValueCombiner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Audio;

namespace
{

constexpr uint32_t kGain = 0x1234;   // combined by the aggregation table of each test
constexpr uint32_t kPitch = 0x5678;  // no aggregation mode
constexpr uint32_t kPause = 0xB85523E5;

// A member that records the values it is given and combines linked sources with its own gain,
// as a sound does.
class cMember : public IPropertyTarget
{
public:
    // The member's own gain is fixed at 1.0 and is the first source of its combiner, so a linked
    // group gain is combined with 1.0. Both objects start without a reference, hence the AddRef
    // after each Create.
    cMember(uint32_t handle, uint32_t mode) : mHandle(handle)
    {
        mOwnGain = FloatParameter::Create(this);
        mOwnGain->AddRef();
        mOwnGain->SetId(kGain);
        FloatParameter::SetValue(mOwnGain, 1.0f);
        mGain = ValueCombiner::Create(this);
        mGain->AddRef();
        mGain->SetId(kGain);
        mGain->SetMode(mode);
        mGain->AddSource(mOwnGain);
        mGain->Recompute();
    }
    ~cMember() override
    {
        // The combiner goes first, while the member still holds its own reference to the source
        // linked into it.
        mGain->Release();
        mOwnGain->Release();
    }
    // The count is only recorded and reaching zero deletes nothing, so a test can check that it is
    // back at 0 once a group has let go.
    void AddRef() override { ++mCount; }
    void Release() override { --mCount; }
    uint32_t GetHandle() const override { return mHandle; }
    void SetFloat(uint32_t id, float value, uint32_t flag) override
    {
        // Entries read id=value/flag, with the id in decimal and six decimals in the value, such
        // as 2.000000/1. The tests compare these strings exactly.
        mLog.push_back(std::to_string(id) + "=" + std::to_string(value) + "/" + std::to_string(flag));
        if (id == kPause)
            mPaused = value != 0.0f;
    }
    bool QueryFloat(uint32_t, float&) override { return false; }
    bool LinkParameter(uint32_t id, IFloatSource* source) override
    {
        mLog.push_back("link " + std::to_string(id));
        mGain->AddSource(source);
        // Recomputing at once makes the new source show in GetValue without waiting for an update
        // pass.
        mGain->Recompute();
        return true;
    }
    void UnlinkParameter(uint32_t id, IFloatSource* source) override
    {
        mLog.push_back("unlink " + std::to_string(id));
        mGain->RemoveSource(source);
        mGain->Recompute();
    }

    uint32_t mHandle;
    int mCount = 0;
    bool mPaused = false;
    std::vector<std::string> mLog;
    FloatParameter* mOwnGain;
    ValueCombiner* mGain;
};

// Owns a system with one group, 0x77, and the given mode for kGain. Tests declare it before their
// members, so the members are destroyed first and the group must be cleared while they still
// exist.
struct Fixture
{
    explicit Fixture(uint32_t mode = ValueCombiner::kAverage)
    {
        system.Registries().SetAggregation(kGain, mode);
        // ASSERT_TRUE returns from the function it stands in and can't be used in a constructor,
        // so this is an EXPECT.
        EXPECT_TRUE(system.CreateGroup(0x77));
        group = static_cast<Group*>(system.FindGroup(0x77));
    }
    AudioSystem system;
    Group* group = nullptr;
};

} // namespace

TEST(ValueCombiner, ModesCombineTwoOrMoreSources)
{
    const float values[] = {2.0f, 0.5f, 4.0f};
    struct Case
    {
        uint32_t mode;
        float expected;
    };
    // With 2, 0.5 and 4 the product is 4 and the average 6.5 / 3. The unknown mode in the last row
    // gives 0 for three sources, yet a single source still comes through as its own value.
    const Case cases[] = {
        {ValueCombiner::kProduct, 4.0f},  {ValueCombiner::kAverage, 6.5f / 3.0f}, {ValueCombiner::kMin, 0.5f},
        {ValueCombiner::kMax, 4.0f},      {ValueCombiner::kFirst, 2.0f},          {ValueCombiner::kLast, 4.0f},
        {0x12345678, 0.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(ValueCombiner::Combine(c.mode, values, 3), c.expected) << std::hex << c.mode;
        EXPECT_EQ(ValueCombiner::Combine(c.mode, values + 1, 1), 0.5f) << "one source is its value";
        EXPECT_EQ(ValueCombiner::Combine(c.mode, values, 0), 0.0f);
    }
}

TEST(ValueCombiner, UpdateRecombinesOnlyWhenASourceChanged)
{
    int owner = 0;
    const uint32_t live = ValueCombiner::LiveCount();
    ValueCombiner* c = ValueCombiner::Create(&owner);
    ASSERT_NE(c, nullptr);
    c->AddRef();
    EXPECT_EQ(c->QueryInterface(ValueCombiner::kObjectInterface2), static_cast<IFloatSource*>(c));
    // QueryInterface returns an untyped pointer, so it must be cast to exactly the interface that
    // was asked for. The two interfaces of a combiner may lie at different addresses.
    auto* list = static_cast<IFloatSourceList*>(c->QueryInterface(ValueCombiner::kSourceListInterface));
    ASSERT_EQ(list, static_cast<IFloatSourceList*>(c));
    EXPECT_EQ(c->QueryInterface(1), nullptr);

    FloatParameter* a = FloatParameter::Create(&owner);
    FloatParameter* b = FloatParameter::Create(&owner);
    a->AddRef();
    b->AddRef();
    FloatParameter::SetValue(a, 2.0f);
    FloatParameter::SetValue(b, 3.0f);
    list->AddSource(a);
    list->AddSource(b);
    EXPECT_EQ(c->GetStamp(), 0xFFFFFFFEu) << "each added source counts the stamp down";
    c->Recompute();
    // No mode was set on this combiner, and 2 and 3 give 6: it multiplies by default.
    EXPECT_EQ(c->GetValue(), 6.0f);

    // All three must be acknowledged with their current stamps. A source left changed would make
    // IsChanged(true) true and the next Update recombine.
    a->Acknowledge(a->GetStamp());
    b->Acknowledge(b->GetStamp());
    c->Acknowledge(c->GetStamp());
    EXPECT_FALSE(c->IsChanged(true));
    c->Update(0.02f, 10);
    EXPECT_EQ(c->GetStamp(), 10u) << "no source changed: no recombination";
    EXPECT_FALSE(c->IsChanged());

    FloatParameter::SetValue(b, 5.0f);
    // With false the combiner answers for itself only; with true it asks its sources as well, and
    // b has just changed.
    EXPECT_FALSE(c->IsChanged(false));
    EXPECT_TRUE(c->IsChanged(true));
    // The combiner already took stamp 10, so this Update returns before it looks at its sources.
    // The next one brings 11, sees the change in b and gives 2 * 5 = 10.
    c->Update(0.02f, 10);
    EXPECT_EQ(c->GetValue(), 6.0f) << "a stamp already seen stops there";
    c->Update(0.02f, 11);
    EXPECT_EQ(c->GetValue(), 10.0f);
    EXPECT_EQ(c->GetStamp(), 10u) << "11, counted down for the change";
    EXPECT_TRUE(c->IsChanged());

    EXPECT_TRUE(list->RemoveSource(a));
    EXPECT_FALSE(list->RemoveSource(a));
    EXPECT_EQ(list->SourceCount(), 1u);
    // Removing a source gives back the combiner's reference and leaves only the test's. Detach
    // does the same for b, the source that remains.
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_TRUE(c->Detach());
    EXPECT_EQ(list->SourceCount(), 0u);
    EXPECT_EQ(b->GetRefCount(), 1);
    a->Release();
    b->Release();
    c->Release();
    EXPECT_EQ(ValueCombiner::LiveCount(), live);
}

TEST(Group, PausesAreCountedAndReachMembersAsTheyComeAndGo)
{
    Fixture f;
    cMember early(1001, ValueCombiner::kAverage), late(1002, ValueCombiner::kAverage);
    ASSERT_TRUE(f.group->AddMember(&early));
    EXPECT_FALSE(f.group->AddMember(&early)) << "one entry per id";

    // The pause count goes 1, 2, 1. Only the step from 0 to 1 reaches the member, so its log holds
    // one entry.
    f.group->SetFloat(kPause, 1.0f, 0);
    f.group->SetFloat(kPause, 1.0f, 0);
    f.group->SetFloat(kPause, 0.0f, 0);
    EXPECT_TRUE(early.mPaused) << "two pauses need two resumes";
    EXPECT_EQ(early.mLog.size(), 1u) << "only the change of state is passed on";

    ASSERT_TRUE(f.group->AddMember(&late));
    EXPECT_TRUE(late.mPaused) << "a member added to a paused group is paused at once";
    ASSERT_TRUE(f.group->RemoveMember(&late));
    EXPECT_FALSE(late.mPaused) << "and resumed when it leaves";
    EXPECT_EQ(late.mCount, 0);
    EXPECT_FALSE(f.group->RemoveMember(&late));

    f.group->SetFloat(kPause, 0.0f, 0);
    EXPECT_FALSE(early.mPaused);
    // A resume without a pause leaves the unsigned count at 0 instead of wrapping it round.
    f.group->SetFloat(kPause, 0.0f, 0);
    EXPECT_EQ(f.group->PauseCount(), 0u);
    f.group->Clear();
    EXPECT_EQ(early.mCount, 0);
}

TEST(Group, CombinedPropertiesLinkIntoMembersByTheirMode)
{
    struct Case
    {
        uint32_t mode;
        float first, second; // the member's gain with the group at 0.5, then at 0.25
    };
    // The member's own gain is 1.0. Averaged with the group's 0.5 it gives 0.75, and with 0.25 it
    // gives 0.625; multiplied, the group's value comes through unchanged.
    const Case cases[] = {
        {ValueCombiner::kAverage, 0.75f, 0.625f},
        {ValueCombiner::kProduct, 0.5f, 0.25f},
    };
    for (const Case& c : cases)
    {
        Fixture f(c.mode);
        cMember member(1001, c.mode);
        ASSERT_TRUE(f.group->AddMember(&member));
        // The first value for a property with a mode makes the group's combiner and links it into
        // the member. The member's log therefore shows a link and no SetFloat.
        f.group->SetFloat(kGain, 0.5f, 0);
        ValueCombiner* combiner = f.group->FindCombiner(kGain);
        ASSERT_NE(combiner, nullptr);
        EXPECT_EQ(member.mLog, (std::vector<std::string>{"link " + std::to_string(kGain)}));
        EXPECT_FLOAT_EQ(member.mGain->GetValue(), c.first);

        // A later value travels with the pass's stamp through both combiners.
        f.group->SetFloat(kGain, 0.25f, 0);
        // The stamp must differ from the last one the member's combiner saw, or Update stops
        // before it asks the group's combiner for the new value.
        member.mGain->Update(0.02f, 5);
        EXPECT_FLOAT_EQ(member.mGain->GetValue(), c.second);
        float value = 0.0f;
        EXPECT_TRUE(f.group->QueryFloat(kGain, value));
        EXPECT_EQ(value, 0.25f);

        // The last source going unlinks the combiner from every member.
        member.mLog.clear();
        FloatParameter* own = nullptr;
        EXPECT_TRUE(f.group->HasFloat(kGain));
        // SourceAt returns the interface, so the source is cast back to the parameter that
        // SetFloat made. It is the combiner's only source, and unlinking it leaves the combiner
        // empty.
        for (uint32_t i = 0; i < combiner->SourceCount(); ++i)
            own = static_cast<FloatParameter*>(combiner->SourceAt(i));
        ASSERT_NE(own, nullptr);
        // The group drops its combiner here, so the pointer found earlier must not be used after
        // this call.
        f.group->UnlinkParameter(kGain, own);
        EXPECT_EQ(f.group->FindCombiner(kGain), nullptr);
        EXPECT_EQ(member.mLog, (std::vector<std::string>{"unlink " + std::to_string(kGain)}));
        EXPECT_EQ(member.mGain->SourceCount(), 1u) << "the member keeps only its own gain";
        f.group->Clear();
    }
}

TEST(Group, PlainPropertiesAreHandedOverAsValues)
{
    Fixture f;
    cMember a(1001, ValueCombiner::kAverage), b(1002, ValueCombiner::kAverage);
    ASSERT_TRUE(f.group->AddMember(&a));
    // The member is handed flag 1 although the caller passes 0, as the expected log entries show.
    f.group->SetFloat(kPitch, 2.0f, 0);
    // Infinity and NaN are refused before anything is stored or passed on: the property still
    // reads 2 and the member's log gets no entry for them.
    f.group->SetFloat(kPitch, std::numeric_limits<float>::infinity(), 0);
    f.group->SetFloat(kPitch, std::nanf(""), 0);
    f.group->SetFloat(kPause, std::numeric_limits<float>::infinity(), 0);
    EXPECT_EQ(f.group->PauseCount(), 0u) << "a value that is not finite changes nothing";
    float value = 0.0f;
    EXPECT_TRUE(f.group->QueryFloat(kPitch, value));
    EXPECT_EQ(value, 2.0f);
    EXPECT_FALSE(f.group->QueryFloat(0x9999, value));
    EXPECT_FALSE(f.group->LinkParameter(kPitch, a.mOwnGain)) << "no aggregation mode";

    // A later value reaches the members too, and a new member gets the current one.
    f.group->SetFloat(kPitch, 3.0f, 0);
    ASSERT_TRUE(f.group->AddMember(&b));
    const std::string pitch = std::to_string(kPitch) + "=";
    EXPECT_EQ(a.mLog, (std::vector<std::string>{pitch + "2.000000/1", pitch + "3.000000/1"}));
    EXPECT_EQ(b.mLog, (std::vector<std::string>{pitch + "3.000000/1"}));

    ASSERT_TRUE(f.group->RekeyMember(1002, &b) );
    b.mHandle = 1003;
    // The group files members under their handle, so a member whose handle changes must be moved
    // from its old key. The second call fails because nothing is left under 1002.
    EXPECT_TRUE(f.group->RekeyMember(1002, &b));
    EXPECT_FALSE(f.group->RekeyMember(1002, &b));
    EXPECT_TRUE(f.group->RemoveMember(&b)) << "found under its new id";
    // Both members are destroyed before the fixture, so the group gives up the one it still holds
    // here.
    f.group->Clear();
}

TEST(Group, TheSystemMakesEachGroupOnceAndOnFirstUse)
{
    AudioSystem system;
    ASSERT_TRUE(system.CreateGroup(0x10));
    IGroup* first = system.FindGroup(0x10);
    EXPECT_FALSE(system.CreateGroup(0x10));
    EXPECT_EQ(system.FindGroup(0x10), first) << "the first group stays";

    cMember member(1001, ValueCombiner::kAverage);
    // There is no group 0x20 yet. AddToGroup makes it and registers it as a target, which is how
    // the pause below finds it by id.
    ASSERT_TRUE(system.AddToGroup(0x20, &member));
    ASSERT_NE(system.FindGroup(0x20), nullptr);
    EXPECT_TRUE(system.SetTargetFloat(0x20, kPause, 1.0f, 0)) << "registered as the target of its id";
    EXPECT_TRUE(member.mPaused);
    EXPECT_FALSE(system.AddToGroup(0x20, &member));
    // The member is destroyed before the system, so the groups must release it first. Leaving a
    // paused group also resumes it.
    system.ReleaseGroups();
    EXPECT_EQ(member.mCount, 0);
    EXPECT_FALSE(member.mPaused) << "a released group lets its members go";
}
