// The presentation records of level markers read from XML, written as binary images and
// loaded back: the values read, the defaults of what the XML leaves out, zero padding, fixed
// texts cut to their buffers, and an image of the loaded record equal to the first one.

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/FixedText.h"
#include "data/descriptors/tables/LevelCameras.h"
#include "data/descriptors/tables/LevelGraphics.h"
#include "data/descriptors/tables/LevelLights.h"
#include "simulator/assets/AssetBinary.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/ParseTree.h"
#include "simulator/assets/RecordFromTree.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/assets/XmlReader.h"
#include "simulator/assets/tests/AssetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace OV {
namespace {

// Takes each record type through CreateRecordFromTree, BuildAssetImage and LoadAssetImage, then
// checks the loaded copy field by field. The fixture starts the asset catalog on a scratch root,
// and its RoundTrip template makes the trip and puts both copies in the fixture's lists. Pointers
// it returns therefore stay valid until TearDown, which frees the copies before it shuts the
// catalog down. The last test fills its record by hand, because it needs a text that the XML path
// would have terminated.
uint32_t Id(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); }

// Used on padding, where a stray byte would make images of equal records differ. A size of 0
// counts as all zero.
bool AllZero(const void* at, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(at);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i])
            return false;
    return true;
}

class PresentationRecordsRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override { testing::StartCatalog(mRoot); }
    // Runs even when an ASSERT ends a test early, so whatever reached the two lists is released.
    // Both kinds of record are freed while the catalog is still up.
    void TearDown() override
    {
        for (auto& l : mLoaded)
            FreeAssetImage(l.record, l.size, l.type);
        // Taken by reference because FreeRecord sets the pointer it is given to null.
        for (void*& r : mRecords)
            FreeRecord(r);
        AssetCatalog::Shutdown();
    }

    // The record the XML text gives, checked to survive image -> record -> image unchanged;
    // returns the loaded record.
    template <class T>
    const T* RoundTrip(const char* type, const std::string& xml, const T** read = nullptr)
    {
        // The function returns a value, so it cannot use the ASSERT macros. It uses EXPECT and
        // returns null by hand, and callers have to check the result before they read it.
        std::vector<cParseTreeNode*> blocks;
        EXPECT_TRUE(ReadXmlText(xml, "test.xml", blocks)) << GetXmlReadError();
        if (blocks.empty())
            return nullptr;
        // Only the first top-level block becomes a record. All the trees are freed right after, so
        // the record must hold its own copies of any text.
        void* record = CreateRecordFromTree(blocks[0], Id(type));
        for (cParseTreeNode*& b : blocks)
            FreeParseTree(b);
        EXPECT_NE(record, nullptr) << type;
        if (!record)
            return nullptr;
        // Stored before the checks that follow, so that an early return below still leaves the
        // record for TearDown to free.
        mRecords.push_back(record);
        std::vector<uint8_t> image;
        EXPECT_TRUE(BuildAssetImage(record, Id(type), image)) << type;
        // At least, not exactly, the size of the type: texts behind pointer fields are part of the
        // image too, as the animator records need.
        EXPECT_GE(image.size(), sizeof(T));
        void* loaded = LoadAssetImage(image.data(), image.size(), Id(type));
        EXPECT_NE(loaded, nullptr) << type;
        if (!loaded)
            return nullptr;
        // The image size and type go along with the pointer because FreeAssetImage needs all
        // three.
        mLoaded.push_back({loaded, image.size(), Id(type)});
        // Comparing a second image byte for byte also covers the fields and padding that the
        // calling test never looks at.
        std::vector<uint8_t> again;
        EXPECT_TRUE(BuildAssetImage(loaded, Id(type), again));
        EXPECT_EQ(again, image) << type << ": the loaded record writes the same image";
        // Set only once every step has given a record, so a caller's pointer stays as it was after
        // an early return. The fixture keeps ownership of this copy as well.
        if (read)
            *read = static_cast<const T*>(record);
        return static_cast<const T*>(loaded);
    }

    // As a member it is destroyed after TearDown has run, so it outlasts the catalog.
    testing::ScratchRoot mRoot;
    // Records created here, from XML or by default, each with blocks of its own; freed with
    // FreeRecord, unlike the loaded ones.
    std::vector<void*> mRecords;
    // One loaded image with what its release needs; the type is the hash of the type's name.
    struct Loaded
    {
        void* record;
        size_t size;
        uint32_t type;
    };
    std::vector<Loaded> mLoaded;
};

