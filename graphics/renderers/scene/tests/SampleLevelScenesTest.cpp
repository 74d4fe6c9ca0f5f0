// The sample level's scene records as the renderers take them: the four water layers of the
// global graphics marker, the pond's water body with its mask, a textured and a model-material
// decal, and the meadow's grass patch with its density map; and the small textures of the
// default data's scene package.

#include "SceneFixture.h"
#include "SceneResources.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "graphics/core/textures/ImageDataCodec.h"
#include "graphics/core/textures/RasterRecord.h"
#include "data/descriptors/tables/LevelGraphics.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "graphics/renderers/scene/DecalRenderer.h"
#include "graphics/renderers/scene/GrassRenderer.h"
#include "graphics/renderers/scene/SceneServices.h"
#include "graphics/renderers/scene/WaterRenderer.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "testing/paths/TestPaths.h"

#include <cstring>
#include <filesystem>

namespace {

using OV::cTarnMarker;

// Copies the sample level's XML into a scratch folder, starts the asset catalogue on that copy and
// collects pointers to the markers of its marker set. Tests then pick a marker by name and pass
// its data to a renderer.
class SampleLevelScenesTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Any catalogue still running is shut down first, so that the one started below reads the
        // scratch copy.
        OV::AssetCatalog::Shutdown();
        const std::filesystem::path from = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/AssetData/Xml";
        ASSERT_TRUE(std::filesystem::exists(from / "Test.Markerset.xml"));
        for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
            const std::string to = mRoot.Path() + "AssetData/Xml/" + std::filesystem::relative(entry.path(), from).string();
            // The iterator reports a directory before its contents, so the folder exists by the
            // time its files are written.
            if (entry.is_directory())
                std::filesystem::create_directories(to);
            else
                OV::testing::ScratchRoot::Write(to, OV::testing::ScratchRoot::Read(entry.path()));
        }
        OV::testing::StartCatalog(mRoot, false, false);
        OV::cAsset* asset = OV::AssetCatalog::BindAssetName("Test.Markerset");
        ASSERT_NE(asset, nullptr);
        ++asset->mHolds; // held while the test reads its markers
        mAsset = asset;
        OV::cAssetLock lock;
        const auto* set = static_cast<const OV::Markerset*>(asset->LockForRead(lock));
        // The lock is given back before the set is read. What keeps the data in place is the hold
        // taken above, and since mMarkers points straight into the set, that hold has to last
        // until TearDown.
        lock.Release();
        ASSERT_NE(set, nullptr);
        for (uint32_t i = 0; i < set->mMarkersCount; ++i)
            mMarkers.push_back(&set->mMarkers.Get()[i]);
        mPrevious = GetResourceManager();
        SetResourceManager(&mResources);
    }
    void TearDown() override
    {
        SetResourceManager(mPrevious);
        // Null if SetUp stopped before the asset was bound. The hold is returned before the
        // catalogue shuts down.
        if (mAsset)
            --mAsset->mHolds;
        OV::AssetCatalog::Shutdown();
        SceneFixture::TearDown();
    }
    // Gives the first marker with exactly this name, case included, or null. Markers without a
    // name are passed over, because strcmp must not be given a null pointer.
    const cTarnMarker* Named(const char* name) const
    {
        for (const cTarnMarker* m : mMarkers)
            if (m->mMarkerName.Get() && std::strcmp(m->mMarkerName.Get(), name) == 0)
                return m;
        return nullptr;
    }

    OV::testing::ScratchRoot mRoot;
    std::vector<const cTarnMarker*> mMarkers;
    SceneResources mResources;
    ResourceManager* mPrevious = nullptr;
    OV::cAsset* mAsset = nullptr;
};

