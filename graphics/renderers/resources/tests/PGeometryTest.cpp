// Geometry text and its import. The texts are written by hand here; the expected vertices,
// triangles and materials are worked out from them by hand.
#include "graphics/renderers/resources/GeometryImport.h"
#include "graphics/renderers/resources/PGeometry.h"

#include "graphics/renderers/resources/tests/support/ResourceTestSupport.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using PGeometry::Vertex;

// A text of the given points and primitive lines, with a shop table of floor and sky.
std::string Text(const std::vector<std::string>& points, const std::vector<std::string>& prims,
                 const char* header = "PGEOMETRY V5", bool withShop = true)
{
    std::string t = std::string(header) + "\n";
    t += "NPoints " + std::to_string(points.size()) + " NPrims " + std::to_string(prims.size()) + "\n";
    t += "NPointGroups 0 NPrimGroups 0\n";
    // The counts must match the sections that follow: one point attribute, one vertex attribute,
    // and Cd with or without the shop table.
    t += std::string("NPointAttrib 1 NVertexAttrib 1 NPrimAttrib ") + (withShop ? "2" : "1") + " NAttrib 0\n";
    t += "PointAttrib\nCd 3 float 1 1 1\n";
    // Each point line is x y z, a fourth number and the Cd triple, so the strings passed in need
    // only the three coordinates.
    for (const std::string& p : points)
        t += p + " 1 (1 1 1)\n";
    t += "VertexAttrib\nuv 3 float 0 0 0\n";
    t += "PrimitiveAttrib\nCd 3 float 1 1 1\n";
    if (withShop)
        t += "shop_materialpath 1 index 2 /shop/levelshop_floor /SHOP/LevelShop_Sky\n";
    // The run covers every primitive, so its count equals NPrims. A test that wants them to
    // disagree has to edit the finished text.
    t += "Run " + std::to_string(prims.size()) + " Poly\n";
    for (const std::string& p : prims)
        t += p + "\n";
    return t;
}

// The unit square in the z = 0 plane, its corners in order around the edge. Valid point numbers
// are 0 to 3, so 4 is the first one out of range.
const std::vector<std::string> kSquare = {"0 0 0", "1 0 0", "1 1 0", "0 1 0"};

// What one parse gives. Three indices make a triangle and materials holds one entry per triangle,
// not per vertex or polygon.
struct Result
{
    bool ok;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint8_t> materials;
};

Result Parse(const std::string& text)
{
    Result r;
    r.ok = PGeometry::ReadPGeometry(text.data(), text.size(), r.vertices, r.indices, r.materials);
    return r;
}

TEST(PGeometry, AQuadIsTwoTrianglesOfItsShopsMaterial)
{
    // This line has the word Poly in front and a space after an opening parenthesis, and both are
    // accepted. In all these texts the last number in the square brackets is the shop index.
    const Result r = Parse(Text(kSquare, {"Poly 4 < 0 (0 0 0) 1 ( 1 0 0) 2 (1 1 0) 3 (0 1 0) [1 1 1 1]"}));
    ASSERT_TRUE(r.ok);
    // A polygon is split as a fan around its first corner: corners 0 1 2 3 give 0 1 2 and 0 2 3.
    // The single polygon therefore yields two material entries.
    EXPECT_EQ(r.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(r.materials, (std::vector<uint8_t>{3, 3})) << "entry 1 of the shop table is the sky";
    ASSERT_EQ(r.vertices.size(), 4u);
    // The parser keeps the file's own axes and coordinates: v stays 1 here, while the import would
    // turn it into 1 - 1 = 0.
    EXPECT_EQ(r.vertices[2].x, 1.0f);
    EXPECT_EQ(r.vertices[2].y, 1.0f);
    EXPECT_EQ(r.vertices[2].u, 1.0f);
    EXPECT_EQ(r.vertices[2].v, 1.0f);
}

TEST(PGeometry, KeywordsInAnyCaseAndTheOptionalSectionsMayBeMissing)
{
    // The header is in lower case and the primitive line starts directly with its corner count.
    EXPECT_TRUE(Parse(Text(kSquare, {"4 < 0 (0 0 0) 1 (1 0 0) 2 (1 1 0) 3 (0 1 0) [1 0]"}, "pgeometry v5")).ok);
    // With no attributes and no primitives the text ends after the points. Vertices are made from
    // the corners of primitives, so two unused points still give an empty vertex list.
    const std::string bare = "PGEOMETRY V5\nNPoints 2 NPrims 0\nNPointGroups 0 NPrimGroups 0\n"
                             "NPointAttrib 0 NVertexAttrib 0 NPrimAttrib 0 NAttrib 0\n0 0 0 1\n1 2 3 1\n";
    const Result r = Parse(bare);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.vertices.empty());
    // Only the shop table: no point, vertex or run sections.
    const std::string shopOnly = "PGEOMETRY V5\nNPoints 3 NPrims 1\nNPointGroups 0 NPrimGroups 0\n"
                                 "NPointAttrib 0 NVertexAttrib 0 NPrimAttrib 1 NAttrib 0\n0 0 0 1\n1 0 0 1\n0 1 0 1\n"
                                 "PrimitiveAttrib\nogl_shop 1 index 1 /shop/levelshop_road\n"
                                 "3 < 0 (0 0 0) 1 (1 0 0) 2 (0 1 0) [0]\n";
    // The shop table may also be called ogl_shop, and as the only primitive attribute its index
    // stands alone in the brackets. The corners keep their coordinates although no vertex
    // attribute is declared.
    const Result s = Parse(shopOnly);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.materials, (std::vector<uint8_t>{6}));
}

