// Animation events: records, which events of a key fire, parameters, targets and filters.
#include "animation/procedural/events/AnimEvents.h"
#include "animation/procedural/events/EventPlacement.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ProceduralAnim::Events;

// Event records written field by field, little-endian.
struct EventBuilder
{
    // One contiguous run of fixed-size records, so record n starts at byte n * kAnimEventSize and
    // the vector can be handed over as the event list itself.
    std::vector<uint8_t> bytes;

    // Growing the vector zero-fills the new record, so a test sets just the fields it cares about
    // and the rest read as 0. The result is the new record's index: the first call returns 1 - 1 =
    // 0.
    size_t Add()
    {
        bytes.resize(bytes.size() + kAnimEventSize);
        return bytes.size() / kAnimEventSize - 1;
    }
    // Shifting byte by byte fixes the order whatever the host's own: 0x1234 is stored as 34 12 00
    // 00. The record must already exist through Add, since the index is not checked. A second
    // write to the same offset replaces the first, which is how tests change one field between
    // runs.
    void Word(size_t event, size_t offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[event * kAnimEventSize + offset + size_t(i)] = uint8_t(value >> (8 * i));
    }
    // Stores the bit pattern, not a converted number: 0.5f goes in as 0x3F000000.
    void Float(size_t event, size_t offset, float value) { Word(event, offset, std::bit_cast<uint32_t>(value)); }
    int32_t Count() const { return int32_t(bytes.size() / kAnimEventSize); }
};

// Runs the list and returns the ids (the word at offset 60) of the events that got through, in the
// order they ran. A record whose id was not set adds a 0, so tests without ids compare the size
// alone.
std::vector<uint32_t> Fired(const EventBuilder& b, const EventListContext& context)
{
    std::vector<uint32_t> ids;
    RunEventList(b.bytes, b.Count(), context, [&](const AnimEventView& e) { ids.push_back(e.Id()); });
    return ids;
}

TEST(AnimEvents, RecordFieldsAndKinds)
{
    EventBuilder b;
    b.Add();
    b.Word(0, 0, 0x20005); // kind bits 0-2 = 5, bit 17 = kind bit 3: kind 13
    b.Word(0, 4, 0x1234);
    // Target records are 12 bytes apart and their first key word starts at offset 8, so 8 + 12 * 2
    // = 32 is the key of target 2.
    b.Word(0, 32, 77);
    b.Word(0, 52, uint32_t(-1));
    b.Float(0, 72, 0.5f);
    const AnimEventView e(b.bytes);
    EXPECT_EQ(e.Kind(), 13);
    EXPECT_EQ(e.TargetWord(0), 0x1234u);
    EXPECT_EQ(e.TargetKey(2, 0), 77u);
    EXPECT_EQ(e.CaseValue(), -1);
    EXPECT_FLOAT_EQ(e.LevelThreshold(), 0.5f);
    // The mask picks bits 4 and 5, both set in 0xF0, and they close up into the low bits: binary
    // 11, or 3.
    EXPECT_EQ(PackBits(0xF0, 0x30), 3u);
    // Bit 17 is the fourth bit of the kind mask, after bits 0 to 2, so it lands at position 3 and
    // is worth 8.
    EXPECT_EQ(PackBits(0x20000, kKindBits), 8u);
}

// Record 1 has case value 5 and record 2 has -1, the default. Value 5 runs the match and not the
// default, 7 matches nothing and falls back to the default, and 0 runs neither.
TEST(AnimEvents, CasesFireTheMatchOrTheDefault)
{
    EventBuilder b;
    for (const int32_t value : {5, -1})
    {
        const size_t e = b.Add();
        b.Word(e, 52, uint32_t(value));
        b.Word(e, 60, uint32_t(value == 5 ? 1 : 2));
        b.Float(e, 72, 1.0f); // level 0 is below the threshold
    }
    EventListContext context;
    context.caseValue = 5;
    EXPECT_EQ(Fired(b, context), std::vector<uint32_t>({1}));
    context.caseValue = 7;
    EXPECT_EQ(Fired(b, context), std::vector<uint32_t>({2}));
    context.caseValue = 0;
    EXPECT_TRUE(Fired(b, context).empty());
}

