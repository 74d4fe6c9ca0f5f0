/*
 * Bundles are loaded into an asset manager and instances of their patches are created, reloaded
 * and destroyed through an instance manager. The first fixture checks ids, the link between an
 * instance and its canvas, and what a reload does to running instances. The second builds on it
 * with one instance whose two outlets end in print objects, and tests its event registry: a post
 * is queued, and the next Update delivers it to the receivers under that id. Both read the results
 * from the recorded print lines.
 */
#include "PatchTestSupport.h"

#include "audio/patches/AssetManager.h"
#include "audio/patches/CallbackPool.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/InputManager.h"
#include "audio/patches/Instance.h"
#include "audio/patches/InstanceManager.h"
#include "audio/patches/PdObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoPd {
namespace {

using PdTest::Sym;

// "voice" prints its creation argument (v1) or "v2" at loadbang, so each (re)opening shows in the log.
const char* kVoiceV1 = "#N canvas 0 0 100 100 10;\n#X obj 0 0 loadbang;\n#X obj 0 1 f \\$1;\n"
                       "#X obj 0 2 print load;\n#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n";
const char* kVoiceV2 = "#N canvas 0 0 100 100 10;\n#X obj 0 0 loadbang;\n#X msg 0 1 v2;\n"
                       "#X obj 0 2 print load;\n#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n";
// Two event ends: objects 0 and 2 pass what they get to "print a" and "print b".
const char* kTwoEnds = "#N canvas 0 0 100 100 10;\n#X obj 0 0 t a;\n#X obj 0 1 print a;\n"
                       "#X obj 0 2 t a;\n#X obj 0 3 print b;\n#X connect 0 0 1 0;\n#X connect 2 0 3 0;\n";

class InstanceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(patch.ready);
        PdTest::InstallRecordingPrint(&lines);
        ASSERT_TRUE(assets.InitAssetManager(true));
        ASSERT_TRUE(manager.InitInstanceManager(2, &patch.engine.allocator, &patch.engine.allocator, &assets));
        InstanceManager::Install(&manager);
    }
    void TearDown() override
    {
        // The instances go first, while the bundles they were opened from are still loaded. The
        // block count then shows that none was left behind.
        manager.Release();
        assets.UnloadAllBundles();
        EXPECT_EQ(patch.engine.allocator.Blocks("ZoPd/Instance"), 0u);
    }
    bool Load(std::vector<unsigned char>& bytes)
    {
        t_symbol name{};
        // Loading alone does not touch running instances; the reload below reopens those of the
        // patch whose name LoadBundle has filled in.
        if (!assets.LoadBundle(bytes.data(), bytes.size(), &name))
            return false;
        manager.ReloadInstancesOfPatch(name);
        return true;
    }
    std::vector<int32_t> IdsOf(const char* patch)
    {
        int32_t ids[16];
        const uint32_t n = manager.GetInstancesOfPatch(Sym(patch), ids, 16);
        // The returned count may be larger than the array, so it is cut to 16 before the ids are
        // copied.
        return std::vector<int32_t>(ids, ids + (n < 16 ? n : 16));
    }
    int32_t Create(const char* patch)
    {
        // Neither a real id nor the -1 that a failed creation gives, so an output left unwritten
        // can be recognised.
        int32_t id = -2;
        EXPECT_TRUE(manager.CreateInstance(Sym(patch), &id));
        return id;
    }

    // Members are destroyed in reverse order: the manager and the assets go before the engine
    // whose allocator and clock they were used with.
    PdTest::cPatchEngine patch;
    std::vector<std::string> lines;
    AssetManager assets;
    InstanceManager manager;
};

