/*
 * Checks how cFlashUI turns window input into view events and what it answers to its caller. Keys
 * and characters pass only while a movie's TextInputFocus call has given the host the focus, and
 * the host sits in the text input listeners for that span. Mouse events need no focus, and their
 * answer comes from hit tests on the fixture's shapes.
 */
#include "ui/flash/host/FlashUI.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace FlashKit;

namespace {

// mList holds who is joined now, while mAdds never falls and so exposes a repeated join.
struct cListeners : IFlashTextInputListeners
{
    std::vector<IFlashCharInput*> mList;
    int32_t mAdds = 0;
    void AddTextInputListener(IFlashCharInput* listener) override
    {
        ++mAdds;
        mList.push_back(listener);
    }
    void RemoveTextInputListener(IFlashCharInput* listener) override
    {
        mList.erase(std::remove(mList.begin(), mList.end(), listener), mList.end());
    }
};

class FlashUIInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mUI.Init(mKit));
        mUI.SetTextInputListeners(&mListeners);
        mKit.View().AddShape({100.0f, 100.0f, 200.0f, 150.0f, true, false, "shape"});
        // Not visible but taking button events, so the shapes test misses it and the button test
        // finds it.
        mKit.View().AddShape({300.0f, 300.0f, 320.0f, 320.0f, false, true, "shape"});
    }
    void Focus(const std::vector<cLoggedValue>& arguments) { mKit.CallFromMovie("TextInputFocus", arguments); }
    const std::vector<cViewEvent>& Events() { return mKit.View().Events(); }

    cListeners mListeners; // outlives the host, which leaves it at shutdown
    cMovieStore mKit;
    cFlashUI mUI;
};

TEST_F(FlashUIInputTest, KeysAndCharactersReachTheMovieOnlyWhileATextFieldHasTheFocus)
{
    EXPECT_FALSE(mUI.OnKeyDown(0x41, 0));
    EXPECT_FALSE(mUI.OnChar(u'a'));
    EXPECT_TRUE(Events().empty());

    Focus({cLoggedValue::Boolean(true)});
    // Focus is already held, so this call must not join the listeners again; otherwise mAdds would
    // be 2.
    Focus({cLoggedValue::Boolean(true)});
    EXPECT_EQ(mListeners.mAdds, 1);
    ASSERT_EQ(mListeners.mList.size(), 1u);
    EXPECT_TRUE(mUI.HasTextFocus());
    EXPECT_TRUE(mUI.OnKeyDown(0x41, 0));
    EXPECT_TRUE(mUI.OnKeyUp(0x41, 0));
    // The listener the host added is the host's character input.
    EXPECT_TRUE(mListeners.mList[0]->OnChar(u'z'));
    ASSERT_EQ(Events().size(), 3u);
    EXPECT_EQ(Events()[0].mType, kEventKeyDown);
    EXPECT_EQ(Events()[0].mKeyCode, 0x41u);
    EXPECT_EQ(Events()[1].mType, kEventKeyUp);
    EXPECT_EQ(Events()[2].mType, kEventChar);
    EXPECT_EQ(Events()[2].mCharacter, uint32_t(u'z'));

    // An inactive window sends nothing.
    mUI.SetActive(false);
    EXPECT_FALSE(mUI.OnKeyDown(0x41, 0));
    mUI.SetActive(true);

    Focus({cLoggedValue::Boolean(false)});
    EXPECT_TRUE(mListeners.mList.empty());
    EXPECT_FALSE(mUI.OnKeyDown(0x41, 0));
    EXPECT_FALSE(mUI.OnChar(u'a'));
    // Still the three from the focused span: the key sent while inactive and the input after the
    // focus left added none.
    EXPECT_EQ(Events().size(), 3u);
}

TEST_F(FlashUIInputTest, AFocusCallWithoutABooleanLeavesTheFocusAsItWas)
{
    Focus({cLoggedValue::Boolean(true)});
    Focus({});
    // Neither 0.0 nor the text "false" is converted to a boolean, so these calls are ignored
    // rather than taken as a loss of focus.
    Focus({cLoggedValue::Number(0.0)});
    Focus({cLoggedValue::String("false")});
    EXPECT_TRUE(mUI.HasTextFocus());
    EXPECT_EQ(mListeners.mList.size(), 1u);
}

TEST_F(FlashUIInputTest, TheFocusCallStillReachesItsRegisteredHandler)
{
    static int32_t calls = 0;
    calls = 0;
    mUI.RegisterCallback(nullptr, "TextInputFocus", [](void*, const char*, const FlashValue*, uint32_t) { ++calls; });
    Focus({cLoggedValue::Boolean(true)});
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(mUI.HasTextFocus());
}