TEST(PGeometry, VerticesAreWeldedByPositionCoordinatesNormalAndMaterial)
{
    // Two triangles in the z = 0 plane share points 0 and 2 with the same coordinates.
    const Result same = Parse(Text(kSquare, {"3 < 0 (0 0 0) 1 (1 0 0) 2 (1 1 0) [0 0]",
                                             "3 < 0 (0 0 0) 2 (1 1 0) 3 (0 1 0) [0 0]"}));
    ASSERT_TRUE(same.ok);
    // Six corners become four vertices, because the corners at points 0 and 2 agree in everything
    // that is compared.
    EXPECT_EQ(same.vertices.size(), 4u);
    EXPECT_EQ(same.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // The second one turned over: another normal code, so no shared vertex.
    const Result turned = Parse(Text(kSquare, {"3 < 0 (0 0 0) 1 (1 0 0) 2 (1 1 0) [0 0]",
                                               "3 < 0 (0 0 0) 3 (0 1 0) 2 (1 1 0) [0 0]"}));
    ASSERT_TRUE(turned.ok);
    // Listing the corners as 0 3 2 reverses the cross product of the edges, so nothing is shared
    // and 3 + 3 vertices remain.
    EXPECT_EQ(turned.vertices.size(), 6u);
    // Another level material: no shared vertex either.
    const Result other = Parse(Text(kSquare, {"3 < 0 (0 0 0) 1 (1 0 0) 2 (1 1 0) [0 0]",
                                              "3 < 0 (0 0 0) 2 (1 1 0) 3 (0 1 0) [0 1]"}));
    ASSERT_TRUE(other.ok);
    // Position, coordinates and normal all agree here. Only the shop differs, floor against sky,
    // and that alone keeps the vertices apart, so each vertex belongs to one material.
    EXPECT_EQ(other.vertices.size(), 6u);
}

TEST(PGeometry, NormalCodesAndTheEpsilonNormalisation)
{
    const float up[3] = {0.0f, 0.0f, 1.0f};
    EXPECT_EQ(PGeometry::QuantizeNormalDirection(up), 0x04040000u);
    const float mixed[3] = {0.5f, -0.5f, -0.95f};
    // The three components differ and so do the three non-zero bytes of the code, so mixing up any
    // two axes would show. The first case cannot show that for x and y, which are equal there.
    EXPECT_EQ(PGeometry::QuantizeNormalDirection(mixed), 0x01020300u);
    float v[3] = {3.0f, 0.0f, 4.0f};
    PGeometry::NormalizeWithEpsilon(v);
    // The epsilon is added to the squared length under the root: 9 + 16 + 0.001 = 25.001. The
    // result is therefore slightly shorter than a unit vector, and a comparison with exactly 0.6
    // would be wrong.
    EXPECT_FLOAT_EQ(v[0], 3.0f / std::sqrt(25.001f));
    // Shop names match in any case, and a name that is not known gives -1 rather than a default
    // material.
    EXPECT_EQ(PGeometry::LevelMaterialOfShop("/shop/levelshop_YELLOW"), 15);
    EXPECT_EQ(PGeometry::LevelMaterialOfShop("/shop/levelshop_pink"), -1);
}

TEST(PGeometry, BrokenTextsFail)
{
    // One polygon with 257 corners. The point numbers cycle through 0 to 3 and stay valid, so the
    // corner count is what makes the text fail.
    std::string longPolygon = "257 <";
    for (int i = 0; i < 257; ++i)
        longPolygon += " " + std::to_string(i % 4) + " (" + std::to_string(i) + " 0 0)";
    longPolygon += " [0 0]";
    struct Case
    {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"257 vertices", Text(kSquare, {longPolygon})},
        {"a point outside the points", Text(kSquare, {"3 < 0 (0 0 0) 1 (1 0 0) 4 (1 1 0) [0 0]"})},
        {"a shop index outside the strings", Text(kSquare, {"3 < 0 (0 0 0) 1 (1 0 0) 2 (1 1 0) [0 2]"})},
        {"no shop attribute", Text(kSquare, {"3 < 0 (0 0 0) 1 (1 0 0) 2 (1 1 0) [0]"}, "PGEOMETRY V5", false)},
        {"two vertices", Text(kSquare, {"2 < 0 (0 0 0) 1 (1 0 0) [0 0]"})},
        {"a separate closing parenthesis", Text(kSquare, {"3 < 0 (0 0 0 ) 1 (1 0 0) 2 (1 1 0) [0 0]"})},
        {"a line ending early", Text(kSquare, {"3 < 0 (0 0 0) 1 (1 0 0)"})},
        {"a wrong version", Text(kSquare, {}, "PGEOMETRY V4")},
        {"a run count other than NPrims", [] {
             std::string t = Text(kSquare, {"3 < 0 (0 0 0) 1 (1 0 0) 2 (1 1 0) [0 0]"});
             // Only the run's count changes: the header still says NPrims 1 and one primitive line
             // follows.
             t.replace(t.find("Run 1"), 5, "Run 2");
             return t;
         }()},
        {"an unknown shop", [] {
             std::string t = Text(kSquare, {"3 < 0 (0 0 0) 1 (1 0 0) 2 (1 1 0) [0 0]"});
             // Both names are 15 characters long, so the rest of the text stays as it was. The
             // primitive uses index 0, the entry that is replaced.
             t.replace(t.find("levelshop_floor"), 15, "levelshop_pinky");
             return t;
         }()},
    };
    // A failed expectation does not stop the loop, so one run reports every text that was wrongly
    // accepted.
    for (const Case& c : cases)
        EXPECT_FALSE(Parse(c.text).ok) << c.what;
}