TEST_F(InstanceManagerTest, InstancesGetConsecutiveIdsAndOutliveEachOther)
{
    auto bundle = PdTest::Form2Bundle({{"voice", kVoiceV1}});
    ASSERT_TRUE(Load(bundle));
    const int32_t a = Create("voice");
    const int32_t b = Create("voice");
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(IdsOf("voice"), (std::vector<int32_t>{0, 1}));
    Instance* second = manager.FindInstance(b);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(IsInstanceBusy(second));
    ASSERT_NE(second->canvas, nullptr);
    // The link runs both ways, and destroying one instance must not disturb that of its neighbour.
    EXPECT_EQ(second->canvas->instance, second);

    EXPECT_TRUE(manager.DestroyInstance(a));
    EXPECT_FALSE(manager.DestroyInstance(a));
    EXPECT_EQ(manager.FindInstance(a), nullptr);
    EXPECT_EQ(manager.FindInstance(b), second);
    EXPECT_EQ(IdsOf("voice"), (std::vector<int32_t>{1}));
    EXPECT_EQ(FirstToplevelCanvas(), second->canvas); // the first one's canvas went with it

    // Starts at 5 so that the -1 is seen to be written. The failed creation also uses up no id:
    // the next one is still 2.
    int32_t id = 5;
    EXPECT_FALSE(manager.CreateInstance(Sym("missing"), &id));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(manager.GetNextId(), 2);
}

TEST_F(InstanceManagerTest, ReloadKeepsIdsAndALostPatchTakesItsInstances)
{
    auto v1 = PdTest::Form2Bundle({{"voice", kVoiceV1}});
    ASSERT_TRUE(Load(v1));
    for (int i = 0; i < 10; ++i)
        Create("voice");
    // Leaves 4, 7 and 9, with gaps between them, so a reload that numbered the instances anew
    // would be noticed.
    for (int32_t id : {0, 1, 2, 3, 5, 6, 8})
        ASSERT_TRUE(manager.DestroyInstance(id));
    ASSERT_EQ(IdsOf("voice"), (std::vector<int32_t>{4, 7, 9}));
    // Lets the loadbangs of the first version run and drops their output, so the lines compared
    // below come from the reload alone.
    patch.Update(0.0);
    lines.clear();

    auto v2 = PdTest::Form2Bundle({{"voice", kVoiceV2}});
    ASSERT_TRUE(Load(v2));
    EXPECT_EQ(IdsOf("voice"), (std::vector<int32_t>{4, 7, 9}));
    // Reopening uses the old ids and takes no new ones: ten were given out, so the next is still
    // 10.
    EXPECT_EQ(manager.GetNextId(), 10);
    // With the three instances moved to the new text, nothing needs the old bytes any more and
    // their owner could free them.
    EXPECT_TRUE(assets.IsBufferReleased(v1.data()));
    patch.Update(0.02);
    EXPECT_EQ(lines, (std::vector<std::string>(3, "load: v2")));

    auto other = PdTest::Form2Bundle({{"voice", "not a patch;"}});
    // The bundle itself loads, but its text cannot be opened as a patch. The instances are removed
    // rather than kept on the old version, and the ids do not start again.
    ASSERT_TRUE(Load(other));
    EXPECT_TRUE(IdsOf("voice").empty());
    EXPECT_EQ(manager.GetInstanceCount(), 0u);
    EXPECT_EQ(manager.GetNextId(), 10);
    EXPECT_EQ(FirstToplevelCanvas(), nullptr);
}

TEST_F(InstanceManagerTest, InstancesAreListedUnderThePatchNameTheyWereOpenedBy)
{
    // The text names its canvas "other" (the subpatch form of the header).
    auto bundle = PdTest::Form2Bundle({{"voice", "#N canvas 0 0 100 100 other 0;\n"}});
    ASSERT_TRUE(Load(bundle));
    const int32_t id = Create("voice");
    EXPECT_EQ(IdsOf("voice"), std::vector<int32_t>{id});
    EXPECT_TRUE(IdsOf("other").empty());
    // Uses the name the patch was opened by, like the listing above; the name in the canvas header
    // plays no part.
    manager.DestroyInstancesOfPatch(Sym("voice"));
    EXPECT_EQ(manager.GetInstanceCount(), 0u);
}