TEST_F(PresentationRecordsRoundTrip, GraphicsSettings)
{
    const cGraphicsData* read = nullptr;
    // Only water2 appears in the XML, and only with some of its fields. Its other fields and the
    // layers left out entirely must still get their defaults.
    const cGraphicsData* g = RoundTrip<cGraphicsData>("cGraphicsData", R"(<cGraphicsData>
  <camera_far_clip>300</camera_far_clip>
  <shadow_dir>0 0.5 -1</shadow_dir>
  <cloud_shadow_texture>clouds_a</cloud_shadow_texture>
  <fog_texture>fog_b</fog_texture>
  <fog_strip_length>4</fog_strip_length>
  <water2><water_freq>12</water_freq><water_brush>ripple</water_brush><water_blend>true</water_blend></water2>
  <fog_blend>true</fog_blend>
  <global>true</global>
  <radius>50</radius>
  <inner_radius>0.5</inner_radius>
</cGraphicsData>)",
                                                        &read);
    ASSERT_NE(g, nullptr);
    // The comparison takes in the padding bytes as well, so those have to match in both copies.
    EXPECT_EQ(std::memcmp(read, g, sizeof *g), 0) << "no pointer fields: the loaded record is the read one";
    EXPECT_EQ(g->mCamera_far_clip, 300.0f);
    EXPECT_EQ(g->mShadow_dir.y, 0.5f);
    EXPECT_EQ(g->mShadow_dir.z, -1.0f);
    EXPECT_EQ(ReadFixedText(g->mCloud_shadow_texture), "clouds_a");
    EXPECT_EQ(ReadFixedText(g->mFog_texture), "fog_b");
    EXPECT_EQ(g->mFog_strip_length, 4);
    EXPECT_EQ(g->mWater2.mWater_freq, 12.0f);
    EXPECT_EQ(ReadFixedText(g->mWater2.mWater_brush), "ripple");
    EXPECT_TRUE(g->mWater2.mWater_blend);
    EXPECT_TRUE(g->mFog_blend);
    // Left out of the XML, while the similar fog_blend is set: each flag is read on its own.
    EXPECT_FALSE(g->mCamera_blend);
    EXPECT_TRUE(g->mGlobal);
    EXPECT_EQ(g->mRadius, 50.0f);
    EXPECT_EQ(g->mInner_radius, 0.5f);
    // Defaults of what the XML leaves out, inline water layers included.
    EXPECT_EQ(g->mBloom, 6.0f);
    EXPECT_EQ(g->mShadow_zbias, -0.0001f);
    EXPECT_EQ(g->mFog_ground_end, -225.0f);
    EXPECT_EQ(g->mToonCornerMax, 9.14f);
    EXPECT_EQ(g->mHdr_brightfilter, 0.85f);
    EXPECT_EQ(g->mWater2.mWater_dampening, 0.9f);
    EXPECT_EQ(g->mWater0.mWater_freq, 5.0f);
    EXPECT_EQ(g->mWater3.mWater_size.x, 8.0f);
    EXPECT_FALSE(g->mWater0.mWater_blend);
    // The flag at 1220 takes one byte, which leaves 1221 to 1223 as padding before the next
    // four-byte field. The same holds for 1233 to 1235, and for 609 to 611 in water0, which starts
    // at 412.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(g);
    EXPECT_EQ(bytes[1220], 1) << "global";
    EXPECT_TRUE(AllZero(bytes + 1221, 3));
    EXPECT_TRUE(AllZero(bytes + 1233, 3));
    EXPECT_TRUE(AllZero(bytes + 412 + 197, 3)) << "padding of water0";
}

