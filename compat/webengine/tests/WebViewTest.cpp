/*
 * Checks the view from both sides: what the program does to the page, seen in the call log and the
 * pixels, and what the page does to the program, seen by a recorder. The recorder serves as
 * message handler and script callback at once. The second test swaps in a message server of its
 * own and has to undo that before its locals are destroyed.
 */
#include "compat/webengine/WebView.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Recorder : IWebScriptCallback, Zo::Messaging::IHandler
{
    void OnScriptCall(const std::string& name, const std::vector<std::u16string>& arguments,
                      std::u16string& result) override
    {
        mCalls.push_back(name + ":" + std::to_string(arguments.size()));
        result = u"answer";
    }
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC*) override
    {
        mMessages.push_back(id);
        return true;
    }
    std::vector<std::string> mCalls;
    std::vector<uint32_t> mMessages;
};

TEST(WebViewTest, RecordsCallsAndRendersAsThePageChanges)
{
    WebView view(4, 2, false, 1);
    view.Start(0);
    view.Navigate("game:///UI/page.html");
    // Goes through the UTF-16 overload, yet the log line expected below is the same as for narrow
    // text.
    view.EvaluatePageCall(std::u16string_view(u"updateProgressBar(0.5)"));
    view.ButtonDown(kWebButtonLeft, 3, 1, 2);
    EXPECT_EQ(view.CallLog(), (std::vector<std::string>{"Start(0)", "Navigate(game:///UI/page.html)",
                                                         "Evaluate(updateProgressBar(0.5))", "ButtonDown(1000,3,1,2)"}));
    // Render writes width times height pixels, here 4 * 2 = 8, so the array must hold that many.
    uint32_t pixels[8] = {};
    WebRect changed;
    ASSERT_TRUE(view.Render(pixels, 0, 0, 4, 2, 0, changed));
    EXPECT_EQ(changed.right, 4);
    EXPECT_EQ(changed.bottom, 2);
    const uint32_t first = pixels[0];
    EXPECT_EQ(pixels[7], first);
    EXPECT_EQ(first >> 24, 0xFFu); // opaque
    // Nothing new: nothing changed.
    ASSERT_TRUE(view.Render(pixels, 0, 0, 4, 2, 0, changed));
    EXPECT_TRUE(changed.IsEmpty());
    // The address stays the same; raising the page call count from 1 to 2 is enough to change the
    // colour.
    view.EvaluatePageCall(std::string_view("setPlayButtonActive()"));
    ASSERT_TRUE(view.Render(pixels, 0, 0, 4, 2, 0, changed));
    EXPECT_FALSE(changed.IsEmpty());
    EXPECT_NE(pixels[0], first);
}

TEST(WebViewTest, FiresPageLoadedAndScriptCallsByName)
{
    Zo::Messaging::MessageServer server;
    server.Init();
    // The current server is global state. The earlier one is kept and put back at the end, or
    // later code would find a pointer to a destroyed local.
    Zo::Messaging::MessageServer* previous = Zo::Messaging::SetMessageServer(&server);
    Recorder recorder;
    server.AddHandler(static_cast<Zo::Messaging::IHandler*>(&recorder), kMsgWebPageLoaded);
    WebView view(800, 600, false, 1);
    EXPECT_TRUE(view.FirePageLoaded());
    EXPECT_EQ(recorder.mMessages, std::vector<uint32_t>{kMsgWebPageLoaded});

    view.RegisterScriptCallback("playCurrentApp", &recorder);
    std::u16string result;
    EXPECT_TRUE(view.FireScriptCall("playCurrentApp", {u"a", u"b"}, result));
    EXPECT_EQ(result, u"answer");
    EXPECT_FALSE(view.FireScriptCall("unknown", {}, result));
    view.RegisterScriptCallback("playCurrentApp", nullptr);
    EXPECT_FALSE(view.FireScriptCall("playCurrentApp", {}, result));
    EXPECT_EQ(recorder.mCalls, std::vector<std::string>{"playCurrentApp:2"});
    // Taken off while both objects still exist: recorder is destroyed before server, which would
    // otherwise be left holding a dead pointer.
    server.RemoveHandler(&recorder, kMsgWebPageLoaded, -9999);
    Zo::Messaging::SetMessageServer(previous);
}

} // namespace