TEST_F(SampleLevelScenesTest, TheGlobalMarkerCarriesFourWaterLayers)
{
    const cTarnMarker* global = Named("GlobalGraphics");
    ASSERT_NE(global, nullptr);
    const OV::cGraphicsData* data = global->mGraphicsData.Get();
    ASSERT_NE(data, nullptr);
    // Made before the layers are set, because a layer looks its brush up by name at that moment.
    MakeTexture(SceneRender::NameId("round_brush"));
    WaterRenderer water;
    const OV::cWaterSimData* layers[4] = {&data->mWater0, &data->mWater1, &data->mWater2, &data->mWater3};
    for (uint32_t i = 0; i < 4; ++i)
        water.SetLayerFromData(i, *layers[i]);
    // The layer stores the wave speed already squared, so 49 corresponds to a speed of 7 and 25 to
    // a speed of 5.
    EXPECT_EQ(water.GetLayer(0).waveSpeedSquared, 49.0f);
    EXPECT_EQ(water.GetLayer(1).waveSpeedSquared, 25.0f);
    // Angles are converted to radians: 45 degrees is pi / 4.
    EXPECT_NEAR(water.GetLayer(1).angle, 0.7853982f, 1e-6f) << "45 degrees";
    EXPECT_EQ(water.GetLayer(3).frequency, 0.0f);
    EXPECT_EQ(water.GetLayer(2).size[0], 12.0f);
    EXPECT_NE(water.GetLayer(0).brush, nullptr);
    EXPECT_EQ(water.GetLayer(2).brush, nullptr) << "an empty brush name clears it";
}

TEST_F(SampleLevelScenesTest, ThePondBecomesAMaskedWaterBody)
{
    const cTarnMarker* pond = Named("Pond");
    ASSERT_NE(pond, nullptr);
    const OV::cWaterData* data = pond->mWaterData.Get();
    ASSERT_NE(data, nullptr);
    // The mask must exist in the format the water renderer reads before the body is created, as
    // the body finds it by name and reads it during creation.
    cTexture* mask = MakeTexture(SceneRender::NameId("pond_mask"), 256, 256, WaterRenderer::kMaskFormat);
    ASSERT_NE(mask, nullptr);
    WaterRenderer water;
    const float at[3] = {pond->mPos.x, pond->mPos.y, pond->mPos.z};
    const float size[2] = {data->mSize.x, data->mSize.y};
    cWaterBody* body = water.CreateBody(at, size, 0.0f, *data);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mode, 1);
    EXPECT_EQ(body->maskTexture, mask);
    EXPECT_EQ(body->flags & 1u, 1u) << "enabled by default";
    EXPECT_EQ(body->flags & 4u, 4u) << "soft edges by default";
    // One body with one mask means exactly one read of the mask's pixels.
    EXPECT_EQ(water.GetMaskReads(), 1u);
    EXPECT_FLOAT_EQ(body->boundsMin[0], -9.0f);
    EXPECT_FLOAT_EQ(body->boundsMax[1], -2.0f);
}

TEST_F(SampleLevelScenesTest, TheTwoDecalsAreATexturedAndAModelMaterialDecal)
{
    MakeTexture(SceneRender::NameId("scorch_diffuse"));
    MakeTexture(SceneRender::NameId("scorch_normal"));
    DecalRenderer decals;
    // Builds a matrix without rotation for row vectors: the decal's size on the diagonal and the
    // marker's position in the last row. It dereferences the decal data, so it may be called only
    // after the null checks below.
    const auto matrix = [](const cTarnMarker& m, float out[16]) {
        const OV::cDecalData& d = *m.mDecalData.Get();
        const float v[16] = {d.mSize.x, 0, 0, 0, 0, d.mSize.y, 0, 0, 0, 0, d.mSize.z, 0, m.mPos.x, m.mPos.y, m.mPos.z, 1};
        std::memcpy(out, v, sizeof v);
    };
    const cTarnMarker* scorch = Named("ScorchDecal");
    const cTarnMarker* glow = Named("GlowDecal");
    ASSERT_TRUE(scorch && glow && scorch->mDecalData.Get() && glow->mDecalData.Get());
    float m[16];
    matrix(*scorch, m);
    // This route takes textures, layer and colour from the data in one go. The glow decal further
    // down is created from a material id instead, so its layer has to be set separately.
    DecalRecord* a = decals.CreateDecalFromData(m, *scorch->mDecalData.Get());
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->mDiffuse, nullptr);
    EXPECT_NE(a->mNormal, nullptr);
    EXPECT_EQ(a->mLayer, 2);
    EXPECT_FLOAT_EQ(a->mColour0[3], 0.8f);
    EXPECT_FLOAT_EQ(a->mBounds[0], 2.5f);

    const uint32_t glowId = SceneRender::NameId(glow->mDecalData.Get()->mMaterial);
    // Registered before the decal is created, so that the decal finds its material entry; the
    // check on mEntry.info depends on it.
    RegisterMaterialEntry(glowId);
    matrix(*glow, m);
    DecalRecord* b = decals.CreateDecal(m, glowId);
    ASSERT_NE(b, nullptr);
    decals.SetDecalLayer(b, glow->mDecalData.Get()->mLayer);
    EXPECT_TRUE(b->mFlags & DecalRenderer::kFlagModelMaterial);
    EXPECT_EQ(b->mNormalLevel, 5.0f) << "layer 220";
    EXPECT_NE(b->mEntry.info, nullptr);
}