TEST(PGeometry, MoreThan65536WeldedVerticesFail)
{
    // Triangles whose every corner has coordinates of its own: 21,846 of them make 65,538.
    auto text = [](int triangles) {
        std::vector<std::string> prims;
        for (int t = 0; t < triangles; ++t) {
            // The same three points serve every triangle. Corner c of triangle t gets u = t * 3 +
            // c, so no two corners can be welded and the vertex count is exactly three times the
            // triangle count.
            std::string p = "3 <";
            for (int c = 0; c < 3; ++c)
                p += " " + std::to_string(c) + " (" + std::to_string(t * 3 + c) + " 0 0)";
            prims.push_back(p + " [0 0]");
        }
        return Text({"0 0 0", "1 0 0", "0 1 0"}, prims);
    };
    // Whole triangles of unwelded corners give multiples of three, so 65,536 itself cannot be
    // reached this way. The test takes the nearest counts on either side of it.
    const Result fits = Parse(text(21845)); // 65,535 vertices
    EXPECT_TRUE(fits.ok);
    EXPECT_EQ(fits.vertices.size(), 65535u);
    EXPECT_FALSE(Parse(text(21846)).ok);
}

// Runs the whole import on a headless device. Each test gets its own texture manager, holding just
// the sky texture, and one model that every Import call of the test fills again.
class GeometryImportTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        // The device must exist before the raster is created. TearDown goes the other way: model,
        // textures, then device.
        DeviceTest::SetUp();
        ASSERT_TRUE(mTextures.Initialize());
        mSkyTexture = mTextures.AddRaster(0xC767F1EE, 0, CreateRaster(4, 4, 1, 8, 21), 0);
        mContext.textures = &mTextures;
        mModel = new cGameModel;
        mModel->AddRef();
    }
    void TearDown() override
    {
        mModel->Release();
        mTextures.Shutdown();
        DeviceTest::TearDown();
    }
    // Wraps the text's memory in a stream for the length of the call. Importing again reuses the
    // same model, which lets a test see what a failed import leaves behind.
    bool Import(const std::string& text)
    {
        Zo::IO::MemoryStream stream(const_cast<char*>(text.data()), uint32_t(text.size()), true, false);
        return GeometryImport::ImportGeometryModel(&stream, *mModel, mContext);
    }

    cTextureManager mTextures;
    cTexture* mSkyTexture = nullptr;
    GameModelContext mContext;
    cGameModel* mModel = nullptr;
};