TEST_F(PresentationRecordsRoundTrip, GrassWaterAndDecals)
{
    const cGrassData* grass = RoundTrip<cGrassData>(
        "cGrassData", "<cGrassData><diffuse>grass_d</diffuse><density>2</density><enable>false</enable></cGrassData>");
    ASSERT_NE(grass, nullptr);
    EXPECT_EQ(ReadFixedText(grass->mDiffuse), "grass_d");
    EXPECT_EQ(grass->mDensity, 2.0f);
    EXPECT_FALSE(grass->mEnable);
    EXPECT_EQ(grass->mSize.x, 10.0f);
    EXPECT_EQ(grass->mSize.z, 1.0f);
    EXPECT_EQ(grass->mHeightVari, 0.1f);
    // Bytes 274 and 275 fill the record up to a multiple of four and have to be zero in the image.
    EXPECT_TRUE(AllZero(reinterpret_cast<const uint8_t*>(grass) + 274, 2));

    const cWaterData* water = RoundTrip<cWaterData>(
        "cWaterData", "<cWaterData><simulation>5</simulation><mask>pond</mask><refract_cue_bias>-3</refract_cue_bias></cWaterData>");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->mSimulation, 5) << "stored as given";
    EXPECT_EQ(ReadFixedText(water->mMask), "pond");
    EXPECT_EQ(water->mRefract_cue_bias, -3.0f);
    EXPECT_EQ(water->mReflect_cue_bias, 1.0f);
    EXPECT_EQ(water->mFresnel_power, 4.0f);
    EXPECT_EQ(water->mRefract_level, 0.05f);
    // Flags do not share one default: soft edges start on, the volume display starts off.
    EXPECT_TRUE(water->mSoft_edges);
    EXPECT_FALSE(water->mDisplay_volume);

    const cDecalData* decal = RoundTrip<cDecalData>("cDecalData", "<cDecalData><layer>220</layer></cDecalData>");
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(ReadFixedText(decal->mDiffuse), "white") << "the default diffuse texture";
    EXPECT_EQ(ReadFixedText(decal->mMaterial), "");
    EXPECT_EQ(decal->mLayer, 220);
    EXPECT_EQ(decal->mSpecExponent, 128.0f);
    // An element that is present but empty counts as given. It replaces the default \"white\" with
    // an empty text, whereas leaving the element out, as above, keeps the default.
    const cDecalData* plain = RoundTrip<cDecalData>("cDecalData", "<cDecalData><diffuse></diffuse></cDecalData>");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ReadFixedText(plain->mDiffuse), "") << "an empty diffuse stays empty";

    const cWaterSimData* layer = RoundTrip<cWaterSimData>(
        "cWaterSimData", "<cWaterSimData><water_angle_vari>30</water_angle_vari><water_pos>0.25 0.75</water_pos></cWaterSimData>");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mWater_angle_vari, 30.0f);
    EXPECT_EQ(layer->mWater_pos.x, 0.25f);
    // Only water_pos is given. Its variation keeps the default 0.5, so a field is matched by its
    // whole name and not by a shared beginning.
    EXPECT_EQ(layer->mWater_pos_vari.y, 0.5f);
    EXPECT_EQ(layer->mWater_intensity_vari, 1.0f);
    EXPECT_EQ(layer->mWater_wave_speed, 7.0f);
}