TEST(AnimEvents, LevelsKindsSuppressionAndConditions)
{
    EventBuilder b;
    const size_t e = b.Add();
    b.Word(e, 0, 3 | (1u << 3)); // kind 3, suppressible
    b.Word(e, 60, 9);
    EventListContext context; // level 0, threshold 0: only the kind bit lets it through
    EXPECT_TRUE(Fired(b, context).empty());
    // The mask is indexed by kind number, so bit 3 admits kind 3 even though its level test has
    // just kept it out.
    context.kindMask = 1u << 3;
    EXPECT_EQ(Fired(b, context).size(), 1u);
    // Suppression wins over the kind mask: the mask still holds bit 3 here, yet nothing fires.
    context.suppress = true;
    EXPECT_TRUE(Fired(b, context).empty());
    context.suppress = false;
    // This replaces the whole flag word, so the suppressible bit is gone. Bit 24 makes the event
    // depend on the condition words at offsets 80 (mask) and 84 (wanted values).
    b.Word(e, 0, 3 | (1u << 24));
    b.Word(e, 80, 0x5);
    b.Word(e, 84, 0x1);
    // The state is fixed at 0x3. With mask 0x5 the masked state is 0x1, which equals the first
    // wanted value 0x1 but not the later 0x5, where bit 2 would have to be set as well.
    context.predicates = [](uint32_t mask, uint32_t values) { return (0x3u & mask) == values; };
    EXPECT_EQ(Fired(b, context).size(), 1u);
    b.Word(e, 84, 0x5);
    EXPECT_TRUE(Fired(b, context).empty());
}

// Bit 25 makes the event a matter of chance, with parameter 2 (offset 76) as its probability. The
// bounds are inclusive: a draw of 0.999 passes at 1 and fails at 0, while a draw of 0 still passes
// at probability 0.
TEST(AnimEvents, Probabilities)
{
    EventBuilder b;
    const size_t e = b.Add();
    b.Word(e, 0, (1u << 25) | (2u << 18)); // parameter 2 is a float
    b.Float(e, 72, 1.0f);
    EventListContext context;
    float next = 0.999f;
    // Captured by reference, so assigning to next later changes the following draw without setting
    // the context up again.
    context.random = [&] { return next; };
    b.Float(e, 76, 1.0f);
    EXPECT_EQ(Fired(b, context).size(), 1u);
    b.Float(e, 76, 0.0f);
    EXPECT_TRUE(Fired(b, context).empty());
    next = 0;
    EXPECT_EQ(Fired(b, context).size(), 1u);
}

// The count is not trusted beyond the bytes: asking for 40 records when one is present runs one.
TEST(AnimEvents, SlicesPastTheRecordsRunNothingMore)
{
    EventBuilder b;
    b.Add();
    b.Float(0, 72, 1.0f);
    EventListContext context;
    int32_t ran = RunEventList(b.bytes, 40, context, [](const AnimEventView&) {});
    EXPECT_EQ(ran, 1);
    // Fifty bytes are less than one record, so even a count of 1 runs nothing instead of reading a
    // partial record.
    ran = RunEventList(std::span<const uint8_t>(b.bytes).subspan(0, 50), 1, context, [](const AnimEventView&) {});
    EXPECT_EQ(ran, 0);
}

