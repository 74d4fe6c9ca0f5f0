/*
 * Drives the Windows input method object through a simulated Win32 layer and checks what it
 * reports. A test stages composition, result or candidate data in Win32Layer and sends the window
 * an IME message; the canvas passes it through the message server to the input method, which reads
 * the data, sends IME messages to a recorder and characters to an input sink. Requests in the
 * other direction show up as notifications in Win32Layer. The fixture connects canvas, server and
 * input method before Init, and shuts the input method down while the window and server still
 * exist.
 */
#include "app/shell/window/CanvasMessage.h"
#include "app/shell/window/CanvasWindow.h"
#include "app/shell/window/CurrentInputDevice.h"
#include "app/shell/window/ime/ImeMessage.h"
#include "app/shell/window/InputMethodWin32.h"
#include "app/shell/window/WindowConsole.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include "compat/win32/Win32Layer.h"
#include "compat/win32/imm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Stands in for the game's handler: it keeps the ids and values in order of arrival and answers
// composition starts with mStartReply.
class ImeRecorder : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        auto* ime = static_cast<ImeMessage*>(message);
        // A start message carries the address of an int32 as its value, and the handler answers by
        // writing there. The other messages carry plain values and must not be written through.
        if (id == kImeMsgCompositionStart)
            *reinterpret_cast<int32_t*>(ime->GetValue()) = mStartReply;
        mIds.push_back(id);
        mValues.push_back(ime->GetValue());
        return true;
    }
    std::vector<uint32_t> mIds;
    std::vector<uintptr_t> mValues;
    // The tests below use three answers: 1 lets the composition run, 0 closes the input method,
    // and 2 makes it complete the composition at each change.
    int32_t mStartReply = 1;
};

// Keeps a copy of each event, so a test can look at them after the call that delivered them is
// over.
struct CharacterSink : ICanvasInputSink
{
    void HandleInput(const CanvasInputEvent& event) override { events.push_back(event); }
    std::vector<CanvasInputEvent> events;
};

// SetUp and TearDown both walk this list, so an id added here is registered and removed alike.
const uint32_t kImeIds[] = {kImeMsgCompositionStart, kImeMsgCompositionEnd, kImeMsgCompositionChanged,
                            kImeMsgCursorMoved,      kImeMsgResult,         kImeMsgCandidateOpen,
                            kImeMsgCandidateClose,   kImeMsgCandidateChanged};

class InputMethodTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The simulated layer is global, so notifications and staged IME data from an earlier test
        // are dropped before anything is built on it.
        Win32Layer::Reset();
        mServer.Init();
        mServer.SetOption(Zo::Messaging::MessageServer::kOptionReferenceCounting, true);
        for (uint32_t id : kImeIds)
            mServer.AddHandler(&mRecorder, id);
        mCanvas.SetListener(&mServer);
        ASSERT_TRUE(mCanvas.Create());
        // The handle exists once Create has succeeded, and the input method is given the canvas
        // after that.
        mWindow = mCanvas.GetHandle();
        mIme.SetWindowInterface(&mCanvas);
        mIme.SetListener(&mSink);
        mIme.SetMessageServer(&mServer);
        // Enabling before Init is deliberate: it covers the case where Init meets an enable that
        // was already given, which the first test counts handlers for.
        mIme.SetEnabled(true);
        mIme.Init();
    }
    void TearDown() override
    {
        mIme.Shutdown();
        // After Shutdown no input context may still be held, so each test also checks that
        // contexts are released on the paths it took. This has to come before the window is
        // destroyed.
        EXPECT_EQ(Win32Layer::ImeContextsHeld(), 0);
        mCanvas.Destroy();
        for (uint32_t id : kImeIds)
            mServer.RemoveHandler(&mRecorder, id, Zo::Messaging::kPriorityAny);
        mServer.Shutdown();
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        LRESULT answer = SendMessageW(mWindow, message, wParam, lParam);
        // Messages may wait in the server's queue, so it is emptied here; otherwise the recorder
        // could be inspected too early. The answer returned is the window's own, taken before
        // that.
        mServer.ProcessQueue();
        return answer;
    }

    // Members are destroyed in reverse order, so the server outlives the canvas and the input
    // method that hold pointers to it.
    Zo::Messaging::MessageServer mServer;
    ImeRecorder mRecorder;
    CharacterSink mSink;
    CanvasWindow mCanvas;
    InputMethodWin32 mIme;
    HWND mWindow = nullptr;
};