TEST_F(InstanceManagerTest, AbstractionsBelongToTheInstanceOfTheirPatch)
{
    auto bundle = PdTest::Form2Bundle({{"main", "#N canvas 0 0 100 100 10;\n#X obj 0 0 voice 7;\n"},
                                       {"voice", kVoiceV1}});
    ASSERT_TRUE(Load(bundle));
    const int32_t id = Create("main");
    Instance* instance = manager.FindInstance(id);
    ASSERT_NE(instance, nullptr);
    // The abstraction is the patch's only object, so it heads the list, and being a canvas itself
    // it converts.
    t_canvas* inner = AsCanvas(instance->canvas->objects);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->instance, instance);
    // The abstraction shares its parent's instance and does not count as one of its own. Its
    // argument 7 fills the $1 in "voice", hence "load: 7".
    EXPECT_EQ(manager.GetInstanceCount(), 1u);
    patch.Update(0.0);
    EXPECT_EQ(lines, (std::vector<std::string>{"load: 7"}));
}

// ---- the event registry ----------------------------------------------------------------------

class EventRegistryTest : public InstanceManagerTest
{
protected:
    void SetUp() override
    {
        InstanceManagerTest::SetUp();
        auto bundle = PdTest::Form2Bundle({{"ends", kTwoEnds}});
        // Kept in a member because the loaded bundle refers to these bytes after SetUp has
        // returned.
        bytes = bundle;
        ASSERT_TRUE(Load(bytes));
        instance = manager.FindInstance(Create("ends"));
        ASSERT_NE(instance, nullptr);
        t_object* first = instance->canvas->objects;
        // Objects are linked in the order of the text: the first t, its print, then the second t.
        t_object* third = first->next->next;
        // Called just for the outlet it stores; the returned connection is not needed.
        StartTraverseOutlet(first, 0, &outletA);
        StartTraverseOutlet(third, 0, &outletB);
        ASSERT_TRUE(outletA && outletB);
        // Part of the instance, so this pointer is of no use once the instance is destroyed.
        registry = &instance->events;
    }
    EventReceiver Receiver(uint32_t id, int32_t kind, t_outlet* outlet) { return {id, "e", kind, nullptr, outlet}; }

    std::vector<unsigned char> bytes;
    Instance* instance = nullptr;
    t_outlet* outletA = nullptr;
    t_outlet* outletB = nullptr;
    InputManager* registry = nullptr;
};

TEST_F(EventRegistryTest, PostsAreDeliveredAtTheNextUpdateHeadFirstInPostingOrder)
{
    // The registry is given the addresses of these locals, so the test takes them out again before
    // they go out of scope.
    EventReceiver a = Receiver(77, kEventFloat, outletA), b = Receiver(77, kEventFloat, outletB);
    ASSERT_TRUE(registry->RegisterEventReceiver(&a));
    ASSERT_TRUE(registry->RegisterEventReceiver(&b));
    EXPECT_TRUE(registry->PostFloat(77, 1.0f));
    EXPECT_TRUE(registry->PostFloat(77, 2.0f));
    EXPECT_FALSE(registry->PostFloat(78, 1.0f)); // nobody waits for 78
    EXPECT_FALSE(registry->PostBang(77));        // float receivers take no bang
    EXPECT_TRUE(lines.empty());
    patch.Update(0.0);
    // b registered last and stands at the head, so it is served first. The first post reaches both
    // receivers before the second begins: b 1, a 1, b 2, a 2.
    EXPECT_EQ(lines, (std::vector<std::string>{"b: 1", "a: 1", "b: 2", "a: 2"}));
    lines.clear();
    patch.Update(0.02);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(registry->UnregisterEventReceiver(&a));
    EXPECT_TRUE(registry->UnregisterEventReceiver(&b));
    // The list for an id goes away with its last receiver.
    EXPECT_EQ(registry->GetListCount(), 0u);
}

TEST_F(EventRegistryTest, LongChainsReachEveryReceiver)
{
    // Filled completely before the first registration, since growing the vector later would move
    // receivers whose addresses the registry holds.
    std::vector<EventReceiver> many(20, Receiver(4, kEventBang, outletA));
    for (EventReceiver& r : many)
        ASSERT_TRUE(registry->RegisterEventReceiver(&r));
    ASSERT_TRUE(registry->PostBang(4));
    patch.Update(0.0);
    EXPECT_EQ(lines, std::vector<std::string>(20, "a: bang"));
    for (EventReceiver& r : many)
        EXPECT_TRUE(registry->UnregisterEventReceiver(&r));
}