TEST(AnimEvents, Parameters)
{
    // Knows the single key 42. For others it returns false and leaves the value alone, so the
    // caller has to supply its own fallback.
    auto channel = [](uint32_t key, float& value) {
        if (key != 42)
            return false;
        value = 0.75f;
        return true;
    };
    // Type 0 ignores the raw word 123 and gives the default, 2.
    EXPECT_FLOAT_EQ(GetEventParameter(0, 0, 123, 2.0f, channel), 2.0f);
    // Type 1 reads the word as a signed integer: 0xFFFFFFFD becomes -3, not a number above four
    // billion.
    EXPECT_FLOAT_EQ(GetEventParameter(1u << 8, 0, uint32_t(-3), 2.0f, channel), -3.0f);
    EXPECT_FLOAT_EQ(GetEventParameter(2u << 8, 0, std::bit_cast<uint32_t>(1.5f), 2.0f, channel), 1.5f);
    EXPECT_FLOAT_EQ(GetEventParameter(3u << 8, 0, 42, 2.0f, channel), 0.75f);
    // A type 3 parameter whose channel lookup fails falls back to the default.
    EXPECT_FLOAT_EQ(GetEventParameter(3u << 8, 0, 41, 2.0f, channel), 2.0f);
    // Parameter 2 reads its own type bits.
    EXPECT_FLOAT_EQ(GetEventParameter(1u << 8, 1, 5, 2.0f, channel), 2.0f);
    // The second argument counts parameters from 0, so 1 is parameter 2, whose type sits from bit
    // 18 up instead of bit 8.
    EXPECT_FLOAT_EQ(GetEventParameter(1u << 18, 1, 5, 2.0f, channel), 5.0f);
}

// A source with one instance on which key 7 finds joints 4, 9 and 11 and other keys find none.
// Each test gets a new fixture, so the link fields and the state byte start from their defaults.
class EventTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSource.instance = &mOwn;
        mSource.findJoints = [](const void*, const uint32_t key[2], int32_t* out) {
            if (key[0] != 7)
                return 0;
            out[0] = 4;
            out[1] = 9;
            out[2] = 11;
            return 3;
        };
        // Only state byte 1 follows mEpic. The fixture is captured by pointer, so changing mEpic
        // in a test takes effect at the next resolve.
        mSource.stateByte = [this](const void*, int32_t which) { return which == 1 && mEpic; };
    }
    // Used for their addresses alone: they are two distinct instances to compare pointers with.
    char mOwn = 0, mOther = 0;
    bool mEpic = false;
    EventTargetSource mSource;
    const uint32_t mKey[2] = {7, 0};
};

// The low four bits of the word are the target type and the filter mode starts at bit 4. One
// target object is reused throughout, so each resolve must also replace what the previous one left
// in it.
TEST_F(EventTargetTest, TypesResolveToInstancesAndJoints)
{
    EventTarget t;
    ResolveEventTarget(mSource, mKey, 1, 0, 0, t);
    EXPECT_EQ(t.instance, &mOwn);
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.joints[0], -1);
    // The two arguments are 6 and -1. Type 2 takes the first as its joint; type 3 takes the
    // second, where -1 means no entry at all.
    ResolveEventTarget(mSource, mKey, 2, 6, -1, t);
    EXPECT_EQ(t.joints[0], 6);
    ResolveEventTarget(mSource, mKey, 3, 6, -1, t);
    EXPECT_EQ(t.count, 0);
    // Type 4, filter mode 2: the second and the third of three matches.
    const uint32_t word = 4 | (2u << 4);
    // Resolving does not apply the filter: all three joints come back, and the caller tests each
    // one with EntryPasses. Mode 2 then drops index 0, joint 4.
    ResolveEventTarget(mSource, mKey, word, 0, 0, t);
    ASSERT_EQ(t.count, 3);
    EXPECT_TRUE(t.multi);
    std::vector<int32_t> passed;
    for (int32_t i = 0; i < t.count; ++i)
        if (EntryPasses(word, i, t.joints[i], -1, -1))
            passed.push_back(t.joints[i]);
    EXPECT_EQ(passed, std::vector<int32_t>({9, 11}));
    ResolveEventTarget(mSource, mKey, 0, 0, 0, t);
    EXPECT_EQ(t.count, 0);
    ResolveEventTarget(mSource, mKey, 9, 0, 0, t);
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.instance, nullptr);
    ResolveEventTarget(mSource, mKey, 12, 0, 0, t);
    EXPECT_EQ(t.count, 0);
}