TEST(FlashUIKeysTest, KeyCodesAndModifiersTranslate)
{
    // Worked out from the table of keys the kit takes.
    const std::pair<uint32_t, uint32_t> kKeys[] = {
        {0x30, 0x30}, {0x39, 0x39}, {0x41, 0x41}, {0x5A, 0x5A}, {0x5B, 0}, {0x60, 0x60}, {0x69, 0x69}, {0x6A, 0},
        {0x70, 0x70}, {0x7E, 0x7E}, {0x7F, 0}, {8, 8},       {9, 9},       {10, 0},      {12, 12},     {13, 13},
        {16, 16},     {20, 20},     {21, 0},     {27, 27},   {31, 0},      {32, 32},     {40, 40},     {41, 0},
        {45, 45},     {47, 47},     {144, 144}, {145, 145},  {146, 0},     {185, 0},     {186, 186},
        {192, 192},   {193, 0},     {218, 0},    {219, 219}, {222, 222},   {223, 0},     {0, 0},
    };
    // The pairs sit on both sides of range ends: 0x5A passes unchanged while its neighbour 0x5B
    // gives 0, meaning no key to send.
    for (const auto& [in, out] : kKeys)
        EXPECT_EQ(cFlashUI::TranslateKeyCode(in), out) << in;
    const std::pair<uint32_t, uint32_t> kModifiers[] = {
        {0x07, 0x07}, {0x08, 0}, {0x10, 0}, {0x20, 0x08}, {0x40, 0x10}, {0x80, 0x20}, {0xFF, 0x3F}, {0x100, 0},
    };
    // The low three bits stay, the next two are dropped and the top three move down by two: 0xFF
    // gives 0x07 + 0x38 = 0x3F. Bits above the low byte are lost.
    for (const auto& [in, out] : kModifiers)
        EXPECT_EQ(cFlashUI::TranslateModifiers(in), out) << in;
}

TEST_F(FlashUIInputTest, TheWindowsKeySendsNothingAndModifiersAreTranslated)
{
    Focus({cLoggedValue::Boolean(true)});
    EXPECT_FALSE(mUI.OnKeyDown(0x5B, 0));
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(mUI.OnKeyDown(0x0D, 0xE1));
    ASSERT_EQ(Events().size(), 1u);
    // 0xE1 keeps its low bit and shifts 0xE0 down to 0x38, which makes 0x39.
    EXPECT_EQ(Events()[0].mModifiers, 0x39u);
    EXPECT_EQ(Events()[0].mCharacter, 0u);
}

TEST_F(FlashUIInputTest, MouseEventsAreLeftButtonEventsAnsweredByTheHitTests)
{
    // On a visible shape: the first test answers.
    EXPECT_TRUE(mUI.OnMouseDown(1002, 150.0f, 120.0f, 0xFF));
    // On the invisible button shape: the second test answers.
    EXPECT_TRUE(mUI.OnMouseUp(1002, 310.0f, 310.0f, 0));
    // On nothing.
    EXPECT_FALSE(mUI.OnMouseMove(0, 10.0f, 10.0f, 0));
    // The move over nothing was answered false but still sent: the answer does not decide
    // delivery.
    ASSERT_EQ(Events().size(), 3u);
    EXPECT_EQ(Events()[0].mType, kEventMouseDown);
    EXPECT_EQ(Events()[0].mButton, 0u);
    EXPECT_EQ(Events()[0].mModifiers, 0u);
    EXPECT_EQ(Events()[0].mX, 150.0f);
    EXPECT_EQ(Events()[0].mY, 120.0f);
    EXPECT_EQ(Events()[1].mType, kEventMouseUp);
    EXPECT_EQ(Events()[2].mType, kEventMouseMove);
    // One test for the first event, which hit at once, then two for each of the others, since the
    // button test runs only after the shapes test misses: 1 + 2 + 2 = 5.
    EXPECT_EQ(mKit.View().HitTests(),
              (std::vector<uint32_t>{kHitTestShapes, kHitTestShapes, kHitTestButtonEvents, kHitTestShapes,
                                     kHitTestButtonEvents}));
    EXPECT_FALSE(mUI.OnMouseWheel(120, 150.0f, 120.0f, 0));
    EXPECT_EQ(Events().size(), 3u);
}

TEST(FlashUINoContainerTest, WithoutAContainerEveryInputAnswersFalse)
{
    // Init is never called, so there is no kit behind the UI and the handlers must answer without
    // one.
    cFlashUI ui;
    EXPECT_FALSE(ui.OnKeyDown(0x41, 0));
    EXPECT_FALSE(ui.OnKeyUp(0x41, 0));
    EXPECT_FALSE(ui.OnChar(u'a'));
    EXPECT_FALSE(ui.OnMouseDown(1000, 1.0f, 1.0f, 0));
    EXPECT_FALSE(ui.OnMouseUp(1000, 1.0f, 1.0f, 0));
    EXPECT_FALSE(ui.OnMouseMove(1000, 1.0f, 1.0f, 0));
    EXPECT_FALSE(ui.OnMouseWheel(1, 1.0f, 1.0f, 0));
}

} // namespace

namespace {

TEST_F(FlashUIInputTest, ShutdownLeavesTheListenersItJoined)
{
    Focus({cLoggedValue::Boolean(true)});
    ASSERT_EQ(mListeners.mList.size(), 1u);
    // Called by hand so that the list can be read afterwards; the focus goes together with the
    // listener.
    mUI.Shutdown();
    EXPECT_TRUE(mListeners.mList.empty());
    EXPECT_FALSE(mUI.HasTextFocus());
}

} // namespace