TEST_F(SampleLevelScenesTest, TheMeadowScattersItsBladesOverItsDensityMap)
{
    const cTarnMarker* meadow = Named("Meadow");
    ASSERT_NE(meadow, nullptr);
    const OV::cGrassData* data = meadow->mGrassData.Get();
    ASSERT_NE(data, nullptr);
    MakeTexture(SceneRender::NameId("meadow_diffuse"));
    MakeTexture(SceneRender::NameId("meadow_normal"));
    const uint32_t texels[4] = {0xFF00FF00u, 0x80808080u, 0x00000000u, 0xFF0000FFu};
    // The map is in place before regeneration, which is when the renderer asks for it.
    mResources.AddImage(SceneRender::NameId("meadow_density"), 2, 2, texels, 4);
    GrassRenderer grass;
    const float at[3] = {meadow->mPos.x, meadow->mPos.y, meadow->mPos.z};
    const float size[3] = {data->mSize.x, data->mSize.y, data->mSize.z};
    GrassPatch* patch = grass.CreateGrassPatchFromData(at, size, 0.0f, *data);
    ASSERT_NE(patch, nullptr);
    EXPECT_NE(patch->mDiffuse, nullptr);
    EXPECT_NE(patch->mNormal, nullptr);
    // Creation leaves the patch marked for its first draw. Nothing is rendered here, so the blades
    // are generated by hand.
    grass.RegenerateGrassPatch(patch);
    // 6 x 2 = 12 columns and 4 x 2 = 8 rows make 96 blades. The map's transparent texel does not
    // lower the count, since alpha scales a blade's height and does not remove it.
    EXPECT_EQ(patch->mBladeCount, 12u * 8u) << "6 x 4 at density 2";
    // The blade count would be the same without a map, so this is what shows that the map was
    // requested.
    EXPECT_GE(mResources.mAsked, 1);
}

} // namespace

// ---- the scene textures of the default data's package, read back as the texture manager and
// the image-data factory read them ----

namespace {

// Opens the built scene texture package for reading and loads records from it, so these tests
// cover the real file contents rather than textures made in code.
class SceneTexturesPackageTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        mPackage = new DatabasePackedFile();
        // The package is reference counted: this reference is given back by Release in TearDown,
        // which also runs when opening fails.
        mPackage->AddRef();
        mPackage->Init();
        const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/SceneTextures.package";
        mPackage->SetPath(ConvertToString16FromString8(path).c_str());
        ASSERT_TRUE(mPackage->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) << path;
    }
    void TearDown() override
    {
        if (mPackage) {
            mPackage->Close();
            mPackage->Release();
        }
        SceneFixture::TearDown();
    }
    // The raster of a raster record of the package, entered in the texture manager.
    cTexture* Texture(const char* name, RasterRecord& record)
    {
        // The name's id serves both as the record key and as the texture's id in the manager,
        // which is how a renderer given the same name finds the texture later.
        const uint32_t id = SceneRender::NameId(name);
        IDatabaseRecord* r = nullptr;
        if (!mPackage->OpenRecord({id, 0x2F4E681Cu, 0}, &r, 1, 6, true, nullptr) || !r)
            return nullptr;
        // Read before the record is closed, because the stream belongs to it. The record is closed
        // and released whether or not the read worked, and a failed read gives null.
        const bool read = ReadRasterRecord(r->GetStream(), record);
        r->Close();
        r->Release();
        return read ? mTextures.AddRaster(id, 0, CreateRasterFromRecord(record), 0) : nullptr;
    }

    DatabasePackedFile* mPackage = nullptr;
};