TEST_F(EventTargetTest, LinkedTargets)
{
    EventTarget t;
    // With the default link mode, type 7 still yields one entry, with a null instance. Bit 14
    // turns that into no entry.
    ResolveEventTarget(mSource, mKey, 7, 0, 0, t);
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.instance, nullptr);
    ResolveEventTarget(mSource, mKey, 7 | (1u << 14), 0, 0, t);
    EXPECT_EQ(t.count, 0);
    // Type 8 uses bit 14 the other way round: it has an entry here, and none further down once the
    // link is set.
    ResolveEventTarget(mSource, mKey, 8 | (1u << 14), 0, 0, t);
    EXPECT_EQ(t.count, 1);
    mSource.linkMode = 2;
    mSource.linkedInstance = &mOther;
    ResolveEventTarget(mSource, mKey, 7, 0, 0, t);
    EXPECT_EQ(t.instance, &mOther);
    // Type 6 searches with the event's own key, 7, and so finds the three joints that type 5
    // misses with the source's link key.
    ResolveEventTarget(mSource, mKey, 6, 0, 0, t);
    EXPECT_EQ(t.count, 3);
    ResolveEventTarget(mSource, mKey, 5, 0, 0, t); // the link key finds none
    EXPECT_EQ(t.count, 0);
    ResolveEventTarget(mSource, mKey, 8 | (1u << 14), 0, 0, t);
    EXPECT_EQ(t.count, 0);
    // A link mode of 2 with no instance gives no entry, unlike the default mode above, which gave
    // one entry with a null instance.
    mSource.linkedInstance = nullptr;
    ResolveEventTarget(mSource, mKey, 7, 0, 0, t);
    EXPECT_EQ(t.count, 0);
}

