/*
 * Checks how the painter finds brush textures, collects stamps and makes its paint targets. A
 * brush's set number leads to four texture ids; the textures found are kept as one table entry,
 * with a use held on each, until the table is cleared or the painter goes. Adding a stamp fills
 * both that table and the building mesh, and may happen on another thread than the one that
 * collects and clears. Targets come separately, from a call that also resets the settings.
 */
#include "skinner/paint/SkinPainter.h"

#include "skinner/paint/tests/PaintMeshes.h"
#include "skinner/paint/tests/PaintTestSupport.h"

#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <atomic>
#include <thread>

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

constexpr uint32_t kSet = 0x12345678;
// FNV-1 of "__diffuse", "__specbump", "__shinymask", "__effectsmask" started from kSet
// (worked out with a Python FNV-1).
constexpr uint32_t kBrushIds[4] = {0x2BAA9944, 0x49536093, 0xFD7BBECB, 0x62BE3048};

class SkinPainterTest : public PaintGraphicsTest
{
};

TEST_F(SkinPainterTest, BrushTexturesAreFoundByTheirNamesHashedFromTheSet)
{
    // Just the first and last of the four are made, so one look-up shows both found and missing
    // textures in their slots.
    cTexture* diffuse = Textures()->CreateTexture(kBrushIds[0], kBrushTextureGroup, 4, 4, 1, 8, 21, 0);
    cTexture* effects = Textures()->CreateTexture(kBrushIds[3], kBrushTextureGroup, 4, 4, 1, 8, 21, 0);
    ASSERT_NE(diffuse, nullptr);
    ASSERT_NE(effects, nullptr);
    const int32_t uses = diffuse->GetUseCount();
    {
        // In a scope of its own, so that the last check sees the use count after the painter is
        // destroyed.
        cSkinPainter painter;
        const PaintBrushTextures t = painter.GetBrushTextures(kSet);
        EXPECT_EQ(t.mTextures[0], diffuse);
        EXPECT_EQ(t.mTextures[1], nullptr);
        EXPECT_EQ(t.mTextures[2], nullptr);
        EXPECT_EQ(t.mTextures[3], effects);
        EXPECT_EQ(diffuse->GetUseCount(), uses + 1);

        // Made later, the specular brush stays missing until the table is cleared.
        cTexture* spec = Textures()->CreateTexture(kBrushIds[1], kBrushTextureGroup, 4, 4, 1, 8, 21, 0);
        ASSERT_NE(spec, nullptr);
        // A miss is remembered like a hit: the set already has its entry, so the textures are not
        // looked up again.
        EXPECT_EQ(painter.GetBrushTextures(kSet).mTextures[1], nullptr);
        EXPECT_EQ(painter.GetBrushEntryCount(), 1u);
        painter.ClearBrushTextures();
        EXPECT_EQ(painter.GetBrushEntryCount(), 0u);
        // Clearing gives the uses back at once, not when the painter is destroyed.
        EXPECT_EQ(diffuse->GetUseCount(), uses);
        EXPECT_EQ(painter.GetBrushTextures(kSet).mTextures[1], spec);
    }
    EXPECT_EQ(diffuse->GetUseCount(), uses) << "the painter gives its uses back";
}

TEST_F(SkinPainterTest, StampsOfOneSetShareAnEntryAndNeedATriangle)
{
    cSkinMesh skin;
    cFakePaintContext context;
    context.mMesh = &skin;
    cSkinPainter painter(&context);
    PaintBrush brush;
    brush.Reset(0);
    brush.mTextureSet = kSet;
    const float p[3] = {0.5f, 0.25f, 0.0f}, n[3] = {0, 0, 1}, tu[3] = {1, 0, 0}, tv[3] = {0, 1, 0};
    // A triangle of -1 asks the painter to find the closest one, which an empty mesh cannot offer,
    // so the stamp is dropped.
    painter.AddStamp(brush, p, n, tu, tv, -1);
    EXPECT_TRUE(painter.GetBuildingMesh().mStamps.empty()) << "a mesh without triangles takes no stamp";

    // The context already points at this mesh, so the painter sees the new triangles without being
    // told.
    MakeGrid(skin, 2, 2);
    painter.AddStamp(brush, p, n, tu, tv, -1);
    // A given triangle is taken as it is, although the point is closest to triangle 0.
    painter.AddStamp(brush, p, n, tu, tv, 3);
    ASSERT_EQ(painter.GetBuildingMesh().mStamps.size(), 2u);
    EXPECT_EQ(painter.GetBuildingMesh().mStamps[0].mTriangle, 0) << "the closest triangle";
    EXPECT_EQ(painter.GetBuildingMesh().mStamps[1].mTriangle, 3);
    EXPECT_EQ(painter.GetBrushEntryCount(), 1u);
}

