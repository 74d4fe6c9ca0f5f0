/*
 * Exercises cFlashUI from both sides: as game code sees it, through the IFlashUI pointer, and as a
 * movie sees it, through calls played by the cMovieStore kit. Calls from the movie reach handlers
 * that store their texts in a cTarget. Calls towards the movie are read back from the kit's log or
 * its view's events.
 */
#include "ui/flash/host/FlashUI.h"

#include <gtest/gtest.h>

using namespace FlashKit;

namespace {

// Passed as the opaque target of a registration, so a handler without captures has somewhere to
// leave what it saw.
struct cTarget
{
    std::vector<std::vector<std::u16string>> mCalls;
    std::vector<std::u16string> mArray;
    bool mArrayFound = false;
};

void Record(void* target, const std::vector<std::u16string>& arguments)
{
    static_cast<cTarget*>(target)->mCalls.push_back(arguments);
}

class FlashUIFrontEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cMovieFixture chat;
        chat.mFile = "Chat.swf";
        // Two numbers and one text, so that InvokeForNumbers can be asked for a member of the
        // wrong type.
        chat.mResults["GetSize"] = {cLoggedValue::Object({{"width", cLoggedValue::Number(3.5)},
                                                          {"height", cLoggedValue::Number(4.0)},
                                                          {"name", cLoggedValue::String("x")}})};
        mKit.RegisterMovie(chat);
        ASSERT_TRUE(mUI.Init(mKit, 800, 600));
        mFlash = &mUI;
    }
    // The streamed mKit.Misuses()[0] is evaluated only when the expectation fails, which is when
    // the list has a first element.
    void TearDown() override { EXPECT_TRUE(mKit.Misuses().empty()) << mKit.Misuses()[0]; }

    cMovieStore mKit;
    cFlashUI mUI;
    IFlashUI* mFlash = nullptr;
    cTarget mTarget;
};

TEST_F(FlashUIFrontEndTest, CallbacksGetTheirArgumentsAsTexts)
{
    EXPECT_TRUE(mFlash->RegisterCallback(&mTarget, "Global.QuitGame", &Record));
    // The name differs in case from the registered one and must still match. The bytes c3 a9 are
    // UTF-8 for one character and arrive as one UTF-16 unit; null becomes an empty text and keeps
    // its place.
    mKit.CallFromMovie("GLOBAL.quitgame", {cLoggedValue::String("a\xc3\xa9"), cLoggedValue::Number(2.5),
                                           cLoggedValue::Number(-3.0), cLoggedValue::Boolean(true),
                                           cLoggedValue::StringW("w"), cLoggedValue::Null()});
    ASSERT_EQ(mTarget.mCalls.size(), 1u);
    EXPECT_EQ(mTarget.mCalls[0], (std::vector<std::u16string>{u"a\u00e9", u"2.5", u"-3", u"true", u"w", u""}));
    // A second registration replaces the first.
    cTarget other;
    // False tells that the name was already taken, though the new handler is in force: the next
    // call reaches other and leaves mTarget at one.
    EXPECT_FALSE(mFlash->RegisterCallback(&other, "global.QuitGame", &Record));
    mKit.CallFromMovie("Global.QuitGame", {});
    EXPECT_EQ(mTarget.mCalls.size(), 1u);
    EXPECT_EQ(other.mCalls.size(), 1u);
    EXPECT_TRUE(mFlash->UnregisterCallback("Global.QuitGame"));
    EXPECT_FALSE(mFlash->UnregisterCallback("Global.QuitGame"));
    mKit.CallFromMovie("Global.QuitGame", {});
    EXPECT_EQ(other.mCalls.size(), 1u);
}

TEST_F(FlashUIFrontEndTest, ArraysAndResultsOfTheRunningCallback)
{
    // A lambda without captures can still name a static local. It is assigned separately because a
    // static's initialiser runs once, while a repeated test has a new mUI.
    static cFlashUI* ui = nullptr;
    ui = &mUI;
    mFlash->RegisterCallback(&mTarget, "Map.Pick", [](void* target, const std::vector<std::u16string>&) {
        auto* t = static_cast<cTarget*>(target);
        t->mArrayFound = ui->GetCallbackArray(1, t->mArray);
        std::vector<std::u16string> none;
        // Index 0 is a number and index 2 lies past the two arguments; both are refused.
        EXPECT_FALSE(ui->GetCallbackArray(0, none));
        EXPECT_FALSE(ui->GetCallbackArray(2, none));
        ui->SetCallbackResultText(u"picked \u00e9");
    });
    const cLoggedValue answer = mKit.CallFromMovie(
        "Map.Pick", {cLoggedValue::Number(1.0), cLoggedValue::Array({cLoggedValue::String("a"), cLoggedValue::Number(7.0)})});
    EXPECT_TRUE(mTarget.mArrayFound);
    EXPECT_EQ(mTarget.mArray, (std::vector<std::u16string>{u"a", u"7"}));
    EXPECT_EQ(answer.Text(), "\"picked \xc3\xa9\"");
    // Outside a callback there is no array.
    std::vector<std::u16string> none;
    EXPECT_FALSE(mUI.GetCallbackArray(0, none));

    // Null works as a target here because the handler never reads it. A boolean result reads back
    // without the quotes a text gets.
    mFlash->RegisterCallback(nullptr, "Map.Can", [](void*, const std::vector<std::u16string>&) { ui->SetCallbackResult(true); });
    EXPECT_EQ(mKit.CallFromMovie("Map.Can", {}).Text(), "true");
}

