#include "ObjectTestSupport.h"

#include "audio/patches/Canvas.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoPd {
namespace {

using PdTest::cObjectFixture;
using Lines = std::vector<std::string>;

class ListObjectsTest : public ::testing::Test, public cObjectFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(engine.ready); }
};

struct Input
{
    int inlet;
    const char* message;
};

struct ListCase
{
    const char* box;
    int outlets;
    std::vector<Input> inputs;
    Lines expected;
};

TEST_F(ListObjectsTest, OperationsJoinSplitAndReshape)
{
    const ListCase cases[] = {
        {"list append 1 2", 1, {{0, "3 4"}, {0, "foo 5"}, {0, "bang"}}, {"out0: 3 4 1 2", "out0: list foo 5 1 2", "out0: 1 2"}},
        {"list prepend 1 2", 1, {{0, "3 4"}, {0, "foo 5"}}, {"out0: 1 2 3 4", "out0: 1 2 foo 5"}},
        {"list append 1", 1, {{1, "7 8"}, {1, "bar 9"}, {0, "0"}}, {"out0: 0 bar 9"}},
        {"list 5 6", 1, {{0, "bang"}}, {"out0: 5 6"}},
        {"list", 1, {{0, "a b"}}, {"out0: list a b"}},
        {"list split 2", 3, {{0, "1 2 3"}, {0, "1"}, {0, "1 2"}},
         {"out1: 3", "out0: 1 2", "out2: 1", "out1: bang", "out0: 1 2"}},
        {"list split", 3, {{1, "-4"}, {0, "7 8"}}, {"out1: 7 8", "out0: bang"}},
        {"list split 1", 3, {{0, "foo 2"}}, {"out1: 2", "out0: symbol foo"}},
        {"list trim", 1, {{0, "list foo 1"}, {0, "1 2"}, {0, "bar 3"}}, {"out0: foo 1", "out0: 1 2", "out0: bar 3"}},
        {"list message set", 1, {{0, "1 2"}, {1, "symbol go"}, {0, "bang"}}, {"out0: set 1 2", "out0: go"}},
        {"list message", 1, {{0, "list foo 3"}, {0, "1"}, {0, "bang"}}, {"out0: foo 3"}},
    };
    for (const ListCase& c : cases)
    {
        SCOPED_TRACE(c.box);
        t_object* box = Box(c.box, c.outlets);
        ASSERT_NE(box, nullptr);
        for (const Input& in : c.inputs)
            Send(box, in.message, in.inlet);
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(ListObjectsTest, AnUnknownOperationCreatesNothing)
{
    EXPECT_EQ(Box("list bogus"), nullptr);
    t_object* box = Box("list split 2");
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->cls->helpName.text, "list");
}

TEST_F(ListObjectsTest, LongListsJoinLikeShortOnes)
{
    t_object* box = Box("list append 1000");
    ASSERT_NE(box, nullptr);
    for (int n : {10, 150})
    {
        std::vector<t_atom> in;
        for (int i = 0; i < n; ++i)
            in.push_back(FloatAtom(float(i)));
        const size_t before = engine.engine.allocator.Blocks("ZoPd/t_list_atoms");
        SendList(box, n, in.data());
        ASSERT_EQ(received.size(), 1u);
        std::vector<float> expected(n + 1);
        for (int i = 0; i < n; ++i)
            expected[size_t(i)] = float(i);
        expected[size_t(n)] = 1000.0f;
        EXPECT_EQ(received[0].floats, expected);
        // The temporary array of a long list is given back after the output.
        EXPECT_EQ(engine.engine.allocator.Blocks("ZoPd/t_list_atoms"), before);
        received.clear();
    }
}

TEST_F(ListObjectsTest, AListThatGrowsInALoopSpendsItsBudgetByItsLength)
{
    // "list append" of eight atoms fed its own output through "t l l", whose right outlet shows
    // each pass to the probe first. Pass k carries 8k atoms over three deliveries of 1 + k each
    // (one more for every eight atoms): passes 1 to 24 take 3 * 24 * 27 / 2 = 972 of a budget of
    // 1,000, and pass 25 reaches the probe with the 28 left but goes no further. Counted one a
    // delivery, the loop would have run 333 passes, to 2,664 atoms.
    SetDeliveryBudget(1000);
    t_canvas* c = Patch("#N canvas 0 0 450 300 12;\n#X obj 10 10 list append 1 2 3 4 5 6 7 8;\n#X obj 10 40 t l l;\n"
                        "#X obj 10 70 probe n;\n#X connect 0 0 1 0;\n#X connect 1 1 2 0;\n#X connect 1 0 0 0;\n");
    ASSERT_NE(c, nullptr);
    SendBang(c->objects);
    SetDeliveryBudget(kMaxDeliveriesPerMessage);
    const Lines lines = Take();
    ASSERT_EQ(lines.size(), 25u);
    std::string last = "n:";
    for (int i = 0; i < 25; ++i)
        for (int a = 1; a <= 8; ++a)
            last += " " + std::to_string(a);
    EXPECT_EQ(lines.back(), last);
}

} // namespace
} // namespace ZoPd
