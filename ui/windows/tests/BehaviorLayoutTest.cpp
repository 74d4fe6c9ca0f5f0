// Behaviour objects read from a layout: an event with a predicate and an animating action,
// wired through their object properties by the layout reader.

#include "ui/windows/behaviours/BehaviorActions.h"
#include "ui/windows/behaviours/BehaviorEvents.h"
#include "ui/windows/behaviours/BehaviorPredicates.h"
#include "ui/windows/behaviours/BehaviorTimeFunctions.h"
#include "ui/windows/core/GameWindowClasses.h"
#include "ui/windows/root/GameWindowClassTable.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/XmlLayoutReader.h"
#include "ui/controls/framework/testing/LayoutFakes.h"

#include "testing/paths/TestPaths.h"
#include "ui/controls/framework/WindowManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace OV::UI;

namespace {

// A visibility event in mode 0 with a negated "has child 7" predicate in slot 1 and a fade
// (ramp of 2 s from 0.5 s to 1.5 s, shade colour towards grey) in action slot 1.
constexpr char kLayout[] = R"(<graph>
  <object clsid="0x025611ED" id="1">
    <prop propid="0x03339952" type="uint32" value="0"/>
    <prop propid="0x0255EAF8" type="uint32" value="0x025A5F84"/>
    <prop propid="0x0255EAF9" type="bool" value="true"/>
    <prop propid="0x03335C13" type="object">
      <object clsid="0x033C9C5B" id="2">
        <prop propid="0x02521AFB" type="bool" value="true"/>
        <prop propid="0x033CDC1B" type="uint32" value="11"/>
        <prop propid="0x033CDCF4" type="uint32" value="7"/>
      </object>
    </prop>
    <prop propid="0x03335C42" type="object">
      <object clsid="0x0254CB67" id="3">
        <prop propid="0x0254CDFB" type="object">
          <object clsid="0x0253ACD2" id="4">
            <prop propid="0x0253ACED" type="float" value="2"/>
            <prop propid="0x0269A849" type="float" value="0.25"/>
            <prop propid="0x0269A84B" type="float" value="0.25"/>
          </object>
        </prop>
        <prop propid="0x0254CDFC" type="object">
          <object clsid="0x0254AA82" id="5">
            <prop propid="0x0254B152" type="uint32" value="0xFF7F7F7F"/>
          </object>
        </prop>
      </object>
    </prop>
  </object>
</graph>)";

// Builds behaviour objects from XML layouts through the game's class table and checks how they end
// up wired to each other. The tests that read a layout install a registry of their own, register
// the classes, read the text from a memory stream into a fake graph, clear that graph and put the
// previous registry back, in that order. Another test skips the reader and sets object properties
// on an event directly, to show what happens when an object does not fit the slot.
TEST(BehaviorLayout, AnEventItsPredicateAndItsActionComeWiredFromALayout)
{
    Zo::ClassFactoryRegistry registry;
    // The previous registry is remembered because the new one is a local variable and must not
    // stay installed after the test returns.
    Zo::ClassFactoryRegistry* before = Zo::SetClassFactoryRegistry(&registry);
    size_t count = 0;
    Zo::IClassFactory* const* table = Zo::AxlWin::GetGameWindowClassTable(count);
    bool done = false;
    // The layout names its objects by clsid, so the classes have to be registered before the read.
    // A result equal to count means that the whole table was taken.
    ASSERT_EQ(Zo::AxlWin::RegisterClassTable(table, count, done), count);

    // The stream is handed a pointer into this string. Being declared first, the string is
    // destroyed after the stream.
    const std::string xml = kLayout;
    Zo::IO::MemoryStream stream(const_cast<char*>(xml.data()), uint32_t(xml.size()), false);
    // The stream is on the stack, so it holds one reference for itself; paired AddRef and Release
    // calls during the read then cannot bring its count down to zero.
    stream.AddRef();
    Zo::AxlWin::Testing::cFakeGraph graph;
    ASSERT_EQ(Zo::AxlWin::ReadXmlLayout(&stream, u"behaviours", &graph, {}, nullptr, 0), 0u);
    // The layout holds five objects, but only the outermost is a root. The other four hang in
    // object properties and are reached through the event.
    ASSERT_EQ(graph.mObjects.size(), 1u);

    // The pointer is asked for by the id of the very class it is cast to, which is what makes the
    // static_cast valid.
    auto* event = static_cast<cOVUIBehaviorWinBoolStateEvent*>(
        graph.mObjects[0]->AsInterface(kCID_BehaviorWinBoolStateEvent));
    ASSERT_NE(event, nullptr);
    EXPECT_NE(graph.mObjects[0]->AsInterface(kIID_BehaviorWinEvent), nullptr);
    EXPECT_EQ(event->GetMode(), 0u);
    EXPECT_EQ(event->GetMessageId(), kBehaviorVisible);
    EXPECT_TRUE(event->WatchesVisibility());
    EXPECT_TRUE(event->GetBroadcast());
    // The layout gives the event a mode, a message id and a broadcast flag but no source control,
    // so this is the default.
    EXPECT_EQ(event->GetSourceControlId(), kBehaviorAnyControl);
    EXPECT_FALSE(event->IsActive());

    // The predicate was given for slot 1 and stays there; an empty slot 0 is not filled by moving
    // it down.
    EXPECT_EQ(event->GetPredicate(0), nullptr);
    // An empty slot gives null here, so a missing predicate fails the assertion below and is not
    // dereferenced.
    auto* predicate = static_cast<cOVUIBehaviorPredicateWinState*>(
        event->GetPredicate(1) ? event->GetPredicate(1)->AsInterface(kCID_BehaviorPredicateWinState) : nullptr);
    ASSERT_NE(predicate, nullptr);
    EXPECT_EQ(predicate->GetKind(), 11u);
    EXPECT_TRUE(predicate->IsNegated());
    EXPECT_EQ(predicate->GetOwner(), static_cast<IUIBehaviorOwner*>(event));
    // Without a window the predicate is false, negated true: mode 0 answers for a false value.
    EXPECT_FALSE(event->Evaluate(true, false));
    // The negated predicate passes in both calls, so the mode alone decides. Mode 0 turns the
    // value round: true gives false, while false gives true and leaves state value 1.
    EXPECT_TRUE(event->Evaluate(false, false));
    EXPECT_EQ(event->GetStateValue(), 1u);

    EXPECT_EQ(event->GetAction(0), nullptr);
    IUIBehaviorAction* action = event->GetAction(1);
    ASSERT_NE(action, nullptr);
    auto* fade = dynamic_cast<cOVUIBehaviorActionWinInterpolator*>(action);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetFlags(), kActionWantsTicks | kActionWantsDraws);
    cOVUIBehaviorTimeFunctionBase* ramp = fade->GetTimeFunction();
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->GetClassID(), kCID_TimeFunctionRamp);
    // Both fractions are 0.25 of a duration of 2 s, one counted from each end: the ramp starts at
    // 0.25 * 2 = 0.5 and ends at 2 - 0.25 * 2 = 1.5.
    EXPECT_FLOAT_EQ(ramp->GetStartTime(), 0.5f);
    EXPECT_FLOAT_EQ(ramp->GetEndTime(), 1.5f);
    ASSERT_NE(fade->GetInterpolator(), nullptr);
    EXPECT_EQ(fade->GetInterpolator()->GetClassID(), kCID_InterpolatorShadeColor);

    // The graph drops its objects while the registry that served the read is still installed; only
    // then does the old one return.
    graph.Clear();
    Zo::SetClassFactoryRegistry(before);
}