TEST_F(FlashUIFrontEndTest, MoviesAreInvokedByNameOnTheirScriptObject)
{
    EXPECT_FALSE(mFlash->Invoke("HarloChat", "Show", {}));
    ASSERT_TRUE(mFlash->LoadMovie("Chat.swf", "HarloChat", 150, &Record, &mTarget));
    ASSERT_EQ(mTarget.mCalls.size(), 1u);
    EXPECT_EQ(mTarget.mCalls[0].size(), 2u);
    mKit.ClearLog();
    EXPECT_TRUE(mFlash->Invoke("HarloChat", "Show", {u"a", u"\u00e9"}));
    const std::vector<std::string> shown = mKit.LogTextsOf("Show");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Show(u\"a\", u\"\xc3\xa9\")"), std::string::npos) << shown[0];

    std::vector<double> values;
    // Still true although two members give no number: the text and the missing one become 0.0 and
    // keep their places in the order asked.
    EXPECT_TRUE(mFlash->InvokeForNumbers("HarloChat", "GetSize", {"width", "height", "name", "missing"}, values));
    EXPECT_EQ(values, (std::vector<double>{3.5, 4.0, 0.0, 0.0}));
    // A failed call also rewrites values, to one zero per requested name, so the four earlier
    // numbers are gone.
    EXPECT_FALSE(mFlash->InvokeForNumbers("HarloOther", "GetSize", {"width"}, values));
    EXPECT_EQ(values, std::vector<double>{0.0});

    mKit.ClearLog();
    mFlash->SetMovieVisible("HarloChat", false);
    EXPECT_EQ(mKit.LogTexts().size(), 1u);
    mFlash->UnloadMovie("HarloChat");
    EXPECT_FALSE(mFlash->Invoke("HarloChat", "Show", {}));
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloChat"));
    // A movie never loaded is still unloaded through the container.
    mKit.ClearLog();
    mFlash->UnloadMovie("HarloNever");
    EXPECT_EQ(mKit.LogTexts(), std::vector<std::string>{"gContainer.UnloadMovie(\"HarloNever\")"});
}

TEST_F(FlashUIFrontEndTest, InputEventsGoToTheInputSlots)
{
    mKit.View().AddShape({0.0f, 0.0f, 100.0f, 100.0f, true, false, "shape"});
    cInputEvent down;
    down.mKind = cInputEvent::kMouseDown;
    down.mCode = 1002;
    down.mX = 10;
    down.mY = 20;
    EXPECT_TRUE(mFlash->OnInput(down));
    cInputEvent wheel;
    wheel.mKind = cInputEvent::kMouseWheel;
    wheel.mX = 10;
    EXPECT_FALSE(mFlash->OnInput(wheel));
    cInputEvent key;
    key.mKind = cInputEvent::kKeyDown;
    key.mCode = 0x41;
    EXPECT_FALSE(mFlash->OnInput(key)); // no text field has the focus
    mKit.CallFromMovie("TextInputFocus", {cLoggedValue::Boolean(true)});
    EXPECT_TRUE(mFlash->OnInput(key));
    key.mKind = cInputEvent::kKeyUp;
    EXPECT_TRUE(mFlash->OnInput(key));
    cInputEvent notify;
    EXPECT_FALSE(mFlash->OnInput(notify));
    const auto& events = mKit.View().Events();
    // Three of the six inputs were sent on: the wheel, the key before focus and the default-made
    // event left nothing in the view.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].mType, kEventMouseDown);
    EXPECT_EQ(events[0].mX, 10.0f);
    EXPECT_EQ(events[0].mY, 20.0f);
    EXPECT_EQ(events[1].mType, kEventKeyDown);
    EXPECT_EQ(events[2].mType, kEventKeyUp);
}

} // namespace
