/*
 * Tests a registry of light samples and lights, both with a lighting environment behind it and
 * with none. PointLighting takes the environment's place: it logs the calls it receives and stores
 * a point's x in the record, so a sample's value can be traced to its position. Samples are read
 * after UpdateSamples, and the log shows which requests the registry passed on.
 */
#include "graphics/lighting/ILightingEnvironment.h"
#include "graphics/world/LightSampleRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lighting whose record at a point holds the point's x as its first word.
class PointLighting final : public ILightingEnvironment
{
public:
    std::vector<std::string> mLog;
    // Owns the records until the test ends, so their addresses stay valid while the vector grows
    // and after a release.
    std::vector<std::unique_ptr<float[]>> mRecords;
    int32_t AddRef() override { return ++mRefs; }
    // Only counts: the object is a local of the test and must not delete itself.
    int32_t Release() override { return --mRefs; }
    int32_t AddLight(const float* position, const float* colour, float intensity, float radius) override
    {
        mLog.push_back("light " + std::to_string(int(position[0])) + " " + std::to_string(int(colour[1])) + " " +
                       std::to_string(int(intensity)) + " " + std::to_string(int(radius)));
        // A fixed handle, which the tests expect back from the registry and in later calls.
        return 7;
    }
    void MoveLight(int32_t light, const float* position) override
    {
        mLog.push_back("move light " + std::to_string(light) + " " + std::to_string(int(position[0])));
    }
    void RemoveLight(int32_t light) override { mLog.push_back("remove light " + std::to_string(light)); }
    void* AcquireModelLighting(float, const float centre[3], const void*) override
    {
        mRecords.push_back(std::make_unique<float[]>(4));
        mRecords.back()[0] = centre[0];
        mLog.push_back("acquire");
        return mRecords.back().get();
    }
    void MoveModelLighting(float, const float centre[3], void* record) override
    {
        static_cast<float*>(record)[0] = centre[0];
        mLog.push_back("move");
    }
    void ReleaseModelLighting(void*) override { mLog.push_back("release"); }
    void Prepare(IViewer*) override {}
    int32_t mRefs = 1;
};

TEST(LightSampleRegistryTest, WithoutLightingEverySampleReadsOne)
{
    auto* registry = new cLightSampleRegistry;
    const float point[3] = {4, 5, 6};
    cLightSample* sample = registry->AddSample(point);
    registry->UpdateSamples(nullptr);
    EXPECT_EQ(sample->mValue, 1.0f);
    EXPECT_EQ(sample->mWeight, 1.0f);
    EXPECT_EQ(sample->mPoint[2], 6.0f);
    registry->RemoveSample(sample);
    EXPECT_EQ(registry->GetSampleCount(), 0u);
    registry->RemoveSample(sample); // already gone: nothing happens
    EXPECT_EQ(registry->Release(), 0);
}

TEST(LightSampleRegistryTest, ValuesComeFromTheLightingRecordAtThePoint)
{
    PointLighting lighting;
    auto* registry = new cLightSampleRegistry(&lighting);
    // Both values are exact in binary, so they can be compared for equality.
    const float a[3] = {0.25f, 0, 0}, b[3] = {0.75f, 0, 0};
    cLightSample* sample = registry->AddSample(a);
    registry->UpdateSamples(nullptr);
    EXPECT_EQ(sample->mValue, 0.25f);
    registry->MoveSample(sample, b);
    registry->UpdateSamples(nullptr);
    EXPECT_EQ(sample->mValue, 0.75f);
    registry->RemoveSample(sample);
    // There is a single acquire for two updates: moving the sample keeps its record and refreshes
    // it in place.
    EXPECT_EQ(lighting.mLog, (std::vector<std::string>{"acquire", "move", "release"}));
    EXPECT_EQ(registry->Release(), 0);
    // The count is back at its starting 1, so the registry has returned any reference it took.
    EXPECT_EQ(lighting.mRefs, 1);
}

} // namespace

TEST(LightSampleRegistryTest, LightsGoToTheLightingAndNowhereWithoutIt)
{
    const float colour[3] = {1, 2, 3}, at[3] = {4, 0, 0}, moved[3] = {9, 0, 0};
    auto* alone = new cLightSampleRegistry;
    // Without lighting there is no light to name, and -1 says so; moving or removing -1 must then
    // be harmless.
    EXPECT_EQ(alone->AddLight(colour, 5.0f, 6.0f, at), -1);
    alone->MoveLight(-1, moved);
    alone->RemoveLight(-1);
    EXPECT_EQ(alone->Release(), 0);

    PointLighting lighting;
    auto* registry = new cLightSampleRegistry(&lighting);
    const int32_t light = registry->AddLight(colour, 5.0f, 6.0f, at);
    EXPECT_EQ(light, 7);
    registry->MoveLight(light, moved);
    registry->RemoveLight(light);
    registry->RemoveLight(-1); // no light: nothing is asked
    // The registry takes the position last and the environment takes it first. The entry "light 4
    // 2 5 6" confirms the reordering: position x, the second colour component, intensity, radius.
    EXPECT_EQ(lighting.mLog, (std::vector<std::string>{"light 4 2 5 6", "move light 7 9", "remove light 7"}));
    // The registry goes before the local lighting it was given.
    EXPECT_EQ(registry->Release(), 0);
}
