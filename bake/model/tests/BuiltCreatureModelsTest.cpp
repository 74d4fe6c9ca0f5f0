// The program's creature model loader: a key it does not know, or a creature whose editor model
// cannot be had, is refused; a failed build is tried once and said once.
#include "bake/model/BuiltCreatureModels.h"

#include "app/kernel/AppLog.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

size_t CountLines(const std::string& text)
{
    const auto& lines = AppLogLines();
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

TEST(BuiltCreatureModelsTest, UnknownKeysAndCreaturesThatCannotBeBuiltAreRefusedAndTriedOnce)
{
    AppLogCapture(true);
    const Zo::Test::tOnScopeEnd endCapture{[&] { AppLogCapture(false); }};
    cBuiltCreatureModels models;
    // No resource manager answers for the editor model in this test.
    models.AddCreature({0x11, 0, 0x22}, {0x33, 0x2B978C46u, 0x44}, "the test creature");
    EXPECT_EQ(models.CountCreatures(), 1u);
    ICreatureModel* model = reinterpret_cast<ICreatureModel*>(1);
    EXPECT_FALSE(models.LoadCreatureModelByKey({0x12, 0x2B978C46u, 0x22}, &model, kCreatureModelLoadForRig));
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(models.Find({0x11, 0, 0x22}), nullptr) << "nothing is built before it is asked for";

    const size_t before = CountLines("creature models: the test creature not built");
    // The type of the key is not compared: the animation runtime asks with its own.
    model = reinterpret_cast<ICreatureModel*>(1);
    EXPECT_FALSE(models.LoadCreatureModelByKey({0x11, 0x2B978C46u, 0x22}, &model, kCreatureModelLoadForRig));
    EXPECT_EQ(model, nullptr);
    const BuiltCreatureSummary* summary = models.Find({0x11, 0x12345678u, 0x22});
    ASSERT_NE(summary, nullptr);
    EXPECT_FALSE(summary->mBuilt);
    EXPECT_EQ(summary->mWhy, "its editor model does not load");
    EXPECT_EQ(models.GetRig({0x11, 0, 0x22}), nullptr);
    EXPECT_FALSE(models.LoadCreatureModelByKey({0x11, 0, 0x22}, &model, 0));
    EXPECT_EQ(CountLines("creature models: the test creature not built as 0x00000022!0x00000011: its editor model "
                         "does not load"),
              before + 1);

    // Clearing forgets the attempt: the next request tries again.
    models.Clear();
    EXPECT_EQ(models.Find({0x11, 0, 0x22}), nullptr);
    EXPECT_FALSE(models.LoadCreatureModelByKey({0x11, 0, 0x22}, &model, 0));
    EXPECT_EQ(CountLines("creature models: the test creature not built"), before + 2);
}

} // namespace
