// Script results built in a view's pool of engine values: which values each array takes, what
// the engine allocates and frees for arrays that do not fit, and what reaches the page.
#include "web/webkit/WebView.h"

#include "compat/webengine/HeadlessWebEngine.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "web/webkit/WebJSValueNode.h"
#include "web/webkit/WebKitHost.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace ZoWebKit;

namespace {

WebJSValueNode Number(double number)
{
    WebJSValueNode node;
    node.value = cVariant(14, sizeof number, &number);
    return node;
}

WebJSValueNode Array(std::vector<WebJSValueNode> children)
{
    WebJSValueNode node;
    node.array = true;
    node.children = std::move(children);
    return node;
}

// An array of count numbers first, first + 1, ...
WebJSValueNode Numbers(int first, int count)
{
    std::vector<WebJSValueNode> children;
    for (int i = 0; i < count; ++i)
        children.push_back(Number(first + i));
    return Array(std::move(children));
}

// "first,first+1,...": the expected text of Numbers(first, count).
std::string Sequence(int first, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + std::to_string(first + i);
    return text;
}

// A value as the page would print it: numbers, "u" for undefined, [..] for arrays.
std::string Text(const WebJSValue& value)
{
    switch (value.type)
    {
    case WebJSType::kNumber:
        return std::to_string(int64_t(value.number));
    case WebJSType::kBool:
        return value.boolean ? "true" : "false";
    case WebJSType::kArray:
    {
        std::string text = "[";
        for (size_t i = 0; i < value.elements.size(); ++i)
            text += (i ? "," : "") + Text(value.elements[i]);
        return text + "]";
    }
    default:
        return "u";
    }
}

// Answers every call with the node it was given.
struct Answer : IWebJavaScriptCallback
{
    void Call(const std::string&, const std::vector<WebJSValueNode>&, WebJSValueNode& result) override
    {
        result = mNode;
    }
    WebJSValueNode mNode;
};

class WebViewScriptValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetWebEngineLibraryPath(QmTest::TestPath("QM_WEB_ENGINE_LIBRARY"));
        SetWebKitHostServices({});
        mPrevious = Zo::Messaging::SetMessageServer(&mServer);
        ASSERT_TRUE(mView.Init(false));
        ASSERT_TRUE(mView.BindScriptFunction("get", &mAnswer));
        // The view's pool is the engine's only live block of values.
        ASSERT_EQ(Engine().LiveValueBlocks().size(), 1u);
        ASSERT_EQ(Engine().LiveValueBlocks()[0].count, 20u);
        mPool = Engine().LiveValueBlocks()[0].number;
        mNextBlock = mPool + 1;
    }
    void TearDown() override
    {
        mView.Shutdown();
        Zo::Messaging::SetMessageServer(mPrevious);
        SetWebKitHostServices({});
    }
    HeadlessWebEngine& Engine() { return static_cast<HeadlessWebEngine&>(*GetWebKitHost().Engine()); }
    HeadlessWebView& EngineView() { return static_cast<HeadlessWebView&>(*mView.EngineView()); }

    // The page calls "get", answered with node; the engine's value operations are in ops.
    WebJSValue Call(const WebJSValueNode& node, std::vector<std::string>& ops)
    {
        mAnswer.mNode = node;
        Engine().ClearCallLog();
        WebJSValue result;
        EXPECT_TRUE(EngineView().FireScriptCall("get", {}, result));
        ops.clear();
        for (const std::string& line : Engine().CallLog())
            if (line.rfind("AllocateValues(", 0) == 0 || line.rfind("MakeArray(", 0) == 0 ||
                line.rfind("FreeValues(", 0) == 0)
                ops.push_back(line);
        return result;
    }
    // "#P" names the pool's block, "#Q" the next block the engine hands out (blocks are
    // numbered on over the engine's life); each allocation in lines moves the next block on.
    std::vector<std::string> Named(std::vector<std::string> lines)
    {
        const int32_t next = mNextBlock;
        for (std::string& line : lines)
        {
            if (line.find(")=#Q") != std::string::npos)
                ++mNextBlock;
            for (const auto& [from, to] : {std::pair<std::string, int32_t>{"#P", mPool}, {"#Q", next}})
                for (size_t at; (at = line.find(from)) != std::string::npos;)
                    line.replace(at, from.size(), "#" + std::to_string(to));
        }
        return lines;
    }

    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPrevious = nullptr;
    cWebView mView{64, 32, false};
    Answer mAnswer;
    int32_t mPool = 0;
    int32_t mNextBlock = 0;
};

