/*
 * Evaluates the property functions as expression text and checks the results: values by name, from
 * the App list or from a list given by its key, and the helpers hash, fourCC and guid. The fixture
 * registers the functions with a parser, gives a fake manager the names, and puts three values
 * into the shared App list, which TearDown removes again.
 */
#include "app/kernel/PropertyFunctions.h"

#include "app/kernel/DirectPropertyList.h"

#include "FakePropertyManager.h"

#include "app/script/linescript/Evaluator.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

namespace {

// These ids lie far above the App list's 98 direct ids, so their values are kept as entries and
// need no declared type.
constexpr uint32_t kSpeed = 0x7001, kCount = 0x7002, kOn = 0x7003, kParentOnly = 0x7004;

class PropertyFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mParser = LineScript::CreateParser();
        mParser->AddRef();
        RegisterPropertyFunctions(mParser);
        mManager.Name("speed", kSpeed);
        mManager.Name("count", kCount);
        mManager.Name("on", kOn);
        // Has a name but no App value, so TearDown need not remove it.
        mManager.Name("inherited", kParentOnly);
        AppPropertyList().SetProperty(kSpeed, ZoVariant(2.75f));
        AppPropertyList().SetProperty(kCount, ZoVariant(int32_t(-3)));
        AppPropertyList().SetProperty(kOn, ZoVariant(true));
    }
    void TearDown() override
    {
        for (uint32_t id : {kSpeed, kCount, kOn})
            AppPropertyList().RemoveProperty(id);
        mParser->Release();
    }
    LineScript::Evaluator& Eval() { return mParser->GetEvaluator(); }

    KernelTest::FakePropertyManager mManager;
    LineScript::Parser* mParser = nullptr;
};

TEST_F(PropertyFunctions, AppPropertiesByName)
{
    EXPECT_TRUE(Eval().ParseBool("hasProp(speed)"));
    EXPECT_FALSE(Eval().ParseBool("hasProp(nothing)"));
    EXPECT_TRUE(Eval().ParseBool("boolProp(on)"));
    EXPECT_EQ(Eval().ParseInt("intProp(count)"), -3);
    EXPECT_EQ(Eval().ParseInt("intProp(speed)"), 0); // a float is not an int
    EXPECT_EQ(Eval().ParseReal("floatProp(count)"), 0.0f);
    EXPECT_EQ(Eval().ParseReal("floatProp(speed)"), 2.75f);
    // Here the conversion comes after the call: floatProp gives 2.75 and ParseInt cuts it to 2,
    // whereas intProp refuses the stored float and gives 0.
    EXPECT_EQ(Eval().ParseInt("floatProp(speed)"), 2);
    EXPECT_EQ(Eval().ParseInt("propID(SPEED)"), int32_t(kSpeed));
    EXPECT_EQ(Eval().ParseInt("propID(unknown)"), 0);
}

TEST_F(PropertyFunctions, ListsOfTheManagerByKey)
{
    KernelTest::Held<cPropertyList> parent;
    parent->SetProperty(kParentOnly, ZoVariant(false));
    KernelTest::Held<cPropertyList> list;
    // The key is instance 2, type 0, group 1; the expressions below write the group first,
    // 0x1!0x2.
    list->SetResourceKey({2, 0, 1});
    list->SetProperty(kOn, ZoVariant(true));
    list->SetParent(parent.get());
    mManager.Add(list.get());
    EXPECT_TRUE(Eval().ParseBool("boolProp(0x00000001!0x00000002.prop, on)"));
    // The value sits in the parent and is false: hasProp tells whether the property is found, not
    // what it holds.
    EXPECT_TRUE(Eval().ParseBool("hasProp(0x00000001!0x00000002.prop, inherited)"));
    EXPECT_FALSE(Eval().ParseBool("boolProp(0x00000001!0x00000003.prop, on)")); // no such list
    list->SetParent(nullptr);
}

TEST_F(PropertyFunctions, HashFourCCAndGuid)
{
    EXPECT_EQ(Eval().ParseInt("hash(Foo)"), Eval().ParseInt("hash(foo)"));
    EXPECT_EQ(uint32_t(Eval().ParseInt("hash(generic0)")), 0x52194810u);
    // The first letter goes into the lowest byte: 'a' is 0x61 and 'd' is 0x64, so abcd reads
    // 0x64636261.
    EXPECT_EQ(uint32_t(Eval().ParseInt("fourCC(abcd)")), 0x64636261u);
    EXPECT_EQ(Eval().ParseInt("fourCC(ab"), 0);
    EXPECT_THROW(Eval().ParseInt("fourCC( abcd)"), Zo::LineScript::cError);
    EXPECT_GT(Eval().ParseInt("guid()"), 0); // seconds since 2005
}

} // namespace