TEST_F(InputMethodTest, AnEnableGivenBeforeInitRegistersOnce)
{
    // SetUp enabled before Init, which applies the enable again.
    EXPECT_EQ(mServer.GetHandlerCount(kCanvasMsgWindowMessage), 1u);
    // One disable has to undo the enable before Init and the one Init applied, so the count drops
    // from 1 straight to 0.
    mIme.SetEnabled(false);
    EXPECT_EQ(mServer.GetHandlerCount(kCanvasMsgWindowMessage), 0u);
}

TEST_F(InputMethodTest, ASecondStartWhileComposingSendsNoSecondStart)
{
    EXPECT_EQ(Send(WM_IME_STARTCOMPOSITION), 1);
    EXPECT_TRUE(mIme.IsComposing());
    // The repeated message is still answered with 1 as handled, but the composing flag is already
    // set, so the recorder holds a single start.
    EXPECT_EQ(Send(WM_IME_STARTCOMPOSITION), 1);
    EXPECT_EQ(mRecorder.mIds, (std::vector<uint32_t>{kImeMsgCompositionStart}));
    Send(WM_IME_ENDCOMPOSITION);
    EXPECT_FALSE(mIme.IsComposing());
    EXPECT_EQ(mRecorder.mIds.back(), kImeMsgCompositionEnd);
    EXPECT_EQ(mRecorder.mValues.back(), 0u);
}

TEST_F(InputMethodTest, AStartAnsweredWithZeroClosesTheInputMethod)
{
    // The input method must be open first, or the closed state at the end would prove nothing.
    Win32Layer::SetImeOpen(mWindow, true);
    EXPECT_TRUE(mIme.IsOpen());
    mRecorder.mStartReply = 0;
    Send(WM_IME_STARTCOMPOSITION);
    EXPECT_FALSE(Win32Layer::GetImeOpen(mWindow));
    EXPECT_FALSE(mIme.IsOpen());
}

TEST_F(InputMethodTest, AStartAnsweredWithTwoCompletesEachComposition)
{
    mRecorder.mStartReply = 2;
    Send(WM_IME_STARTCOMPOSITION);
    Win32Layer::SetImeComposition(mWindow, u"ka", {}, 2);
    // The answer 2 was given at the start and is remembered: the later composition message is what
    // triggers the completion request, exactly one for one message.
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    auto notifications = Win32Layer::ImeNotifications();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].action, NI_COMPOSITIONSTR);
    EXPECT_EQ(notifications[0].index, CPS_COMPLETE);
}

TEST_F(InputMethodTest, TheCompositionIsReadWithMappedAttributesAndALimitedCursor)
{
    Send(WM_IME_STARTCOMPOSITION);
    mRecorder.mIds.clear();
    // Five attributes are staged for six characters, and a cursor of 9 that lies beyond the text.
    Win32Layer::SetImeComposition(mWindow, u"abcdef",
                                  {ATTR_INPUT, ATTR_TARGET_CONVERTED, ATTR_CONVERTED, ATTR_TARGET_NOTCONVERTED,
                                   ATTR_INPUT_ERROR},
                                  9);
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS);
    const ImeComposition& composition = mIme.GetComposition();
    EXPECT_EQ(composition.mText, u"abcdef");
    // In order: input becomes 1, target converted 2, converted 0, target not converted 0, input
    // error 3. The sixth character has no staged attribute and gets 0.
    EXPECT_EQ(composition.mAttributes, (std::vector<uint8_t>{1, 2, 0, 0, 3, 0})); // padded to the text
    // The cursor is cut to the text length, so 9 becomes 6, just behind the last character.
    EXPECT_EQ(composition.mCursor, 6);
    EXPECT_EQ(composition.mLength, 6u);
    // The view points into mText's own buffer instead of a copy, so it is valid only as long as
    // that string is not changed.
    EXPECT_EQ(composition.mpText, composition.mText.c_str());
    EXPECT_EQ(mRecorder.mIds, (std::vector<uint32_t>{kImeMsgCompositionChanged, kImeMsgCursorMoved}));

    // Text and cursor are compared with what is already held, so the same data sent again
    // announces nothing.
    mRecorder.mIds.clear();
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_CURSORPOS); // nothing changed
    EXPECT_TRUE(mRecorder.mIds.empty());
    // With the text unchanged and the cursor going from 6 to 1, just the cursor message is due.
    Win32Layer::SetImeComposition(mWindow, u"abcdef", {}, 1);
    Send(WM_IME_COMPOSITION, 0, GCS_CURSORPOS);
    EXPECT_EQ(mRecorder.mIds, (std::vector<uint32_t>{kImeMsgCursorMoved}));

    Send(WM_IME_ENDCOMPOSITION);
    // The reference taken before stays usable after the end, but its view is cleared, so readers
    // must check mpText for null.
    EXPECT_EQ(composition.mpText, nullptr);
    EXPECT_EQ(composition.mLength, 0u);
}

