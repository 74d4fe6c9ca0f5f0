// The hub's ground queries over a scripted ground and the recording water renderer's planes,
// and the terrain surfaces' frame.
// Expected values are worked by hand.

#include "graphics/objects/hub/tests/HubTestSupport.h"

#include "graphics/objects/hub/TerrainSurface.h"

#include "ai/physics/IGroundQuery.h"
#include "effects/core/SurfaceReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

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

namespace {

TEST(TerrainSurface, SizeAndTheFrameQuery)
{
    cTerrainSurface* surface = new cTerrainSurface(3);
    surface->AddRef();
    EXPECT_EQ(surface->DataSize(), 68);
    Transform local, parent;
    const float at[3] = {1, 2, 3};
    local.SetPosition(at);
    local.SetScale(2.0f);
    const float elsewhere[3] = {7, 8, 9};
    parent.SetPosition(elsewhere);
    Plexa::SurfaceReference reference;
    struct
    {
        uint32_t flags;
        bool points;
        float position0;
        float scale;
        float point0;
    } cases[] = {
        // Inverted local: scale 1/2, position -(1, 2, 3) / 2.
        {0x40 | 0x80, true, -0.5f, 0.5f, 4.0f},
        {0x80, false, 7.0f, 1.0f, 0.0f},
        {0, true, 0.0f, 1.0f, 4.0f},
    };
    for (const auto& c : cases)
    {
        reference.mFlags = c.flags;
        reference.mPoints.clear();
        if (c.points)
            reference.mPoints.push_back({4, 5, 6});
        alignas(cTerrainSurface::cFrame) unsigned char data[sizeof(cTerrainSurface::cFrame)];
        std::memset(data, 0xCD, sizeof data);
        surface->Setup(&reference, &local, &parent, data);
        const auto* frame = reinterpret_cast<const cTerrainSurface::cFrame*>(data);
        EXPECT_FLOAT_EQ(frame->mTransform.mPosition[0], c.position0) << c.flags;
        EXPECT_FLOAT_EQ(frame->mTransform.mScale, c.scale) << c.flags;
        EXPECT_EQ(frame->mPoint[0], c.point0) << c.flags;
    }
    surface->Release();
}

} // namespace
