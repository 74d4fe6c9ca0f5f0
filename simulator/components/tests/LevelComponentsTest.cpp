// The components made from level markers: map cameras, graphics and grass controls with the
// far clip plane, and camera components.

#include "simulator/components/CameraComponent.h"
#include "simulator/components/GraphicsControl.h"
#include "simulator/components/MapCamera.h"
#include "simulator/components/tests/LevelTestSupport.h"
#include "simulator/core/ComponentPool.h"

namespace {

using namespace OV;

// Tests attach data records to a marker first and place an object from it afterwards, because the
// components take their values at creation. The noun decides which component is made, and the
// object's pointer to it is null when none was.
class LevelComponentsTest : public LevelFixture
{
protected:
    // The marker and the returned pointer share one record, so fields written after this call
    // still reach the marker, as long as the object has not been placed yet.
    cGraphicsData* GraphicsData(cTarnMarker* marker)
    {
        auto* data = ArenaRecord<cGraphicsData>();
        marker->mGraphicsData.Set(data);
        return data;
    }
    cGameObject* GraphicsControl(const cTarnMarker* marker, float x = 0.0f, float y = 0.0f, float z = 0.0f)
    {
        return Place(NounOf(cGraphicsControl::kTypeId), marker, x, y, z);
    }
};

TEST_F(LevelComponentsTest, AGraphicsControlWithoutDataIsAllZeroAndNotGlobal)
{
    cGameObject* object = GraphicsControl(Marker());
    ASSERT_NE(object->mGraphicsControl, nullptr);
    const auto* control = static_cast<const cGraphicsControl*>(object->mGraphicsControl);
    const cGraphicsData zero{};
    // Comparing bytes covers each field at once, including fields added to the record later.
    EXPECT_EQ(std::memcmp(&control->mData, &zero, sizeof zero), 0);
    EXPECT_EQ(control->mOwner, object);
    EXPECT_EQ(cGraphicsControl::GetGlobal(), nullptr);
}

// Both controls come from the same marker, so only the order of creation separates them. When the
// second is destroyed the first stays alive but is not promoted, and there is no global control
// until another is created.
TEST_F(LevelComponentsTest, TheLatestGlobalControlWinsAndDestroyingItLeavesNone)
{
    cTarnMarker* marker = Marker();
    GraphicsData(marker)->mGlobal = true;
    cGameObject* first = GraphicsControl(marker);
    cGameObject* second = GraphicsControl(marker);
    EXPECT_EQ(cGraphicsControl::GetGlobal(), second->mGraphicsControl);
    mOwner->DestroyObject(second->mHandle);
    EXPECT_EQ(cGraphicsControl::GetGlobal(), nullptr);
    EXPECT_NE(first->mGraphicsControl, nullptr);
}

TEST_F(LevelComponentsTest, DestroyingTheSimulatorForgetsItsGlobalControl)
{
    auto* owner = new SimTest::cTestObjectManager();
    cGameSimulator* other = cGameSimulator::Create(owner, 1, true, cSimulatorNeighbours{});
    // The second simulator is made current before its object is created, so that the control is
    // made under it and not under the fixture's simulator.
    cGameSimulator::SetCurrent(other);
    cTarnMarker* marker = Marker();
    GraphicsData(marker)->mGlobal = true;
    Gameplay::cObjectCreateRequest request;
    request.mNoun = NounOf(cGraphicsControl::kTypeId);
    request.mCreateData = marker;
    owner->CreateObject(request);
    // Without a global control at this point, the null expected at the end would prove nothing.
    ASSERT_NE(cGraphicsControl::GetGlobal(), nullptr);
    cGameSimulator::Destroy(other);
    // The fixture's simulator becomes current again because the destroyed one must not stay so,
    // and the fixture's teardown still has to run.
    cGameSimulator::SetCurrent(mSim);
    EXPECT_EQ(cGraphicsControl::GetGlobal(), nullptr);
}

TEST_F(LevelComponentsTest, TheSeventeenthGraphicsControlIsRefused)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NE(GraphicsControl(Marker())->mGraphicsControl, nullptr) << i;
    // The object itself is still created. Only its component is missing, so users of
    // mGraphicsControl have to check for null.
    EXPECT_EQ(GraphicsControl(Marker())->mGraphicsControl, nullptr);
}