TEST_F(EventTargetTest, InstanceStateTestsAndFilters)
{
    EventTarget t;
    // Bits 24 and 25 ask for a state: 1 wants the byte set, 2 wants it clear. A failed test leaves
    // the target without entries.
    ResolveEventTarget(mSource, mKey, 1 | (1u << 24), 0, 0, t); // wants the epic byte set
    EXPECT_EQ(t.count, 0);
    mEpic = true;
    ResolveEventTarget(mSource, mKey, 1 | (1u << 24), 0, 0, t);
    EXPECT_EQ(t.count, 1);
    ResolveEventTarget(mSource, mKey, 1 | (2u << 24), 0, 0, t); // wants it clear
    EXPECT_EQ(t.count, 0);
    ResolveEventTarget(mSource, mKey, 1 | (3u << 24), 0, 0, t); // no test
    EXPECT_EQ(t.count, 1);
    struct Case
    {
        uint32_t mode;
        int32_t i, entry, selector, place;
        bool passes;
    };
    // Mode 0 passes all, 1 just index 0. Mode 3 wants the entry to equal the selector, with -1
    // accepting any, so entry 5 fails against selector 4; mode 4 passes that same pair. Mode 5
    // passes an entry equal to the place, and mode 6 rejects it.
    const Case cases[] = {{0, 3, 1, 0, 0, true},   {1, 0, 1, 0, 0, true},  {1, 1, 1, 0, 0, false},
                          {3, 2, 5, -1, 0, true},  {3, 2, 5, 4, 0, false}, {4, 2, 5, 4, 0, true},
                          {4, 2, 5, -1, 0, true},  {5, 0, 5, 0, 5, true},  {6, 0, 5, 0, 5, false},
                          {7, 0, 5, -1, 5, false}, {2, 0, 5, 0, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(EntryPasses(c.mode << 4, c.i, c.entry, c.selector, c.place), c.passes) << c.mode;
}

} // namespace

namespace {

// Turns each action into one line of text, so comparing the log checks which action ran, its
// arguments and that nothing else ran with it.
class RecordingActions : public IEventActions
{
public:
    bool PlaySound(const AnimEventView&, uint32_t name, const PlacedEvent&, bool forced) override
    {
        log.push_back("sound " + std::to_string(name) + (forced ? " forced" : ""));
        return true;
    }
    bool CreateEffect(const AnimEventView& e, const PlacedEvent&) override
    {
        log.push_back("effect " + std::to_string(e.Id()));
        return true;
    }
    bool AppendOutput(uint32_t id, int32_t joint, uint32_t p) override
    {
        log.push_back("output " + std::to_string(id) + " " + std::to_string(joint) + " " + std::to_string(p));
        return true;
    }
    void PushImpulse(const void*, int32_t joint, const float f[3], float last) override
    {
        char b[96];
        std::snprintf(b, sizeof(b), "push %d %.1f %.1f %.1f %.1f", joint, f[0], f[1], f[2], last);
        log.push_back(b);
    }
    void StopEventInstances(uint32_t tag, bool all) override
    {
        log.push_back("stop " + std::to_string(tag) + (all ? " all" : ""));
    }
    void SetEventInstanceValue(uint32_t tag, bool, uint32_t value) override
    {
        log.push_back("value " + std::to_string(tag) + " " + std::to_string(value));
    }
    void SetAudioProperty(uint32_t id, float value) override
    {
        // The fraction is dropped, so expected values have to be whole numbers.
        log.push_back("audio " + std::to_string(id) + " " + std::to_string(int(value)));
    }
    void FootStep(const void*, int32_t joint, float value) override
    {
        log.push_back("step " + std::to_string(joint) + " " + std::to_string(int(value)));
    }
    void SelectGait(uint32_t name, int32_t slot, float weight) override
    {
        char b[64];
        std::snprintf(b, sizeof(b), "gait %u %d %.2f", name, slot, weight);
        log.push_back(b);
    }
    void PostMessage(const uint32_t w[6]) override
    {
        // Words 1, 4 and 5 are left out of the text, so no test here depends on them.
        log.push_back("message " + std::to_string(w[0]) + " " + std::to_string(w[2]) + " " + std::to_string(w[3]));
    }
    void Callback(uint32_t id, float p1, float p2) override
    {
        char b[64];
        std::snprintf(b, sizeof(b), "callback %u %.2f %.2f", id, p1, p2);
        log.push_back(b);
    }
    // A distinctive value that shows up as word 2 of a posted message, proving that it came from
    // here.
    uint32_t OwnerWord() override { return 55; }
    std::vector<std::string> log;
};

TEST(AnimEvents, KindsDispatchTheirActions)
{
    struct Case
    {
        uint32_t flags;
        uint32_t name;
        uint32_t p1;
        uint32_t p2;
        const char* expected; // empty: nothing happens
    };
    const uint32_t quarter = std::bit_cast<uint32_t>(0.25f);
    // Type bits decide how p1 and p2 are read: the first push has none and gets its default of
    // 200, the second reads the integer 10. Output and value take the raw word without type bits,
    // and so does the callback's second 0.25, as a float. A gait slot must fit an integer, so 3e9,
    // above 2147483647, is refused just like a NaN.
    const Case cases[] = {
        {0, 5, 0, 0, "sound 5"},
        {1u << 10, 5, 0, 0, "sound 5 forced"},
        {0, 0, 0, 0, ""}, // a sound without a name
        {1, 0, 0, 0, "effect 9"},
        {2, 0, 17, 0, "output 9 4 17"},
        {3, 0, 0, 0, "push 6 0.0 0.0 200.0 1.5"},
        {3 | (1u << 8), 0, 10, 0, "push 6 0.0 0.0 10.0 1.5"},
        {4 | (1u << 22), 0, 0, 0, "stop 33 all"},
        {5, 0, 8, 0, "value 33 8"},
        {6 | (1u << 8), 0, 3, 0, "audio 9 3"},
        {7 | (1u << 8), 0, 2, 0, "step 4 2"},
        {0x20000 | (1u << 8) | (2u << 18), 12, 2, quarter, "gait 12 2 0.25"}, // kind 8
        {0x20000, 0, 0, 0, ""},                                               // a gait without a name
        {0x20000 | (2u << 8), 12, 0x7FC00000u, 0, ""},                        // a gait slot not a number
        {0x20000 | (2u << 8), 12, std::bit_cast<uint32_t>(3e9f), 0, ""},      // past the integers
        {0x20001, 0, 0, 0, "message 9 55 4"},                                 // kind 9
        {0x20003 | (2u << 8), 0, quarter, quarter, "callback 9 0.25 0.25"},     // kind 11
        {0x20002, 0, 0, 0, ""},                                               // kind 10
        {0x20004, 0, 0, 0, ""},                                               // kind 12
        {0x20007, 0, 0, 0, ""},                                               // kind 15
    };
    for (const Case& c : cases)
    {
        EventBuilder b;
        b.Add();
        b.Word(0, 0, c.flags);
        // 33 is the tag that stop and value events look up running instances by; the id at offset
        // 60 is kept different so the two can't be confused.
        b.Word(0, 56, 33);
        b.Word(0, 60, 9);
        b.Word(0, 64, c.name);
        b.Word(0, 68, c.p1);
        b.Word(0, 76, c.p2);
        PlacedEvent at;
        char creature = 0, scope = 0;
        at.instance = &creature;
        // The place joint is 4 and the scope joint 6, so the log shows which one an action used:
        // output and step report 4, an impulse reports 6.
        at.joint = 4;
        at.hasScope = true;
        at.scopeInstance = &scope;
        at.scopeJoint = 6;
        // The push direction is scaled to unit length: (0, 0, 3) with strength 200 gives 200.0,
        // not 600.0.
        at.secondPoint[2] = 3;
        RecordingActions actions;
        ExecuteEvent(AnimEventView(b.bytes), at, actions);
        if (*c.expected)
            EXPECT_EQ(actions.log, std::vector<std::string>({c.expected})) << std::hex << c.flags;
        else
            EXPECT_TRUE(actions.log.empty()) << std::hex << c.flags;
    }
}

// Both events have an instance to act on, so what stops them is the missing direction in the first
// and the joint of -1 in the second.
TEST(AnimEvents, ImpulsesNeedADirectionAndFootStepsAJoint)
{
    EventBuilder b;
    b.Add();
    b.Word(0, 0, 3);
    PlacedEvent at;
    char scope = 0;
    at.hasScope = true;
    at.scopeInstance = &scope;
    RecordingActions actions;
    ExecuteEvent(AnimEventView(b.bytes), at, actions); // zero second point
    EXPECT_TRUE(actions.log.empty());
    b.Word(0, 0, 7);
    at.instance = &scope;
    at.joint = -1;
    ExecuteEvent(AnimEventView(b.bytes), at, actions);
    EXPECT_TRUE(actions.log.empty());
}

} // namespace

namespace {

class RecordingHost : public IEventHost
{
public:
    RecordingHost()
    {
        // Twelve joints cover the highest number the tests look up, 11. Joint i stands at x = i.
        joints.resize(12);
        for (size_t i = 0; i < joints.size(); ++i)
            joints[i].position[0] = float(i);
        creature.joints = joints;
    }
    // Any non-null instance gets the same creature, so tests can pass the address of a plain char.
    const PlacementInstance* Placement(const void* instance) override { return instance ? &creature : nullptr; }
    int32_t JointSelector() override { return selector; }
    bool PlaySound(const AnimEventView&, uint32_t, const PlacedEvent&, bool) override { return true; }
    bool CreateEffect(const AnimEventView&, const PlacedEvent& at) override
    {
        // -100 marks an effect made without a scope and can't be mistaken for a joint or for the
        // -1 that means none.
        effects.push_back(at.hasScope ? at.scopeJoint : -100);
        return true;
    }
    bool AppendOutput(uint32_t, int32_t, uint32_t) override { return true; }
    void PushImpulse(const void*, int32_t joint, const float*, float) override { pushes.push_back(joint); }
    void StopEventInstances(uint32_t, bool) override {}
    void SetEventInstanceValue(uint32_t, bool, uint32_t) override {}
    void SetAudioProperty(uint32_t, float) override {}
    void FootStep(const void*, int32_t joint, float) override { steps.push_back(joint); }
    void SelectGait(uint32_t, int32_t, float) override {}
    void PostMessage(const uint32_t*) override {}
    void Callback(uint32_t, float, float) override {}

    std::vector<PlacementJoint> joints;
    PlacementInstance creature;
    int32_t selector = -1;
    std::vector<int32_t> steps, effects, pushes;
};

struct RunEventTest : public ::testing::Test
{
    void SetUp() override
    {
        source.instance = &own;
        source.findJoints = [](const void*, const uint32_t key[2], int32_t* out) {
            if (key[0] != 7)
                return 0;
            out[0] = 4;
            out[1] = 9;
            out[2] = 11;
            return 3;
        };
    }
    // An event of a kind whose place, turn and size targets are the same word and key.
    void Event(uint32_t flags, uint32_t word, uint32_t key)
    {
        // Starts from an empty builder so that scope words or parameters written for an earlier
        // event don't carry over.
        b = EventBuilder();
        b.Add();
        b.Word(0, 0, flags);
        for (int32_t which = 0; which < 3; ++which)
        {
            // The three targets lie at offsets 4, 16 and 28, with their keys at 8, 20 and 32.
            b.Word(0, size_t(4 + 12 * which), word);
            b.Word(0, size_t(8 + 12 * which), key);
        }
    }
    char own = 0;
    EventTargetSource source;
    EventBuilder b;
    RecordingHost host;
};

TEST_F(RunEventTest, MultiTargetsActOnTheEntriesTheirFilterPasses)
{
    Event(7, 4 | (2u << 4), 7);
    // The return value counts the executions: three joints are found, mode 2 drops the first, and
    // two remain.
    EXPECT_EQ(RunEvent(AnimEventView(b.bytes), source, nullptr, 0, 0, 0, host), 2);
    EXPECT_EQ(host.steps, std::vector<int32_t>({9, 11}));
    // The host keeps adding to its lists, so they are emptied between runs.
    host.steps.clear();
    // Filter mode 3 with the selector at -1 accepts all; at 9 only that joint.
    Event(7, 4 | (3u << 4), 7);
    RunEvent(AnimEventView(b.bytes), source, nullptr, 0, 0, 0, host);
    EXPECT_EQ(host.steps, std::vector<int32_t>({4, 9, 11}));
    host.steps.clear();
    host.selector = 9;
    RunEvent(AnimEventView(b.bytes), source, nullptr, 0, 0, 0, host);
    EXPECT_EQ(host.steps, std::vector<int32_t>({9}));
}

TEST_F(RunEventTest, SingleTargetsUseTheBindingIndexForTheirFilter)
{
    Event(7, 2 | (1u << 4), 0); // the joint of argument A, only for binding 0
    EXPECT_EQ(RunEvent(AnimEventView(b.bytes), source, nullptr, 5, 0, 0, host), 1);
    // A single target has no entry index to filter on, so the binding index takes its place: mode
    // 1 passes binding 0 and rejects binding 1, leaving one step in the list after both calls.
    EXPECT_EQ(RunEvent(AnimEventView(b.bytes), source, nullptr, 5, 0, 1, host), 0);
    EXPECT_EQ(host.steps, std::vector<int32_t>({5}));
}

TEST_F(RunEventTest, EffectsAndImpulsesRunOncePerScopeEntry)
{
    Event(1, 2, 0);
    // The scope has its own word at offset 40 and key at 44, apart from the three targets. The
    // effect has a single place, joint 1, but runs once for each scope joint.
    b.Word(0, 40, 4); // scope: the three joints of key 7
    b.Word(0, 44, 7);
    EXPECT_EQ(RunEvent(AnimEventView(b.bytes), source, nullptr, 1, 0, 0, host), 3);
    EXPECT_EQ(host.effects, std::vector<int32_t>({4, 9, 11}));
    // Without scope entries the effect is made once, without a scope.
    b.Word(0, 40, 0);
    host.effects.clear();
    RunEvent(AnimEventView(b.bytes), source, nullptr, 1, 0, 0, host);
    EXPECT_EQ(host.effects, std::vector<int32_t>({-100}));
    // Unplaceable targets (type 10 with an instance) execute nothing.
    Event(7, 10, 0);
    EXPECT_EQ(RunEvent(AnimEventView(b.bytes), source, nullptr, 1, 0, 0, host), 0);
}

} // namespace
