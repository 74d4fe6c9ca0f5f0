// The live skins as the skin part tool's surface.

#include "editor/mode/LiveSkinSurface.h"

#include "editor/parts/IPartSkins.h"
#include "graphics/core/maths/Matrix.h"

#include <gtest/gtest.h>

namespace {

// One skin plane at y = 5 facing -y, owned by a part.
class PlaneSkins final : public IPartSkins
{
public:
    void SetMaterialForPart(cEditorRigblock*, uint32_t) override {}
    bool PickSkins(int32_t kind, const float start[3], const float direction[3], float hit[3], float normal[3],
                   float& distance) override
    {
        mKind = kind;
        // Only a ray that climbs in y can meet the plane's face, and this check also keeps a zero
        // out of the division below.
        if (direction[1] <= 0)
            return false;
        // The distance at which the ray reaches y = 5: from (1, 0, 2) along (0, 1, 0) it is (5 -
        // 0) / 1 = 5, which puts the hit at (1, 5, 2).
        distance = (5.0f - start[1]) / direction[1];
        for (int i = 0; i < 3; ++i)
            hit[i] = start[i] + distance * direction[i];
        normal[0] = 0, normal[1] = -1, normal[2] = 0;
        return true;
    }
    cEditorRigblock* FindPartInSkins(int32_t kind, const float point[3]) override
    {
        mKind = kind;
        // The exact comparison holds for the test's hit, because 0 + 5 * 1 gives 5 without
        // rounding.
        return point[1] == 5.0f ? mpOwner : nullptr;
    }
    // A marker address with no object behind it: compare it, but never dereference it.
    cEditorRigblock* mpOwner = reinterpret_cast<cEditorRigblock*>(0x10);
    int32_t mKind = -1;
};

TEST(LiveSkinSurface, CastsGiveTheHitTheSkinFrameAndTheOwner)
{
    PlaneSkins skins;
    cLiveSkinSurface* surface = cLiveSkinSurface::Make(&skins);
    ASSERT_NE(surface, nullptr);
    const float origin[3] = {1, 0, 2};
    const float along[3] = {0, 1, 0};
    float hit[3];
    // Starts at 7 so that the zero checked below must have been written by the cast.
    uint32_t triangle[3] = {7, 7, 7};
    Matrix3 frame;
    ASSERT_TRUE(surface->RayCastSkinForPart(origin, along, hit, triangle, frame));
    EXPECT_EQ(skins.mKind, 2); // every limb skin
    EXPECT_FLOAT_EQ(hit[0], 1.0f);
    EXPECT_FLOAT_EQ(hit[1], 5.0f);
    EXPECT_FLOAT_EQ(hit[2], 2.0f);
    EXPECT_EQ(triangle[0], 0u);
    // Third row the normal (0, -1, 0); first row z x n = (1, 0, 0); second n x first = (0, 0, 1).
    const float expected[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(frame[i], expected[i], 1e-6f) << i;
    EXPECT_EQ(surface->PartAtSkinPoint(hit), skins.mpOwner);

    // Pointing down, the ray is refused by the fake, and the surface has to pass that miss on.
    const float away[3] = {0, -1, 0};
    float normal[3];
    EXPECT_FALSE(surface->RayCastSkin(origin, away, hit, normal));
    surface->Release();
    EXPECT_EQ(cLiveSkinSurface::Make(nullptr), nullptr);
}

} // namespace