TEST_F(InputMethodTest, ACommittedResultBecomesCharactersInTextOrder)
{
    Send(WM_IME_STARTCOMPOSITION);
    mRecorder.mIds.clear();
    // Two UTF-16 units are committed at once; each becomes its own character event with a repeat
    // of 0.
    Win32Layer::SetImeResult(mWindow, u"\u65E5\u672C");
    Send(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    ASSERT_EQ(mSink.events.size(), 2u);
    const char16_t expected[] = {u'\u65E5', u'\u672C'};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(mSink.events[i].device, CanvasInputEvent::kDeviceKeyboard);
        EXPECT_EQ(mSink.events[i].kind, CanvasInputEvent::kKindCharacter);
        EXPECT_EQ(mSink.events[i].character.unit, uint32_t(expected[i]));
        EXPECT_EQ(mSink.events[i].character.repeat, 0);
    }
    // The result message is sent once for the whole string, not once per character.
    EXPECT_EQ(std::count(mRecorder.mIds.begin(), mRecorder.mIds.end(), kImeMsgResult), 1);
    EXPECT_EQ(Win32Layer::ImeNotifications().size(), 0u);
}

TEST_F(InputMethodTest, TheInputDeviceDefaultsToTheCurrentOne)
{
    CharacterSink current;
    ICanvasInputSink* previous = SetCurrentInputDevice(&current);
    {
        // No listener is set on this object, so its characters have to go to the current input
        // device. The block destroys it while the sink, window and server it uses still exist.
        InputMethodWin32 ime;
        ime.SetWindowInterface(&mCanvas);
        ime.SetMessageServer(&mServer);
        ime.Init();
        ime.SetEnabled(true);
        mIme.SetEnabled(false); // one handler at a time
        Win32Layer::SetImeResult(mWindow, u"x");
        Send(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
        ASSERT_EQ(current.events.size(), 1u);
        EXPECT_EQ(current.events[0].character.unit, uint32_t(u'x'));
    }
    // The sink is a local variable, so the former device must be put back before it goes out of
    // scope.
    SetCurrentInputDevice(previous);
}

TEST_F(InputMethodTest, CandidateListsAreReadAndTheirChangesAnnounced)
{
    Win32Layer::SetImeCandidates(mWindow, 0, {IME_CAND_READ, {u"one", u"two", u"three"}, 1});
    Win32Layer::SetImeCandidates(mWindow, 2, {IME_CAND_CODE, {u"\u4E00"}, 0});
    // The last parameter is a bit mask of lists: 0x1 names list 0, and 0x5 further down names
    // lists 0 and 2.
    Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 0x1);
    const ImeCandidateList& list = mIme.GetCandidateList();
    ASSERT_EQ(list.mCount, 3u);
    EXPECT_EQ(std::u16string(list.mppTexts[2]), u"three");
    EXPECT_EQ(list.mSelection, 1u);
    // Opening also reads the list, so the open message is followed by a changed message.
    EXPECT_EQ(mRecorder.mIds, (std::vector<uint32_t>{kImeMsgCandidateOpen, kImeMsgCandidateChanged}));

    // A code list of one entry is one candidate of that one character; a later list wins.
    mRecorder.mIds.clear();
    Send(WM_IME_NOTIFY, IMN_CHANGECANDIDATE, 0x5);
    ASSERT_EQ(list.mCount, 1u);
    EXPECT_EQ(std::u16string(list.mppTexts[0]), u"\u4E00");
    EXPECT_EQ(list.mSelection, 0u);
    EXPECT_EQ(mRecorder.mIds, (std::vector<uint32_t>{kImeMsgCandidateChanged}));

    mRecorder.mIds.clear();
    Send(WM_IME_NOTIFY, IMN_CLOSECANDIDATE, 0x1);
    // Closing empties the list, and the reference from GetCandidateList shows it without being
    // fetched again.
    EXPECT_EQ(list.mCount, 0u);
    EXPECT_EQ(mRecorder.mIds, (std::vector<uint32_t>{kImeMsgCandidateClose}));
}