TEST_F(WebViewScriptValuesTest, ArraysTakeThePoolWhileItLastsAndEngineValuesBeyondIt)
{
    struct Case
    {
        const char* name;
        WebJSValueNode node;
        std::string page;
        std::vector<std::string> ops;
    } cases[] = {
        {"empty", Array({}), "[]", {"MakeArray(none,0)"}},
        {"20 numbers fill the pool", Numbers(1, 20), "[" + Sequence(1, 20) + "]", {"MakeArray(#P[0],20)"}},
        {"21 numbers", Numbers(1, 21), "[" + Sequence(1, 21) + "]",
         {"AllocateValues(21)=#Q", "MakeArray(#Q[0],21)", "FreeValues(#Q)"}},
        {"25 numbers", Numbers(1, 25), "[" + Sequence(1, 25) + "]",
         {"AllocateValues(25)=#Q", "MakeArray(#Q[0],25)", "FreeValues(#Q)"}},
        // Outer level 0-2, the inner arrays 3-7, 8-12 and 13-17.
        {"3 arrays of 5", Array({Numbers(1, 5), Numbers(6, 5), Numbers(11, 5)}),
         "[[" + Sequence(1, 5) + "],[" + Sequence(6, 5) + "],[" + Sequence(11, 5) + "]]",
         {"MakeArray(#P[3],5)", "MakeArray(#P[8],5)", "MakeArray(#P[13],5)", "MakeArray(#P[0],3)"}},
        // Outer 0-1, the first inner 2-11; the second (12 + 10 > 20) takes engine values.
        {"2 arrays of 10", Array({Numbers(1, 10), Numbers(11, 10)}),
         "[[" + Sequence(1, 10) + "],[" + Sequence(11, 10) + "]]",
         {"MakeArray(#P[2],10)", "AllocateValues(10)=#Q", "MakeArray(#Q[0],10)", "FreeValues(#Q)",
          "MakeArray(#P[0],2)"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> ops;
        const WebJSValue result = Call(c.node, ops);
        EXPECT_EQ(Text(result), c.page) << c.name;
        EXPECT_EQ(ops, Named(c.ops)) << c.name;
        // Only the pool stays.
        ASSERT_EQ(Engine().LiveValueBlocks().size(), 1u) << c.name;
        EXPECT_EQ(Engine().LiveValueBlocks()[0].number, mPool) << c.name;
        EXPECT_TRUE(Engine().Errors().empty()) << c.name;
    }
}

TEST_F(WebViewScriptValuesTest, NothingOfAnEarlierResultShowsThroughThePool)
{
    std::vector<std::string> ops;
    EXPECT_EQ(Text(Call(Numbers(7, 2), ops)), "[7,8]");
    // A value the page cannot take (a variant type with no engine form) arrives undefined, not
    // as the 7 the pool value held from the call before.
    WebJSValueNode unknown;
    const uint32_t bits = 5;
    unknown.value = cVariant(0x21, sizeof bits, &bits);
    EXPECT_EQ(Text(Call(Array({unknown, Number(9)}), ops)), "[u,9]");
}

TEST_F(WebViewScriptValuesTest, AnArrayTheEngineCannotGiveValuesForArrivesUndefined)
{
    Engine().FailValueAllocations(true);
    std::vector<std::string> ops;
    const WebJSValue result = Call(Array({Numbers(1, 3), Numbers(1, 25)}), ops);
    EXPECT_EQ(Text(result), "[[1,2,3],u]");
    EXPECT_EQ(ops, Named({"MakeArray(#P[2],3)", "AllocateValues(25)=null", "MakeArray(#P[0],2)"}));
    EXPECT_EQ(Engine().LiveValueBlocks().size(), 1u);
}

TEST_F(WebViewScriptValuesTest, EvaluationsArriveInTheFirstPoolValue)
{
    WebJSValue answer;
    answer.type = WebJSType::kArray;
    answer.elements.resize(2);
    answer.elements[0].type = WebJSType::kNumber;
    answer.elements[0].number = 4;
    answer.elements[1].type = WebJSType::kBool;
    answer.elements[1].boolean = true;
    Engine().AnswerEvaluation(u"pair()", answer);

    WebJSValueNode node;
    ASSERT_TRUE(mView.EvaluateScript("pair()", node));
    EXPECT_EQ(Engine().DescribeValue(EngineView().LastEvaluationTarget()), "#" + std::to_string(mPool) + "[0]");
    ASSERT_TRUE(node.array);
    ASSERT_EQ(node.children.size(), 2u);
    EXPECT_EQ(node.children[0].value.GetType(), 14);
    EXPECT_EQ(node.children[1].value.GetType(), 1);

    // A script call reuses the pool; the node keeps what it received.
    std::vector<std::string> ops;
    Call(Numbers(1, 20), ops);
    double number = 0;
    std::memcpy(&number, node.children[0].value.GetData(), sizeof number);
    EXPECT_EQ(number, 4.0);
}

TEST_F(WebViewScriptValuesTest, EachViewTakesItsPoolAtInitAndGivesItBackAtShutdown)
{
    cWebView second(8, 8, false);
    Engine().ClearCallLog();
    ASSERT_TRUE(second.Init(false));
    ASSERT_EQ(Engine().LiveValueBlocks().size(), 2u);
    const int32_t block = Engine().LiveValueBlocks()[1].number;
    EXPECT_EQ(Engine().LiveValueBlocks()[1].count, 20u);
    second.Shutdown();
    const auto& log = Engine().CallLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "FreeValues(#" + std::to_string(block) + ")"), log.end());
    ASSERT_EQ(Engine().LiveValueBlocks().size(), 1u);
    EXPECT_EQ(Engine().LiveValueBlocks()[0].number, mPool);
    EXPECT_TRUE(Engine().Errors().empty());
}

} // namespace