TEST_F(PresentationRecordsRoundTrip, Lights)
{
    const cPointLightData* point = RoundTrip<cPointLightData>(
        "cPointLightData", "<cPointLightData><radius>10</radius><has_spec>true</has_spec></cPointLightData>");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->mRadius, 10.0f);
    // The default inner radius is a fixed value, not a share of the radius: with a radius of 10 it
    // is still 0.2.
    EXPECT_EQ(point->mInner_radius, 0.2f);
    EXPECT_TRUE(point->mHas_spec);
    EXPECT_TRUE(point->mEnable);
    EXPECT_EQ(point->mWind_flex, 1.0f);

    const cSpotLightData* spot = RoundTrip<cSpotLightData>("cSpotLightData", "<cSpotLightData><length>30</length></cSpotLightData>");
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->mShadow_bias, -0.01f);
    EXPECT_EQ(spot->mLength, 30.0f);
    EXPECT_EQ(spot->mFalloff, 0.0f);
    EXPECT_TRUE(spot->mEnable);

    // An element without children is valid input and gives a record made of defaults alone.
    const cLineLightData* line = RoundTrip<cLineLightData>("cLineLightData", "<cLineLightData></cLineLightData>");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->mRadius, 5.0f);
    EXPECT_EQ(line->mLength, 20.0f);
    EXPECT_TRUE(line->mEnable);

    // The type and shadowed fields are enums written as names in the XML and stored as their
    // values.
    const cParallelLightData* parallel = RoundTrip<cParallelLightData>(
        "cParallelLightData",
        "<cParallelLightData><type>local1</type><shadowed>inv_shadowed</shadowed><radius>60</radius></cParallelLightData>");
    ASSERT_NE(parallel, nullptr);
    // Unlike the point, spot and line lights above, which are on by default.
    EXPECT_FALSE(parallel->mEnable) << "a parallel light that omits enable stays off";
    EXPECT_EQ(parallel->mType, kParallelLightType_Local1);
    EXPECT_EQ(parallel->mShadowed, kParallelLightShadowed_InvShadowed);
    EXPECT_EQ(parallel->mRadius, 60.0f);
    // The radius of 60 does not pull the default inner radius down: 80 is stored, with no clamping
    // between the two fields.
    EXPECT_EQ(parallel->mInner_radius, 80.0f);
    // Reads past the position into the direction that follows it: two vectors of three floats make
    // 24 bytes.
    EXPECT_TRUE(AllZero(parallel->mPosition, 24)) << "position and direction start at zero";
    const cParallelLightData* shadowed = RoundTrip<cParallelLightData>("cParallelLightData", "<cParallelLightData></cParallelLightData>");
    ASSERT_NE(shadowed, nullptr);
    EXPECT_EQ(shadowed->mShadowed, kParallelLightShadowed_YesShadowed);
    EXPECT_EQ(shadowed->mType, kParallelLightType_Global0);
}

TEST_F(PresentationRecordsRoundTrip, SplineCamerasAndTheirTexts)
{
    // 31 characters are the most a 32-byte name can hold beside its terminator, so this one must
    // survive whole, while the message of 80 is too long for its buffer.
    const std::string name31(31, 'n');
    const std::string message80(80, 'm');
    const cSplineCameraData* camera = RoundTrip<cSplineCameraData>(
        "cSplineCameraData", "<cSplineCameraData><node><name>" + name31 + "</name><fov>60</fov><knot>3</knot><message>" +
                                 message80 + "</message></node></cSplineCameraData>");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->mDuration, 2.0f) << "read without duration";
    EXPECT_EQ(ReadFixedText(camera->mNode.mName), name31) << "31 characters fit";
    EXPECT_EQ(ReadFixedText(camera->mNode.mMessage), message80.substr(0, 74)) << "cut to 74 and terminated";
    // ReadFixedText also accepts a full buffer without a terminator, so the zero at index 74 needs
    // a check of its own.
    EXPECT_EQ(camera->mNode.mMessage[74], 0);
    EXPECT_EQ(camera->mNode.mFov, 60.0f);
    EXPECT_EQ(camera->mNode.mKnot, 3);
    EXPECT_EQ(camera->mNode.mNear, 5.0f);
    EXPECT_EQ(camera->mNode.mFar, 200.0f);

    // Nine characters more than fit: indices 0 to 30 keep text and index 31 holds the terminator.
    // The fov is left out so that its default would show any spill from the name.
    const std::string name40(40, 'x');
    const cSplineCameraNodeData* node = RoundTrip<cSplineCameraNodeData>(
        "cSplineCameraNodeData",
        "<cSplineCameraNodeData><node><name>" + name40 + "</name><skipable>true</skipable><wait>1.5</wait></node></cSplineCameraNodeData>");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ReadFixedText(node->mNode.mName), name40.substr(0, 31));
    EXPECT_EQ(node->mNode.mName[31], 0);
    EXPECT_EQ(node->mNode.mFov, 45.0f) << "the next field is not overrun";
    EXPECT_TRUE(node->mNode.mSkipable);
    EXPECT_EQ(node->mNode.mWait, 1.5f);
}

