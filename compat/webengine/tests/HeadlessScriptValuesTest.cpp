// The headless engine's script values: blocks it hands out and takes back, and arrays made of
// copies of values.
#include "compat/webengine/HeadlessWebEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZoWebKit;

namespace {

TEST(HeadlessScriptValuesTest, BlocksAreNamedInTheLogAndAWrongFreeIsRefused)
{
    HeadlessWebEngine engine;
    // An empty request gives null but is still logged, and it uses up no block number: the next
    // block is #1.
    EXPECT_EQ(engine.AllocateValues(0), nullptr);
    WebJSValue* first = engine.AllocateValues(3);
    WebJSValue* second = engine.AllocateValues(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first[2].type, WebJSType::kUndefined);
    // A value is named by its block's number, counted from 1, and its index inside the block.
    EXPECT_EQ(engine.DescribeValue(first + 2), "#1[2]");
    EXPECT_EQ(engine.DescribeValue(second), "#2[0]");
    WebJSValue own;
    EXPECT_EQ(engine.DescribeValue(&own), "caller");
    // Only this one name is ruled out, because the address just past a block may happen to belong
    // to something else.
    EXPECT_NE(engine.DescribeValue(first + 3), "#1[3]") << "one past the block is not in it";

    // A free with another count, or of a value inside a block, keeps the block.
    engine.FreeValues(first, 2);
    engine.FreeValues(first + 1, 2);
    // Refused frees show up as errors and not in the call log, which is why the log checked below
    // holds a single FreeValues line.
    EXPECT_EQ(engine.Errors(), (std::vector<std::string>{"Bad free|3|0", "Bad free|3|0"}));
    ASSERT_EQ(engine.LiveValueBlocks().size(), 2u);
    engine.FreeValues(first, 3);
    ASSERT_EQ(engine.LiveValueBlocks().size(), 1u);
    EXPECT_EQ(engine.LiveValueBlocks()[0].number, 2);

    engine.FailValueAllocations(true);
    EXPECT_EQ(engine.AllocateValues(4), nullptr);
    engine.FailValueAllocations(false);
    // The failed allocation took no number either, so this block is #3.
    EXPECT_NE(engine.AllocateValues(4), nullptr) << "left for the engine's end to free";

    const auto& log = engine.CallLog();
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.end()),
              (std::vector<std::string>{"AllocateValues(0)=null", "AllocateValues(3)=#1", "AllocateValues(2)=#2",
                                        "FreeValues(#1)", "AllocateValues(4)=null", "AllocateValues(4)=#3"}));
}

TEST(HeadlessScriptValuesTest, AnArrayHoldsCopiesEvenWhenItsTargetIsOneOfItsValues)
{
    HeadlessWebEngine engine;
    WebJSValue* values = engine.AllocateValues(2);
    ASSERT_NE(values, nullptr);
    values[0].type = WebJSType::kString;
    values[0].string.text = u"kept";
    values[1].type = WebJSType::kNumber;
    values[1].number = 2;

    WebJSValue target;
    target.type = WebJSType::kString;
    target.string.text = u"old";
    engine.MakeArray(target, values, 2);
    // The target is also the first source value. The copies have to be made before it is
    // overwritten, or element 0 would no longer be the string "kept".
    engine.MakeArray(values[0], values, 2);
    ASSERT_EQ(values[0].type, WebJSType::kArray);
    ASSERT_EQ(values[0].elements.size(), 2u);
    EXPECT_EQ(values[0].elements[0].string.text, u"kept");
    // Freed before target is checked, so target passes only if its elements are copies of their
    // own.
    engine.FreeValues(values, 2);

    ASSERT_EQ(target.type, WebJSType::kArray);
    EXPECT_TRUE(target.string.text.empty());
    ASSERT_EQ(target.elements.size(), 2u);
    EXPECT_EQ(target.elements[0].string.text, u"kept");
    EXPECT_EQ(target.elements[1].number, 2.0);
    EXPECT_TRUE(engine.Errors().empty());
}

} // namespace