TEST_F(InputMethodTest, SelectingACandidateOutsideTheListAsksNothing)
{
    Win32Layer::SetImeCandidates(mWindow, 0, {IME_CAND_READ, {u"a", u"b"}, 0});
    Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 0x1);
    // Two candidates allow the indexes 0 and 1. Index 2 is refused before the system is asked, so
    // no notification appears.
    EXPECT_FALSE(mIme.SelectCandidate(2));
    EXPECT_TRUE(Win32Layer::ImeNotifications().empty());
    EXPECT_TRUE(mIme.SelectCandidate(1));
    auto notifications = Win32Layer::ImeNotifications();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].action, NI_SELECTCANDIDATESTR);
    EXPECT_EQ(notifications[0].value, 1u);
    // The list-open flag never changes, so closing asks nothing and opening does.
    EXPECT_FALSE(mIme.IsCandidateListOpen());
    EXPECT_TRUE(mIme.OpenCandidateList(false));
    EXPECT_EQ(Win32Layer::ImeNotifications().size(), 1u);
    EXPECT_TRUE(mIme.OpenCandidateList(true));
    EXPECT_EQ(Win32Layer::ImeNotifications().back().action, NI_OPENCANDIDATE);
}

TEST_F(InputMethodTest, StatusNotificationsAreLeftToTheWindow)
{
    struct Case
    {
        WPARAM command;
        bool handled;
        LRESULT answer;
    };
    const Case cases[] = {{IMN_SETOPENSTATUS, false, 0},    {IMN_CLOSESTATUSWINDOW, false, 0},
                          {IMN_OPENSTATUSWINDOW, false, 0}, {IMN_SETCONVERSIONMODE, false, 0},
                          {IMN_SETSENTENCEMODE, false, 0},  {0x0F, true, 1}};
    for (const Case& c : cases) {
        // The flag starts as the opposite of what is expected, so a call that leaves it untouched
        // fails the test.
        bool handled = !c.handled;
        EXPECT_EQ(mIme.HandleWindowMessage(mWindow, WM_IME_NOTIFY, c.command, 0, handled), c.answer);
        EXPECT_EQ(handled, c.handled) << c.command;
    }
    bool handled = false;
    // The character message is swallowed with an answer of 1, though the caller's flag came in as
    // false.
    EXPECT_EQ(mIme.HandleWindowMessage(mWindow, WM_IME_CHAR, 'x', 0, handled), 1);
    EXPECT_TRUE(handled);
    EXPECT_EQ(mIme.HandleWindowMessage(mWindow, WM_IME_SETCONTEXT, 1, ISC_SHOWUICOMPOSITIONWINDOW, handled), 0);
    EXPECT_TRUE(handled);
    // The flag is still true from the call before, so the input method has to clear it for a
    // message it does not take.
    EXPECT_EQ(mIme.HandleWindowMessage(mWindow, WM_KEYDOWN, 'x', 0, handled), 0);
    EXPECT_FALSE(handled);
}

// The window's messages go to every handler: one the developer console took (the console key,
// its character, the keys typed while it is open) stays taken whatever the input method
// answers after it, so the game never sees them; the others reach the game as input.
TEST_F(InputMethodTest, AWindowMessageAnotherHandlerTookStaysTaken)
{
    cWindowConsole console;
    console.Attach(&mServer); // the newer handler: it is asked first
    CharacterSink game;
    mCanvas.SetInputSink(&game);
    Send(WM_KEYDOWN, 0xC0);
    Send(WM_CHAR, '`');
    EXPECT_TRUE(console.IsOpen());
    Send(WM_KEYDOWN, 'A');
    Send(WM_CHAR, 'a');
    // The character that belongs to the console key is taken but not typed: the line holds just
    // the a that came later.
    EXPECT_EQ(console.GetLine(), u"a");
    EXPECT_TRUE(game.events.empty());
    console.Detach();
    Send(WM_KEYDOWN, 'A');
    ASSERT_EQ(game.events.size(), 1u);
    EXPECT_EQ(game.events[0].kind, CanvasInputEvent::kKindKey);
    // The sink is local to this test, so the canvas must let go of it before TearDown runs.
    mCanvas.SetInputSink(nullptr);
}

