// The hub's ground queries over a scripted ground and the recording water renderer's planes.
// Expected values are worked by hand.

#include "graphics/objects/hub/tests/HubTestSupport.h"

#include "ai/physics/IGroundQuery.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace HubTest;

namespace {

// Flat ground at a height; a downward ray hits it.
class cFlatGround final : public IGroundQuery
{
public:
    float GetGroundHeight(const float*) override { return mHeight; }
    void GetGroundPoint(float out[3], const float point[3]) override
    {
        out[0] = point[0], out[1] = point[1], out[2] = mHeight;
    }
    void GetGroundNormal(float out[3], const float*) override { out[0] = 0, out[1] = 0, out[2] = 1; }
    void GetUpVector(float out[3], const float*) override { out[0] = 0, out[1] = 0, out[2] = 1; }
    bool RaycastGround(const float origin[3], const float direction[3], float point[3], float normal[3],
                       bool) override
    {
        if (!(direction[2] < 0.0f) || origin[2] < mHeight)
            return false;
        const float t = (mHeight - origin[2]) / direction[2];
        for (int32_t k = 0; k < 3; ++k)
            point[k] = origin[k] + t * direction[k];
        if (normal)
            normal[0] = 0, normal[1] = 0, normal[2] = 1;
        return true;
    }
    float mHeight = 0.0f;
};

class GroundQueriesTest : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        MakeHub();
        mHub->SetGroundQuery(&mGround);
        mWater = static_cast<cRecordingWater*>(mHub->GetWaterRenderer());
    }
    void AddWater(float x, float y, float height, float sizeX, float sizeY, float angle)
    {
        cWaterPlane plane;
        plane.mCentre[0] = x, plane.mCentre[1] = y, plane.mCentre[2] = height;
        plane.mSize[0] = sizeX, plane.mSize[1] = sizeY;
        plane.mAngle = angle;
        mWater->mPlanes.push_back(plane);
    }
    cFlatGround mGround;
    cRecordingWater* mWater = nullptr;
};

TEST_F(GroundQueriesTest, WaterOnlyQueriesAnswerMinus256WithoutWater)
{
    const float point[3] = {0, 0, 5};
    cWaterQuery query;
    query.mWaterOnly = 1;
    float normal[3] = {9, 9, 9};
    EXPECT_EQ(mHub->GetGroundHeight(point, normal, true, &query), -256.0f);
    EXPECT_EQ(normal[2], 1.0f);
    // A plane 10 x 2 turned a quarter turn covers (0, 4) but not (4, 0).
    AddWater(0, 0, 3, 10, 2, float(M_PI / 2));
    const float covered[3] = {0, 4, 5}, outside[3] = {4, 0, 5};
    EXPECT_EQ(mHub->GetGroundHeight(covered, nullptr, true, &query), 3.0f);
    EXPECT_EQ(query.mWaterHeight, 3.0f);
    EXPECT_EQ(mHub->GetGroundHeight(outside, nullptr, true, &query), -256.0f);
}

TEST_F(GroundQueriesTest, GroundOrTheHigherWater)
{
    mGround.mHeight = 1.0f;
    AddWater(0, 0, 3, 10, 10, 0);
    const float point[3] = {0, 0, 5};
    EXPECT_EQ(mHub->GetGroundHeight(point, nullptr, false, nullptr), 1.0f);
    EXPECT_EQ(mHub->GetGroundHeight(point, nullptr, true, nullptr), 3.0f);
    mGround.mHeight = 4.0f;
    EXPECT_EQ(mHub->GetGroundHeight(point, nullptr, true, nullptr), 4.0f);
}

TEST_F(GroundQueriesTest, TheRayKeepsTheHigherContact)
{
    const float down[3] = {0, 0, -1};
    float contact[3], normal[3];
    struct
    {
        float ground;
        float water; // NAN: no plane
        uint32_t flags;
        bool hit;
        float z;
    } cases[] = {
        // Ground at 2.5 under a start at 3: the contact is the hit moved up by the radius 0.5.
        {2.5f, NAN, 1, true, 3.0f},
        // Water at 3.2 near the start (within 0.5), ground at 2.8 (within 0.5 of the water):
        // water contact 3 + 0.5 x (-1) = 2.5 lies below the ground contact 3.3.
        {2.8f, 3.2f, 3, true, 3.3f},
        // Water at 2.9, ground at 2.5: the water contact 3.5 is the higher one.
        {2.5f, 2.9f, 3, true, 3.5f},
        // Water alone.
        {-10.0f, 2.9f, 2, true, 3.5f},
        // A ground too far along the ray (length 1 + 0.5) and no water: nothing.
        {1.0f, NAN, 3, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        mGround.mHeight = c.ground;
        mWater->mPlanes.clear();
        if (!std::isnan(c.water))
            AddWater(0, 0, c.water, 4, 4, 0);
        const float start[3] = {0, 0, 3};
        ASSERT_EQ(mHub->TestTerrainRay(c.flags, start, down, 0.5f, 1.0f, contact, normal), c.hit) << c.ground;
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(contact[2], c.z) << c.ground << " " << c.water;
            EXPECT_EQ(normal[2], 1.0f);
        }
    }
}

} // namespace