TEST_F(LevelComponentsTest, AnotherNounTypeGetsNoControl)
{
    cGameObject* object = Place(NounOf(cGrassControl::kTypeId), Marker());
    EXPECT_EQ(object->mGraphicsControl, nullptr);
    EXPECT_NE(object->mGrassControl, nullptr);
}

// Each volume pulls the running value towards its own by a weight w = (radius - d) / (radius -
// radius x inner + 0.001), and the next volume starts from that result. The order therefore
// matters: A then B ends near 50.015, while B then A would end near 199.985.
TEST_F(LevelComponentsTest, TheFarClipBlendsTheGlobalValueAndTwoVolumesInPoolOrder)
{
    const cOVVector3 camera{0.0f, 0.0f, 50.0f};
    // The first argument is the fallback and comes back unchanged. The later calls pass 77 too,
    // but a global control then supplies the starting value of 100, so 77 has no effect on the
    // result.
    EXPECT_EQ(cGraphicsControl::GetFarClip(77.0f, camera, nullptr), 77.0f) << "no global control";

    cTarnMarker* global = Marker();
    GraphicsData(global)->mGlobal = true;
    global->mGraphicsData.Get()->mCamera_far_clip = 100.0f;
    // The global control has no camera_blend, so it gives only the starting value, wherever it
    // stands.
    GraphicsControl(global, 500.0f, 500.0f, 0.0f);

    // Volume A at (10, 0, 0): radius 20, inner 0.5, far clip 200; B at (0, 0, 0): radius 10,
    // inner 0, far clip 50. Without a player the height is left out: d = 10 and 0.
    cTarnMarker* a = Marker();
    cGraphicsData* dataA = GraphicsData(a);
    dataA->mRadius = 20.0f, dataA->mInner_radius = 0.5f, dataA->mCamera_far_clip = 200.0f, dataA->mCamera_blend = true;
    GraphicsControl(a, 10.0f, 0.0f, 0.0f);
    cTarnMarker* b = Marker();
    cGraphicsData* dataB = GraphicsData(b);
    dataB->mRadius = 10.0f, dataB->mCamera_far_clip = 50.0f, dataB->mCamera_blend = true;
    GraphicsControl(b, 0.0f, 0.0f, 0.0f);
    // A volume without camera_blend is passed over.
    cTarnMarker* c = Marker();
    cGraphicsData* dataC = GraphicsData(c);
    // This volume has d = 0 and a radius of 1000, so its weight would be almost 1. If it were
    // counted, the result would drop to about 1 instead of 50.015.
    dataC->mRadius = 1000.0f, dataC->mCamera_far_clip = 1.0f;
    GraphicsControl(c);

    // A: w = (20 - 10) / (20 - 10 + 0.001) = 0.9999; 100 -> 100 + 0.9999 x 100 = 199.99.
    // B: w = 10 / 10.001 = 0.99990; 199.99 -> 199.99 + 0.9999 x (50 - 199.99) = 50.015.
    const float wA = 10.0f / 10.001f;
    const float afterA = 100.0f * (1.0f - wA) + 200.0f * wA;
    const float wB = 10.0f / 10.001f;
    const float expected = afterA * (1.0f - wB) + 50.0f * wB;
    EXPECT_NEAR(cGraphicsControl::GetFarClip(77.0f, camera, nullptr), expected, 1e-3f);
    // The expected value comes from the same formula as the code under test, so it is checked
    // against the figure worked out by hand as well.
    EXPECT_NEAR(expected, 50.015f, 2e-3f);

    // With a player at (10, 0, 15): A at d = 15 (w = 5 / 10.001), B at d = sqrt(325) > 10.
    const cOVVector3 player{10.0f, 0.0f, 15.0f};
    const float w = 5.0f / 10.001f;
    EXPECT_NEAR(cGraphicsControl::GetFarClip(77.0f, camera, &player), 100.0f * (1.0f - w) + 200.0f * w, 1e-3f);
}