TEST_F(PresentationRecordsRoundTrip, AnimatorsCameraComponentsAndOccluders)
{
    const cAnimatorData* read = nullptr;
    const cAnimatorData* animator = RoundTrip<cAnimatorData>(
        "cAnimatorData", "<cAnimatorData><animator_name>door</animator_name><delay>1.5</delay><track>0 0 2 1</track></cAnimatorData>",
        &read);
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->mDelay, 1.5f) << "the clock starts at -1.5";
    EXPECT_EQ(animator->mRate, 1.0f);
    // These texts lie behind pointers, so the two copies cannot be compared as raw bytes as the
    // graphics record was. Each text is checked by content instead.
    ASSERT_TRUE(animator->mAnimator_name && animator->mTrack);
    EXPECT_STREQ(animator->mAnimator_name.Get(), "door");
    EXPECT_STREQ(animator->mTrack.Get(), "0 0 2 1");
    // The record that was read still has its own text after its image was built and loaded.
    EXPECT_STREQ(read->mAnimator_name.Get(), "door");

    const cAnimatedData* animated =
        RoundTrip<cAnimatedData>("cAnimatedData", "<cAnimatedData><animator>door object.alpha</animator></cAnimatedData>");
    ASSERT_NE(animated, nullptr);
    ASSERT_TRUE(animated->mAnimator);
    // The space does not split the value; both words stay in one text.
    EXPECT_STREQ(animated->mAnimator.Get(), "door object.alpha");

    const cCameraComponentData* data = RoundTrip<cCameraComponentData>(
        "cCameraComponentData", "<cCameraComponentData><azimuth>90</azimuth><distance>12</distance></cCameraComponentData>");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mAzimuth, 90.0f);
    EXPECT_EQ(data->mDistance, 12.0f);
    EXPECT_EQ(data->mTransitionRate, 1.0f);
    EXPECT_EQ(data->mDuration, 1.0f);

    const cCameraComponent* component =
        RoundTrip<cCameraComponent>("cCameraComponent", "<cCameraComponent><elevation>30</elevation></cCameraComponent>");
    ASSERT_NE(component, nullptr);
    // Neither the handle nor the reserved field is in the XML, and both must start at zero.
    EXPECT_EQ(component->mHandle, 0u);
    EXPECT_EQ(component->mReserved, 0u);
    EXPECT_EQ(component->mElevation, 30.0f);
    EXPECT_EQ(component->mTransitionRate, 1.0f);

    const cOccluderData* occluder = RoundTrip<cOccluderData>(
        "cOccluderData", "<cOccluderData><name>wall</name><width>1</width><height>10000</height></cOccluderData>");
    ASSERT_NE(occluder, nullptr);
    EXPECT_EQ(ReadFixedText(occluder->mName), "wall");
    EXPECT_EQ(occluder->mWidth, 1);
    EXPECT_EQ(occluder->mHeight, 10000);
    EXPECT_TRUE(occluder->mActive);
    const cOccluderData* zero = RoundTrip<cOccluderData>("cOccluderData", "<cOccluderData><width>0</width></cOccluderData>");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->mWidth, 0) << "outside the authoring range but stored as given";
    EXPECT_EQ(zero->mHeight, 10);
}

// Text from XML is cut to leave room for a terminator, so the full buffer is made directly in a
// default record.
TEST_F(PresentationRecordsRoundTrip, AnUnterminatedImageTextIsReadWithinItsBuffer)
{
    // An image whose node name fills its 32 bytes without a terminator.
    void* record = CreateDefaultRecord(Id("cSplineCameraNodeBaseData"));
    ASSERT_NE(record, nullptr);
    // RoundTrip is not used here, so the test adds both copies to the fixture's lists itself.
    mRecords.push_back(record);
    auto* node = static_cast<cSplineCameraNodeBaseData*>(record);
    // Fills all 32 bytes, leaving no zero to stop at.
    std::memset(node->mName, 'k', sizeof node->mName);
    std::vector<uint8_t> image;
    ASSERT_TRUE(BuildAssetImage(record, Id("cSplineCameraNodeBaseData"), image));
    void* loaded = LoadAssetImage(image.data(), image.size(), Id("cSplineCameraNodeBaseData"));
    ASSERT_NE(loaded, nullptr);
    mLoaded.push_back({loaded, image.size(), Id("cSplineCameraNodeBaseData")});
    const auto* back = static_cast<const cSplineCameraNodeBaseData*>(loaded);
    // Exactly 32 characters come back: the read ends at the size of the buffer, not at the first
    // zero somewhere behind it.
    EXPECT_EQ(ReadFixedText(back->mName), std::string(32, 'k'));
    EXPECT_EQ(back->mFov, 45.0f);
}

} // namespace
} // namespace OV