// The return value of SetObjectProperty tells whether the property takes an object, not whether
// this object suited it. The ramp in a predicate slot gives true and empties the slot, while the
// message id, a plain number, gives false.
TEST(BehaviorLayout, AnObjectWithoutTheWantedInterfaceLeavesTheSlotEmpty)
{
    cOVUIBehaviorWinEventBase* event = Zo::AxlWin::NewAllocated<cOVUIBehaviorWinEventBase>("test/Event", nullptr);
    event->AddRef();
    auto* ramp = new cOVUIBehaviorTimeFunctionRamp;
    // The test keeps its own reference on the ramp and on the predicate, so both can still be
    // examined after the event has dropped them.
    ramp->AddRef();
    auto* predicate = new cOVUIBehaviorPredicateWinState;
    predicate->AddRef();
    ASSERT_TRUE(event->SetObjectProperty(kPropEventPredicate0, predicate));
    EXPECT_EQ(event->GetPredicate(0), predicate);
    // A time function is no predicate: the slot is cleared and the old one let go.
    ASSERT_TRUE(event->SetObjectProperty(kPropEventPredicate0, ramp));
    EXPECT_EQ(event->GetPredicate(0), nullptr);
    // A predicate may live longer than its place in the event, so its owner pointer is cleared
    // when it is replaced.
    EXPECT_EQ(predicate->GetOwner(), nullptr);
    EXPECT_FALSE(event->SetObjectProperty(kPropWinEventMessageId, ramp));
    // The event is still alive at this point. Counts of 0 therefore prove that it kept no
    // reference to the replaced predicate or to the ramp that did not fit.
    EXPECT_EQ(predicate->Release(), 0);
    EXPECT_EQ(ramp->Release(), 0);
    event->Release();
}

// The fuzz corpus layouts that use every game class read without an error into their roots.
TEST(BehaviorLayout, TheCorpusLayoutsOfTheGameClassesRead)
{
    Zo::ClassFactoryRegistry registry;
    Zo::ClassFactoryRegistry* before = Zo::SetClassFactoryRegistry(&registry);
    // The core classes are registered here as well, ahead of the game table, which the first test
    // did not need for its layout.
    ASSERT_TRUE(Zo::AxlWin::RegisterCoreClasses());
    size_t count = 0;
    Zo::IClassFactory* const* table = Zo::AxlWin::GetGameWindowClassTable(count);
    bool done = false;
    ASSERT_EQ(Zo::AxlWin::RegisterClassTable(table, count, done), count);
    struct Case
    {
        const char* file;
        size_t roots;
    };
    for (const Case& c : {Case{"behaviours.xml", 1}, Case{"game_windows.xml", 2}}) {
        // The files are read from the source tree, so QM_SOURCE_DIR must lead to it when the test
        // runs. A file that cannot be opened leaves the text empty and is caught by the assertion
        // below, with its name.
        std::ifstream in(QmTest::TestPath("QM_SOURCE_DIR") + "/fuzz/corpus/ui_layout_xml/" + c.file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string xml = text.str();
        ASSERT_FALSE(xml.empty()) << c.file;
        Zo::IO::MemoryStream stream(const_cast<char*>(xml.data()), uint32_t(xml.size()), false);
        stream.AddRef();
        // A new graph for each file keeps the roots of one layout out of the count of the next.
        Zo::AxlWin::Testing::cFakeGraph graph;
        EXPECT_EQ(Zo::AxlWin::ReadXmlLayout(&stream, u"corpus", &graph, {}, nullptr, 0), 0u) << c.file;
        EXPECT_EQ(graph.mObjects.size(), c.roots) << c.file;
        graph.Clear();
    }
    Zo::SetClassFactoryRegistry(before);
}

} // namespace