TEST_F(InputMethodTest, WithoutAnInputContextTheOperationsAnswerFalse)
{
    Win32Layer::SetImeContextAvailable(mWindow, false);
    EXPECT_FALSE(mIme.IsOpen());
    EXPECT_FALSE(mIme.SetOpen(true));
    EXPECT_FALSE(mIme.SetCompositionString(u"ab", 2));
    EXPECT_FALSE(mIme.OpenCandidateList(true));
    // The missing context does not stop the start message: it needs the recorder's answer, not the
    // system, so composing begins all the same.
    EXPECT_EQ(Send(WM_IME_STARTCOMPOSITION), 1); // still handled
    EXPECT_TRUE(mIme.IsComposing());
}

TEST_F(InputMethodTest, SetCompositionStringKeepsTheTextOnlyWhenTheSystemTookIt)
{
    // The second argument is the number of units to use, so of abc the system and the kept
    // composition both get ab.
    EXPECT_TRUE(mIme.SetCompositionString(u"abc", 2));
    EXPECT_EQ(Win32Layer::GetImeSetString(mWindow), u"ab");
    EXPECT_EQ(mIme.GetComposition().mText, u"ab");
    Win32Layer::FailNextImeSetString();
    EXPECT_FALSE(mIme.SetCompositionString(u"zz", 2));
    // The system call comes before the kept text is changed, so a failure leaves the earlier ab
    // and not zz.
    EXPECT_EQ(mIme.GetComposition().mText, u"ab");
}

TEST_F(InputMethodTest, LeavingTheComposingStateCancelsTheComposition)
{
    Send(WM_IME_STARTCOMPOSITION);
    // Leaving is a request for the system to cancel. The composing flag itself stays set until the
    // end message arrives, which is why the next call finds it already composing.
    EXPECT_TRUE(mIme.SetComposing(false));
    auto notifications = Win32Layer::ImeNotifications();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].action, NI_COMPOSITIONSTR);
    EXPECT_EQ(notifications[0].index, CPS_CANCEL);
    EXPECT_TRUE(mIme.SetComposing(true)); // already composing: nothing
    EXPECT_EQ(Win32Layer::ImeNotifications().size(), 1u);
}

TEST_F(InputMethodTest, DisablingDetachesFromTheWindow)
{
    mIme.SetEnabled(false);
    EXPECT_EQ(mIme.GetWindow(), nullptr);
    EXPECT_EQ(Send(WM_IME_STARTCOMPOSITION), 0); // the window's default handling
    // The recorder stays empty because the detached object no longer sees the window's messages,
    // even though the canvas and server are still running.
    EXPECT_TRUE(mRecorder.mIds.empty());
    EXPECT_FALSE(mIme.IsOpen());
}

TEST(InputMethodBaseTest, TheBaseOnlyKeepsWhatItIsGiven)
{
    // The base class has no window, server or system behind it: it counts as open, cuts text to
    // the given length and refuses candidates, as its list is empty.
    InputMethod ime;
    EXPECT_TRUE(ime.IsOpen());
    EXPECT_TRUE(ime.SetCompositionString(u"xyz", 2));
    EXPECT_EQ(ime.GetComposition().mText, u"xy");
    EXPECT_FALSE(ime.SelectCandidate(0));
    ime.SetEnabled(true);
    EXPECT_TRUE(ime.Init());
    EXPECT_TRUE(ime.IsEnabled());
    EXPECT_TRUE(ime.Shutdown());
    EXPECT_FALSE(ime.IsEnabled());
}

} // namespace