TEST_F(GeometryImportTest, ASkyTriangleBecomesOneDrawWithTheSkyTextureInTheModelsAxes)
{
    ASSERT_TRUE(Import(Text({"0 0 0", "2 0 0", "0 0 3"}, {"3 < 0 (0.25 0.5 0) 1 (1 0 0) 2 (0 1 0) [0 1]"})));
    ASSERT_EQ(mModel->mGeometries.size(), 1u);
    ASSERT_EQ(mModel->mMaterialInfo.size(), 1u);
    const auto* set = static_cast<const cMITextureSetData*>(mModel->mMaterialInfo[0]->GetEntries()[0]);
    ASSERT_EQ(set->mSet.mCount, 1u);
    EXPECT_EQ(set->mSet.mSlots[0].mTexture, mSkyTexture);
    EXPECT_EQ(set->mSet.mSlots[0].mOptions, 0x0F);
    ASSERT_EQ(mModel->mVertexBuffers.size(), 1u);
    tz::graphics::VertexBuffer* vertices = mModel->mVertexBuffers[0];
    // 32 bytes are eight floats: position at 0 to 2, texture coordinates at 3 and 4, normal at 5
    // to 7. Vertex n starts at data[n * 8].
    EXPECT_EQ(mModel->mDeclarations[0]->stride, 32);
    const auto* data = static_cast<const float*>(vertices->Lock(tz::graphics::kLockRead, 0, 3 * 32));
    ASSERT_NE(data, nullptr);
    // Point 2 (0, 0, 3) with (u, v) = (0, 1): (x, -z, y, -u, 1 - v) = (0, -3, 0, -0, 0).
    EXPECT_FLOAT_EQ(data[2 * 8 + 0], 0.0f);
    EXPECT_FLOAT_EQ(data[2 * 8 + 1], -3.0f);
    EXPECT_FLOAT_EQ(data[2 * 8 + 2], 0.0f);
    EXPECT_FLOAT_EQ(data[2 * 8 + 4], 0.0f);
    // Point 0 with (0.25, 0.5): u -0.25, v 0.5.
    EXPECT_FLOAT_EQ(data[3], -0.25f);
    EXPECT_FLOAT_EQ(data[4], 0.5f);
    // The normal of (0,0,0), (2,0,0), (0,-3,0) wound (2, 1, 0): along -z... worked out: the
    // reversed triangle is p2, p1, p0 = (0,-3,0), (2,0,0), (0,0,0); (p1-p2) x (p0-p2) =
    // (2,3,0) x (0,3,0) = (0, 0, 6): +z after normalisation.
    EXPECT_NEAR(data[7], 1.0f, 1e-3f);
    vertices->Unlock();
    tz::graphics::IndexBufferLock lock{};
    ASSERT_TRUE(mModel->mIndexBuffers[0]->Lock(tz::graphics::kLockRead, &lock));
    const auto* indices = static_cast<const uint16_t*>(lock.data);
    // The change of axes is a rotation and keeps the winding, so the reversal to 2 1 0 is a step
    // of its own. In the file's order the normal would point along -z.
    EXPECT_EQ(indices[0], 2);
    EXPECT_EQ(indices[1], 1);
    EXPECT_EQ(indices[2], 0);
    mModel->mIndexBuffers[0]->Unlock(&lock);
    // Bounds over the positions; radius half the diagonal of (2, 3, 0).
    EXPECT_FLOAT_EQ(mModel->mBoundsMin[1], -3.0f);
    EXPECT_FLOAT_EQ(mModel->mBoundsMax[0], 2.0f);
    EXPECT_FLOAT_EQ(mModel->mScale, 0.5f * std::sqrt(13.0f));
}

TEST_F(GeometryImportTest, LevelMaterialsGiveOneDrawEachInTheirOrder)
{
    // The sky triangle first in the file, the floor one second: the floor (id 2) draws first.
    ASSERT_TRUE(Import(Text(kSquare, {"3 < 0 (0 0 0) 1 (1 0 0) 2 (1 1 0) [0 1]",
                                      "3 < 0 (0 0 0) 2 (1 1 0) 3 (0 1 0) [0 0]"})));
    ASSERT_EQ(mModel->mGeometries.size(), 2u);
    // Both draws are ranges of one index list: the floor takes indices 0 to 2, the sky 3 to 5. The
    // material infos follow the same order.
    EXPECT_EQ(mModel->mGeometries[0]->startIndex, 0u);
    EXPECT_EQ(mModel->mGeometries[0]->indexCount, 3u);
    EXPECT_EQ(mModel->mGeometries[1]->startIndex, 3u);
    const auto* floor = static_cast<const cMITextureSetData*>(mModel->mMaterialInfo[0]->GetEntries()[0]);
    // A texture that is not found leaves its slot empty, but the draw is still made.
    EXPECT_EQ(floor->mSet.mSlots[0].mTexture, nullptr) << "0x35DF7E29 is not known";
    EXPECT_EQ(GeometryImport::LevelMaterialTexture(2), 0x35DF7E29u);
    const auto* sky = static_cast<const cMITextureSetData*>(mModel->mMaterialInfo[1]->GetEntries()[0]);
    EXPECT_EQ(sky->mSet.mSlots[0].mTexture, mSkyTexture);
    EXPECT_FALSE(Import("PGEOMETRY V5\n")) << "a text that does not parse";
    // A failed import does not keep the earlier geometry: the two draws from above are gone.
    EXPECT_TRUE(mModel->mGeometries.empty());
}

} // namespace
