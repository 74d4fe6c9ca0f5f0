/*
 * Runs a batch window over a number of parts and compares the part numbers each step hands to its
 * callback with a table. Reset takes the batch size from the settings and must come before the
 * first Step, because the window keeps its start between runs. Step returns whether parts remain.
 */
#include "bake/stages/batches/PartBatches.h"

#include "app/kernel/PropertyList.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace BakeBatches;

namespace {

// The parts each step prepares until no parts remain.
std::vector<std::vector<uint32_t>> RunSteps(PartBatchWindow& window, uint32_t partCount)
{
    std::vector<std::vector<uint32_t>> steps;
    bool more = true;
    // The cap ends the loop if Step never reports the end; the surplus steps then fail the
    // comparison.
    while (more && steps.size() < 100) {
        // Added before the call, so a step that prepares nothing shows as an empty row, as with 0
        // parts.
        steps.emplace_back();
        more = window.Step(partCount, [&](uint32_t part) { steps.back().push_back(part); });
    }
    return steps;
}

std::vector<uint32_t> Range(uint32_t begin, uint32_t end)
{
    std::vector<uint32_t> out;
    for (uint32_t i = begin; i < end; ++i)
        out.push_back(i);
    return out;
}

TEST(PartBatches, EachStepPreparesOneBatchOfSixteenPartsByDefault)
{
    // Sixteen parts take one step, not two: Step reports the end as soon as the last part is
    // prepared.
    const struct
    {
        std::optional<int32_t> setting;
        uint32_t parts;
        std::vector<std::vector<uint32_t>> steps;
    } cases[] = {
        {std::nullopt, 40, {Range(0, 16), Range(16, 32), Range(32, 40)}},
        {std::nullopt, 16, {Range(0, 16)}},
        {std::nullopt, 0, {{}}},
        {5, 12, {Range(0, 5), Range(5, 10), Range(10, 12)}},
        // A size below 1 would never advance: one part per step.
        {0, 3, {{0}, {1}, {2}}},
        {-4, 2, {{0}, {1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << (c.setting ? *c.setting : 16) << ", parts " << c.parts);
        cPropertyList* settings = new cPropertyList;
        settings->AddRef();
        if (c.setting) {
            ZoVariant value;
            value.SetInt32(*c.setting);
            ASSERT_TRUE(settings->SetProperty(kPropBatchSize, value));
        }
        PartBatchWindow window;
        window.mStart = 7; // left from an earlier bake
        window.Reset(settings);
        EXPECT_EQ(RunSteps(window, c.parts), c.steps);
        settings->Release();
    }
}

TEST(PartBatches, WithoutSettingsOrWithAnotherTypeTheSizeIsSixteen)
{
    EXPECT_EQ(GetBatchSize(nullptr), 16);
    cPropertyList* settings = new cPropertyList;
    settings->AddRef();
    ZoVariant value;
    // A float setting is not converted: the size is 16, not 4.
    value.SetFloat(4);
    ASSERT_TRUE(settings->SetProperty(kPropBatchSize, value));
    EXPECT_EQ(GetBatchSize(settings), 16);
    settings->Release();
}

} // namespace