TEST_F(LevelComponentsTest, AnEarlierGlobalControlBlendsTheFarClipLikeAnyVolume)
{
    // Only the current global control is the starting value; an earlier one at the origin
    // (radius 10, far clip 300, camera_blend) is a volume like the others.
    cTarnMarker* earlier = Marker();
    cGraphicsData* data = GraphicsData(earlier);
    data->mGlobal = true, data->mRadius = 10.0f, data->mCamera_far_clip = 300.0f, data->mCamera_blend = true;
    GraphicsControl(earlier, 0.0f, 0.0f, 0.0f);
    cTarnMarker* current = Marker();
    GraphicsData(current)->mGlobal = true;
    current->mGraphicsData.Get()->mCamera_far_clip = 100.0f;
    GraphicsControl(current, 500.0f, 500.0f, 0.0f);
    // d = 0: w = 10 / 10.001.
    const float w = 10.0f / 10.001f;
    // The earlier control covers the camera almost fully: 100 x 0.0001 + 300 x 0.9999 gives about
    // 299.98. If earlier global controls were skipped, the result would stay at 100.
    EXPECT_NEAR(cGraphicsControl::GetFarClip(77.0f, {0.0f, 0.0f, 0.0f}, nullptr), 100.0f * (1.0f - w) + 300.0f * w,
                1e-3f);
}

// The marker carries graphics data marked as global, yet nothing is made from it. Data on a marker
// has no effect unless a noun asks for the component.
TEST_F(LevelComponentsTest, AnObjectWithoutANounGetsNoComponent)
{
    cTarnMarker* marker = Marker();
    GraphicsData(marker)->mGlobal = true;
    cGameObject* object = Place(nullptr, marker);
    EXPECT_EQ(object->mGraphicsControl, nullptr);
    EXPECT_EQ(object->mGrassControl, nullptr);
    EXPECT_EQ(object->mMapCamera, nullptr);
    EXPECT_EQ(object->mCameraComponent, nullptr);
    EXPECT_EQ(object->mSplineCamera, nullptr);
    EXPECT_EQ(object->mSplineCameraNode, nullptr);
    EXPECT_EQ(cGraphicsControl::GetGlobal(), nullptr);
}

// These defaults apply only when the marker has no grass record at all. They are not zeros, unlike
// the data of a graphics control without a record.
TEST_F(LevelComponentsTest, AGrassMarkerWithoutDataGetsTheGrassDefaults)
{
    cGameObject* object = Place(NounOf(cGrassControl::kTypeId), Marker());
    const auto* grass = static_cast<const cGrassControl*>(object->mGrassControl);
    ASSERT_NE(grass, nullptr);
    const cGrassData& d = grass->mData;
    EXPECT_EQ(d.mDiffuseTint.x, 1.0f);
    EXPECT_EQ(d.mSpecularTint.z, 1.0f);
    EXPECT_EQ(d.mSize.x, 10.0f);
    EXPECT_EQ(d.mSize.y, 10.0f);
    EXPECT_EQ(d.mSize.z, 1.0f);
    EXPECT_EQ(d.mTile.x, 1.0f);
    EXPECT_EQ(d.mOffset.x, 0.0f);
    EXPECT_EQ(d.mNormalLevel, 2.0f);
    EXPECT_EQ(d.mSpecExponent, 128.0f);
    EXPECT_EQ(d.mDensity, 0.5f);
    EXPECT_EQ(d.mPosVari, 0.1f);
    EXPECT_EQ(d.mHeightVari, 0.1f);
    EXPECT_TRUE(d.mEnable);
    EXPECT_FALSE(d.mDisplay_volume);
    EXPECT_EQ(d.mDiffuse[0], 0);
}

TEST_F(LevelComponentsTest, AGrassMarkerWithDataKeepsIt)
{
    cTarnMarker* marker = Marker();
    auto* data = ArenaRecord<cGrassData>();
    data->mDensity = 3.0f;
    marker->mGrassData.Set(data);
    cGameObject* object = Place(NounOf(cGrassControl::kTypeId), marker);
    EXPECT_EQ(static_cast<const cGrassControl*>(object->mGrassControl)->mData.mDensity, 3.0f);
    // A given record is taken whole and not merged with the defaults: mEnable was left false in it
    // and stays false, although the default is true.
    EXPECT_FALSE(static_cast<const cGrassControl*>(object->mGrassControl)->mData.mEnable);
}