TEST_F(SceneTexturesPackageTest, TheBrushAndTheMarkerIconsAreColourRasters)
{
    RasterRecord brush, nodes;
    ASSERT_NE(Texture("round_brush", brush), nullptr);
    EXPECT_EQ(brush.mWidth, 32u);
    EXPECT_EQ(brush.mFormat, 21u);
    // The centre opaque, the corner clear (alpha in the top byte of each little-endian texel).
    EXPECT_GT(brush.mBlocks[0][(16 * 32 + 16) * 4 + 3], 240);
    EXPECT_EQ(brush.mBlocks[0][3], 0);
    ASSERT_NE(Texture("nodes", nodes), nullptr);
    EXPECT_EQ(nodes.mWidth, 64u);
    EXPECT_EQ(nodes.mHeight, 64u);
}

TEST_F(SceneTexturesPackageTest, ThePondMaskLoadsIntoTheBodysBitMask)
{
    RasterRecord record;
    // Loaded before the body is created, since the body's description refers to the mask by name.
    cTexture* mask = Texture("pond_mask", record);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(record.mFormat, WaterRenderer::kMaskFormat);
    WaterRenderer water;
    cWaterBodyDescription d{};
    std::strcpy(d.mMask, "pond_mask");
    d.mEnable = true;
    const float at[3] = {0, 0, 0}, size[2] = {8, 6};
    cWaterBody* body = water.CreateBody(at, size, 0.0f, d);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->maskTexture, mask);
    // Both points lie below the surface and inside the 8 x 6 rectangle, so just the mask can tell
    // them apart. For half axes 4 and 3 the corner gives (3.9 / 4)² + (2.9 / 3)², about 1.89,
    // which is more than 1 and thus outside the ellipse.
    const float centre[3] = {0, 0, -1}, corner[3] = {3.9f, 2.9f, -1};
    EXPECT_TRUE(water.IsInWater(body, centre, false));
    EXPECT_FALSE(water.IsInWater(body, corner, false)) << "outside the ellipse";
}

TEST_F(SceneTexturesPackageTest, TheMeadowsDensityMapIsAThirtyTwoBitImage)
{
    IDatabaseRecord* r = nullptr;
    ASSERT_TRUE(mPackage->OpenRecord({SceneRender::NameId("meadow_density"), GrassRenderer::kDensityMapType, 0}, &r,
                                     1, 6, true, nullptr));
    struct Image final : cImageData
    {
        Image() : cImageData(2) {}
    };
    // Allocated with new and given a reference at once, because the Release at the end of the test
    // is what disposes of it.
    auto* image = new Image;
    image->AddRef();
    cImageDataCodec codec;
    // Decoded while the record is still open, as the codec reads from the record's stream.
    ASSERT_TRUE(codec.ReadImageData(r->GetStream(), *image));
    r->Close();
    r->Release();
    GrassDensityMap map;
    ASSERT_TRUE(GrassRenderer::DensityMapOf(*image, map));
    EXPECT_EQ(map.width, 16u);
    EXPECT_EQ(map.height, 16u);
    // Texels are addressed as bytes, so index 3 is the alpha of the first texel; 255 scales a
    // blade to its full height.
    EXPECT_EQ(map.texels[3], 255) << "the first column at full height";
    image->Release();
}

} // namespace