TEST_F(SkinPainterTest, StampsFromTheParticleJobMeetTheMainThreadsTableClears)
{
    // The particle job adds stamps of ever new brush sets (each a table insert and four
    // texture look-ups) while the main thread reads and clears the table.
    cTexture* brush = Textures()->CreateTexture(kBrushIds[0], kBrushTextureGroup, 4, 4, 1, 8, 21, 0);
    ASSERT_NE(brush, nullptr);
    // Read before the painter exists, so any use still held at the end shows as a difference.
    const int32_t uses = brush->GetUseCount();
    cSkinPainter painter;
    std::atomic<bool> running{true};
    std::thread particles([&] {
        PaintBrush b;
        b.Reset(0);
        const float p[3] = {0, 0, 0}, n[3] = {0, 0, 1}, tu[3] = {1, 0, 0}, tv[3] = {0, 1, 0};
        for (uint32_t i = 0; i < 3000; ++i)
        {
            // Every seventh stamp, 429 of 3000, uses the set whose first texture exists, so uses
            // are taken and given back again and again. The others name a new set each time and
            // make the table grow.
            b.mTextureSet = i % 7 == 0 ? kSet : i;
            painter.AddStamp(b, p, n, tu, tv, 0);
        }
        // Set after the last stamp; the main thread keeps clearing until it sees this.
        running = false;
    });
    size_t seen = 0;
    while (running)
    {
        seen += painter.CollectBrushTextures().size();
        painter.ClearBrushTextures();
    }
    particles.join();
    // Stamps added after the loop's last clear may have left entries. The painter is still alive
    // below, so their uses have to be given back here.
    painter.ClearBrushTextures();
    // Clearing the table does not touch the stamps.
    EXPECT_EQ(painter.GetBuildingMesh().mStamps.size(), 3000u);
    EXPECT_EQ(brush->GetUseCount(), uses) << "every use the table took was given back";
    (void)seen;
}

TEST_F(SkinPainterTest, TargetsAreMadeAtThePaintSizeWithDefaultSettings)
{
    cSkinPainter painter;
    // The vertex buffer and declaration come with the painter itself, before any targets are made.
    ASSERT_NE(painter.GetVertexBuffer(), nullptr);
    EXPECT_EQ(painter.GetVertexBuffer()->count, kPainterBufferVertices);
    EXPECT_EQ(painter.GetDeclaration()->stride, sizeof(PaintVertex));
    // Changed on purpose: CreateTargets has to put the gloss back to 0.5.
    painter.GetSettings().mGloss = 3.0f;
    painter.CreateTargets(64);
    EXPECT_EQ(painter.GetPaintSize(), 64);
    for (int32_t i = 0; i < 4; ++i)
    {
        ASSERT_NE(painter.GetTarget(i), nullptr);
        EXPECT_EQ(painter.GetTarget(i)->GetWidth(), 64u);
        EXPECT_NE(painter.GetTarget(i)->GetTexture(), nullptr);
    }
    EXPECT_EQ(painter.GetSettings().mGloss, 0.5f);
    EXPECT_EQ(painter.GetSettings().mSpecularExponent, 20.0f);
    painter.DestroyTargets();
    EXPECT_EQ(painter.GetTarget(0), nullptr);
}

} // namespace