TEST_F(LevelComponentsTest, ACameraComponentWithoutDataIsAllZeroAndIsFreedWithItsObject)
{
    cGameObject* object = Place(NounOf(0, true), Marker());
    auto* record = static_cast<cCameraComponent*>(object->mCameraComponent);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mTransitionRate, 0.0f);
    EXPECT_EQ(record->mDuration, 0.0f);
    EXPECT_EQ(record->mAzimuth, 0.0f);
    EXPECT_EQ(record->mReserved, 0u);
    // The handle is saved first because the record may not be read once its object is destroyed.
    // Looking the handle up in the pool then shows whether the record was released.
    const uint32_t handle = record->mHandle;
    cComponentPool* pool = CameraComponent::GetPool();
    ASSERT_NE(pool->Find(handle), nullptr);
    mOwner->DestroyObject(object->mHandle);
    EXPECT_EQ(pool->Find(handle), nullptr);
}

TEST_F(LevelComponentsTest, ACameraComponentCopiesTheFiveValuesAndRefusesASecondOne)
{
    cTarnMarker* marker = Marker();
    // The values below go in by position: azimuth, elevation, distance, transition rate, duration.
    auto* data = ArenaRecord<cCameraComponentData>();
    *data = {10.0f, 20.0f, 30.0f, 0.5f, 2.0f};
    marker->mCameraComponentData.Set(data);
    cGameObject* object = Place(NounOf(0, true), marker);
    const auto* record = static_cast<const cCameraComponent*>(object->mCameraComponent);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mAzimuth, 10.0f);
    EXPECT_EQ(record->mElevation, 20.0f);
    EXPECT_EQ(record->mDistance, 30.0f);
    EXPECT_EQ(record->mTransitionRate, 0.5f);
    EXPECT_EQ(record->mDuration, 2.0f);
    // The object already has a camera component, so a second call returns false and does not
    // replace it.
    EXPECT_FALSE(CameraComponent::OnObjectCreated(*object, marker));
    // The marker still has its camera data, so the flag in the noun is what decides whether a
    // component is made.
    EXPECT_EQ(Place(NounOf(0, false), marker)->mCameraComponent, nullptr);
}

TEST_F(LevelComponentsTest, AMapCameraWithoutDataHasAnEmptyName)
{
    cGameObject* plain = Place(NounOf(cMapCamera::kTypeId), Marker());
    const auto* camera = static_cast<const cMapCamera*>(plain->mMapCamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->mData.mName, "");
    EXPECT_EQ(camera->mData.mFov, 0.0f);

    cTarnMarker* marker = Marker();
    auto* data = ArenaRecord<cMapCameraData>();
    // The name is an array inside the record, so the text has to fit there together with its
    // terminator.
    std::strcpy(data->mName, "Overview");
    data->mFov = 45.0f;
    marker->mMapCameraData.Set(data);
    const auto* named = static_cast<const cMapCamera*>(Place(NounOf(cMapCamera::kTypeId), marker)->mMapCamera);
    EXPECT_STREQ(named->mData.mName, "Overview");
    EXPECT_EQ(named->mData.mFov, 45.0f);
    // Object and component point at each other, and both directions have to agree.
    EXPECT_EQ(named->mOwner->mMapCamera, named);
}

TEST_F(LevelComponentsTest, The33rdMapCameraGetsNone)
{
    for (uint32_t i = 0; i < cMapCamera::kCapacity; ++i)
        ASSERT_NE(Place(NounOf(cMapCamera::kTypeId), Marker())->mMapCamera, nullptr) << i;
    cGameObject* late = Place(NounOf(cMapCamera::kTypeId), Marker());
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->mMapCamera, nullptr);
    // A direct call fails as well while the pool is full, and this path accepts a null marker.
    EXPECT_FALSE(cMapCamera::OnObjectCreated(*late, nullptr));
}

} // namespace