namespace {

TEST_F(InputMethodTest, ASwitchedOnObjectRegistersOnceAndActivatesOnce)
{
    // Enabled from construction, this object gets an Init, a second Init and another enable. Were
    // each of them to register a handler, the single q below would arrive more than once.
    InputMethodWin32 ime;
    EXPECT_TRUE(ime.IsEnabled()); // switched on for the window from the start
    ime.SetWindowInterface(&mCanvas);
    ime.SetMessageServer(&mServer);
    mIme.SetEnabled(false); // one handler at a time
    EXPECT_TRUE(ime.Init());
    EXPECT_EQ(ime.GetWindow(), mWindow);
    EXPECT_TRUE(ime.Init()); // again: nothing
    ime.SetEnabled(true);
    Win32Layer::SetImeResult(mWindow, u"q");
    CharacterSink sink;
    ime.SetListener(&sink);
    Send(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    EXPECT_EQ(sink.events.size(), 1u); // handled once: one registration
    ime.Shutdown();
    EXPECT_EQ(ime.GetWindow(), nullptr);
    ime.SetEnabled(false); // already off: nothing
    EXPECT_FALSE(ime.IsEnabled());
}

TEST_F(InputMethodTest, ComposingStateChangesAskTheInputMethodOnlyToCancel)
{
    // Asking to compose does not start a composition, so the following call with false has nothing
    // to cancel. Both still answer true.
    EXPECT_TRUE(mIme.SetComposing(true));
    EXPECT_TRUE(mIme.SetComposing(false)); // not composing: nothing to cancel
    EXPECT_TRUE(Win32Layer::ImeNotifications().empty());
    Send(WM_IME_STARTCOMPOSITION);
    Win32Layer::SetImeContextAvailable(mWindow, false);
    EXPECT_TRUE(mIme.SetComposing(false)); // no context: nothing to cancel
    EXPECT_TRUE(Win32Layer::ImeNotifications().empty());
}

TEST_F(InputMethodTest, CandidatesOutsideTheListAreRefused)
{
    Win32Layer::SetImeCandidates(mWindow, 0, {IME_CAND_READ, {u"one", u"two"}, 0});
    Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);
    ASSERT_EQ(mIme.GetCandidateList().mTexts.size(), 2u);
    const size_t before = Win32Layer::ImeNotifications().size();
    EXPECT_FALSE(mIme.SelectCandidate(2));
    // The cast gives 4294967295, the largest index, so a range check that adds one to the index
    // would wrap to 0 and let it through.
    EXPECT_FALSE(mIme.SelectCandidate(uint32_t(-1)));
    EXPECT_EQ(Win32Layer::ImeNotifications().size(), before);
    EXPECT_TRUE(mIme.SelectCandidate(1));
    EXPECT_EQ(Win32Layer::ImeNotifications().size(), before + 1);
}

TEST_F(InputMethodTest, ListenerEventsAreKeyboardCharacters)
{
    // A repeat of 2 travels inside one event; it does not produce two events.
    mIme.SendListenerEvent(0x4E00, 2);
    ASSERT_EQ(mSink.events.size(), 1u);
    const CanvasInputEvent& event = mSink.events[0];
    EXPECT_EQ(event.device, 4u);
    EXPECT_EQ(event.index, 0u);
    EXPECT_EQ(event.kind, 2u);
    EXPECT_EQ(event.character.unit, 0x4E00u);
    EXPECT_EQ(event.character.modifiers, 0);
    EXPECT_EQ(event.character.repeat, 2);
    InputMethod alone;
    alone.SendListenerEvent(u'a', 1); // no listener: nothing
}

TEST(ImeCompositionTest, ResetKeepsTheResultCursorAndComposingFlag)
{
    ImeComposition composition;
    composition.Reset();
    EXPECT_EQ(composition.mpText, nullptr);
    EXPECT_EQ(composition.mpAttributes, nullptr);
    EXPECT_EQ(composition.mLength, 0u);
    composition.mText = u"\u304B\u306A";
    composition.mAttributes = {1, 2};
    composition.mResult = u"\u4EEE";
    composition.mCursor = 1;
    composition.mComposing = true;
    composition.mResultPending = true;
    // The view pointers and the length are not kept in step with the strings by themselves: after
    // the fields are filled, RebuildView sets them, here to a length of 2.
    composition.RebuildView();
    ASSERT_EQ(composition.mLength, 2u);
    composition.Reset();
    EXPECT_TRUE(composition.mText.empty());
    EXPECT_TRUE(composition.mAttributes.empty());
    EXPECT_FALSE(composition.mResultPending);
    EXPECT_EQ(composition.mpText, nullptr);
    EXPECT_EQ(composition.mpAttributes, nullptr);
    EXPECT_EQ(composition.mLength, 0u);
    // The result, the cursor and the composing flag survive a reset, so code that needs them
    // cleared has to do that itself.
    EXPECT_EQ(composition.mResult, u"\u4EEE");
    EXPECT_EQ(composition.mCursor, 1);
    EXPECT_TRUE(composition.mComposing);
    composition.Reset(); // on an empty composition
    EXPECT_EQ(composition.mResult, u"\u4EEE");
    EXPECT_EQ(composition.mpText, nullptr);
}

} // namespace