TEST_F(EventRegistryTest, LastReceiverGoneBeforeTheUpdateGetsNothing)
{
    EventReceiver a = Receiver(5, kEventSymbol, outletA);
    ASSERT_TRUE(registry->RegisterEventReceiver(&a));
    ASSERT_TRUE(registry->PostSymbol(5, "step"));
    // The post has been accepted but not delivered. Taking away the last receiver must cancel it,
    // or the update would reach for a receiver that is gone.
    ASSERT_TRUE(registry->UnregisterEventReceiver(&a));
    EXPECT_FALSE(registry->UnregisterEventReceiver(&a));
    patch.Update(0.0);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(patch.callbacks->GetCount(), 0u);
}

TEST_F(EventRegistryTest, KindsDoNotMixUnderOneEventId)
{
    EventReceiver f = Receiver(9, kEventFloat, outletA), s = Receiver(9, kEventSymbol, outletB);
    EventReceiver bang = Receiver(10, kEventBang, outletB);
    ASSERT_TRUE(registry->RegisterEventReceiver(&f));
    // The first receiver fixes the kind for its id. As s is refused, it is not unregistered at the
    // end.
    EXPECT_FALSE(registry->RegisterEventReceiver(&s));
    EXPECT_FALSE(registry->PostSymbol(9, "x"));
    ASSERT_TRUE(registry->RegisterEventReceiver(&bang));
    EXPECT_TRUE(registry->PostBang(10));
    patch.Update(0.0);
    EXPECT_EQ(lines, (std::vector<std::string>{"b: bang"}));
    registry->UnregisterEventReceiver(&f);
    registry->UnregisterEventReceiver(&bang);
}

struct RecordingListener : IEventRegisterListener
{
    std::vector<std::string> calls;
    void ReceiverListCreated(int32_t kind, uint32_t id, const char* name) override
    {
        calls.push_back("created " + std::to_string(kind) + " " + std::to_string(id) + " " + name);
    }
    void ReceiverListRemoved(int32_t kind, uint32_t id, const char* name) override
    {
        calls.push_back("removed " + std::to_string(kind) + " " + std::to_string(id) + " " + name);
    }
};

TEST_F(EventRegistryTest, RegisterListenerHearsOfFirstAndLastReceiversOnly)
{
    // Declared in the test and known to the registry by address, so it is detached again on the
    // last line.
    RecordingListener listener;
    registry->SetRegisterListener(&listener);
    EventReceiver a{3, "first", kEventBang, nullptr, outletA}, b{3, "second", kEventBang, nullptr, outletB};
    registry->RegisterEventReceiver(&a);
    registry->RegisterEventReceiver(&b);
    registry->UnregisterEventReceiver(&a);
    registry->UnregisterEventReceiver(&b);
    // Two registrations and two removals give two calls. The creation carries the name of the
    // first receiver, the removal that of the last one left, which is "second" because a leaves
    // before b.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"created 2 3 first", "removed 2 3 second"}));
    registry->SetRegisterListener(nullptr);
}

TEST_F(EventRegistryTest, DestroyingTheInstanceDropsItsQueuedDeliveries)
{
    EventReceiver a = Receiver(1, kEventFloat, outletA);
    ASSERT_TRUE(registry->RegisterEventReceiver(&a));
    ASSERT_TRUE(registry->PostFloat(1, 3.0f));
    ASSERT_TRUE(PauseInstance(instance, 1));
    ASSERT_TRUE(manager.DestroyInstance(instance->id));
    // Checked before Update, so the zero shows that destroying the instance removed the queued
    // delivery and not that it was carried out. The receiver is not unregistered, since its
    // registry is gone too.
    EXPECT_EQ(patch.callbacks->GetCount(), 0u);
    patch.Update(0.0);
    EXPECT_TRUE(lines.empty());
}

} // namespace
} // namespace ZoPd
