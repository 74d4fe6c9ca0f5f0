/*
 * Builds binary particle records in memory, decodes them through the reader registered for
 * component type 1, and checks the resulting description. Full supplies one complete record, and
 * Read decodes it and checks that no bytes are left over. The tests then cover flag masking, field
 * order, writing back, default curve keys, truncated input, resource listing and tile rounding.
 * The last test loads a whole collection from a fixture file instead, so its bytes don't come from
 * Record. Descriptions obtained through Read are released by the test that asked for them.
 */
#include "effects/components/ParticlesDescription.h"

#include "effects/ComponentRegistry.h"
#include "effects/core/EffectCollection.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

using namespace Plexa;

namespace
{

// Registration has to run before the lookup, because entry 1 of the type table is used without a
// check. A record that ends early comes back as nullptr.
cDescription* ReadTransferredParticles(cStreamReader& in)
{
    RegisterParticlesDescription();
    return ComponentTypes()[1].readDescription(in, 1);
}

// A particle record built field by field in stored order: numbers big-endian, raw floats
// little-endian.
struct Record
{
    std::vector<uint8_t> mData;
    void U8(uint8_t v) { mData.push_back(v); }
    // The high half goes first, so 0x1234 is stored as 12 34. U32 and U64 split their value the
    // same way and inherit this order.
    void U16(uint16_t v) { U8(uint8_t(v >> 8)), U8(uint8_t(v)); }
    void U32(uint32_t v) { U16(uint16_t(v >> 16)), U16(uint16_t(v)); }
    void U64(uint64_t v) { U32(uint32_t(v >> 32)), U32(uint32_t(v)); }
    void F(float f) { U32(std::bit_cast<uint32_t>(f)); }
    // Pushes the lowest byte first: 1.0f (0x3F800000) becomes 00 00 80 3F here, but 3F 80 00 00
    // through F. Using the wrong one of the two keeps the record's length and changes only the
    // values.
    void Raw(std::initializer_list<float> values)
    {
        for (float f : values) {
            const uint32_t v = std::bit_cast<uint32_t>(f);
            for (int s = 0; s < 32; s += 8)
                U8(uint8_t(v >> s));
        }
    }
    // A key count followed by big-endian keys. An empty list still writes its four-byte zero
    // count, so the fields after it stay in step.
    void Curve(std::initializer_list<float> keys)
    {
        U32(uint32_t(keys.size()));
        for (float k : keys)
            F(k);
    }
};

// Every field with a value of its own; curves as given (empty when emptyCurves).
Record Full(uint32_t highWord, bool emptyCurves)
{
    Record r;
    r.U32(highWord);
    // Bits 31, 21 and 0 are set. The flag test expects this low word back unchanged, while the
    // word before it is masked.
    r.U32(0x80200001u); // inject, models, birth on a path
    r.Raw({1.5f, 2.5f});   // life
    r.F(0.5f);             // preroll
    r.Raw({0.1f, 0.2f});   // start delay
    r.Raw({0.3f, 0.4f});   // loop delay
    r.Raw({-1, -2, -3}), r.Raw({1, 2, 3}); // emit directions
    r.Raw({4.0f, 5.0f});   // speed
    r.Raw({-4, -5, -6}), r.Raw({4, 5, 6}); // source box
    r.F(0.25f);            // source radius
    emptyCurves ? r.Curve({}) : r.Curve({10.0f, 20.0f}); // rate
    r.F(2.0f);             // loop duration
    r.U16(3);              // loop count
    r.F(0.125f);           // speed emission
    emptyCurves ? r.Curve({}) : r.Curve({1.0f, 2.0f, 3.0f}); // size
    r.F(0.1f);             // size variation
    emptyCurves ? r.Curve({}) : r.Curve({0.5f}); // aspect
    r.F(0.2f), r.F(0.3f), r.F(0.4f); // aspect variation, rotate variation, rotate offset
    emptyCurves ? r.Curve({}) : r.Curve({0.25f}); // rotate
    emptyCurves ? r.Curve({}) : r.Curve({0.75f}); // alpha
    r.F(0.05f);            // alpha variation
    if (emptyCurves) {
        r.U32(0);
    } else {
        // The count is in keys of three floats, so 2 is followed by six floats. Curve can't write
        // this, as it would count single floats and store them big-endian.
        r.U32(2); // colour keys, raw
        r.Raw({0.1f, 0.2f, 0.3f}), r.Raw({0.4f, 0.5f, 0.6f});
    }
    r.Raw({0.7f, 0.8f, 0.9f}); // colour variation
    // The comma operator runs these calls from left to right, which is what keeps the bytes in
    // stored order. The two 64-bit keys, 0xA1 and 0xA2, are the first two entries in the resource
    // test.
    r.U64(0xA1), r.U8(1), r.U8(15), r.U8(2), r.U8(3), r.U16(7), r.F(1.25f), r.U64(0xA2); // draw settings
    r.U8(3), r.U8(4), r.U8(4), r.U8(2), r.U8(5), r.U8(6), r.U8(7), r.U8(8); // physics .. random frames
    r.F(12.0f);                 // frame rate
    r.Raw({0.0f, 0.0f, -9.8f}); // force
    r.F(0.6f), r.F(0.7f), r.F(1.1f); // environment weights, radial speed
    r.Raw({1, 1, 1});           // radial centre
    r.F(0.9f), r.F(1.5f), r.F(2.5f); // drag, stretch, warp
    // The count, one float, then two raw vectors. The second vector is the amplitude, so the
    // read-back test looks for 0.5 in its middle component.
    r.U32(1), r.F(3.0f), r.Raw({1, 0, 0}), r.Raw({0, 0.5f, 0}); // one wave
    r.U8(10), r.U8(20), r.U8(30), r.U8(40); // edge fade
    // Both are empty whatever emptyCurves says, and each writes four zero bytes.
    r.U32(0), r.Curve({});      // loop box curves
    r.U32(1);                   // one surface reference
    r.U32(0), r.U64(0xB1), r.F(1), r.F(1), r.F(1), r.F(0), r.F(0), r.U32(0xFFFFFFFFu), r.U32(0xFFFFFFFFu), r.U32(0);
    for (float f : {0.5f, 1.0f, 2.0f, 0.1f, 0.2f, -50.0f, 0.25f})
        r.F(f); // map fields
    r.Raw({-1.0f, 1.0f});       // map value range
    // The middle key is kNoResource on purpose: the resource test expects the listing to skip it
    // and go from 0xC1 straight to 0xC3.
    r.U64(0xC1), r.U64(kNoResource), r.U64(0xC3);
    r.Raw({4.0f, 6.0f}), r.Raw({0.5f, 1.0f}), r.F(0.3f), r.F(0.1f), r.F(0.2f), r.Curve({0.1f}), r.U8(1); // walk
    r.Raw({7, 8, 9});           // attractor point
    r.Curve({1.0f, 0.0f}), r.F(2.0f), r.F(0.5f); // attractor
    // These are the last bytes of the record, so cutting one byte off the end truncates the path
    // key's time.
    r.U32(1), r.Raw({1, 2, 3}), r.Raw({0, 0, 1}), r.F(4.0f); // one path key
    return r;
}

// The cast to ParticlesDescription is unchecked and relies on entry 1 producing that type. The
// result may be nullptr, so callers assert on it before use.
ParticlesDescription* Read(const std::vector<uint8_t>& bytes)
{
    Zo::IO::MemoryStream stream(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), true, false);
    cStreamReader in(stream);
    cDescription* d = ReadTransferredParticles(in);
    // Catches a reader that succeeds but stops early, for example by skipping a trailing field. A
    // failed read is exempt, since it may stop anywhere.
    EXPECT_TRUE(d == nullptr || in.Left() == 0);
    return static_cast<ParticlesDescription*>(d);
}

} // namespace

TEST(ParticlesDescription, HighFlagWordKeepsItsTwoLowBits)
{
    ParticlesDescription* d = Read(Full(0xFFFFFFFFu, false).mData);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mFlags >> 32, 3u);
    EXPECT_EQ(uint32_t(d->mFlags), 0x80200001u);
    EXPECT_TRUE(d->Has(ParticlesDescription::kHandOverAll));
    d->Release();
}

TEST(ParticlesDescription, FieldsReadInStoredOrderAndTheWriterWritesThemBack)
{
    // The high word is 2 because only its two low bits survive reading; all ones would come back
    // as 3 and could not match the input. The curves are filled for a similar reason: an empty one
    // reads as a default key.
    const Record r = Full(0x2, false);
    ParticlesDescription* d = Read(r.mData);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mLife[1], 2.5f);
    EXPECT_EQ(d->mPreroll, 0.5f);
    EXPECT_EQ(d->mEmitDirMin[2], -3.0f);
    EXPECT_EQ(d->mRateCurve, (std::vector<float>{10.0f, 20.0f}));
    EXPECT_EQ(d->mLoopCount, 3);
    EXPECT_EQ(d->mColorCurve[1][2], 0.6f);
    EXPECT_EQ(d->mColorVariation[0], 0.7f);
    EXPECT_EQ(d->mDrawSettings.mFirstKey, 0xA1u);
    EXPECT_EQ(d->mDrawSettings.mSortPriority, 7);
    EXPECT_EQ(d->mPhysicsMode, 3);
    EXPECT_EQ(d->mFramesU, 4);
    EXPECT_EQ(d->mRandomFrames, 8);
    EXPECT_EQ(d->mForce[2], -9.8f);
    EXPECT_EQ(d->mWarp, 2.5f);
    ASSERT_EQ(d->mWaves.size(), 1u);
    EXPECT_EQ(d->mWaves[0].mAmplitude[1], 0.5f);
    EXPECT_EQ(d->mEdgeFade[3], 40);
    ASSERT_EQ(d->mSurfaces.size(), 1u);
    EXPECT_EQ(d->mSurfaces[0].mSurfaceKey, 0xB1u);
    EXPECT_EQ(d->mMapFloor, -50.0f);
    EXPECT_EQ(d->mMapValue[0], -1.0f);
    EXPECT_EQ(d->mColorMapKey, 0xC3u);
    EXPECT_EQ(d->mWalk.mTurnDelay[1], 6.0f);
    EXPECT_EQ(d->mWalk.mListMode, 1);
    EXPECT_EQ(d->mAttractorPoint[0], 7.0f);
    EXPECT_EQ(d->mAttractor.mKillRadius, 0.5f);
    ASSERT_EQ(d->mPathKeys.size(), 1u);
    EXPECT_EQ(d->mPathKeys[0].mTime, 4.0f);

    const ComponentTypeRegistration& entry = ComponentTypes()[1];
    ASSERT_NE(entry.writeDescription, nullptr);
    // The stream works on this buffer directly, so it is sized to the expected record before
    // writing. The comparison below then covers every byte of the record.
    std::vector<uint8_t> out(r.mData.size());
    Zo::IO::MemoryStream stream(out.data(), uint32_t(out.size()), true, false);
    cStreamWriter writer(&stream);
    EXPECT_TRUE(entry.writeDescription(*d, writer));
    EXPECT_EQ(out, r.mData);
    d->Release();
}

// A stored count of zero becomes one key: 30 for the rate, 0 for rotation and 1 for size, aspect
// and alpha. Colour likewise gets a single three-part key.
TEST(ParticlesDescription, EmptyCurvesReadAsTheirDefaultKey)
{
    ParticlesDescription* d = Read(Full(0, true).mData);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mRateCurve, (std::vector<float>{30.0f}));
    EXPECT_EQ(d->mSizeCurve, (std::vector<float>{1.0f}));
    EXPECT_EQ(d->mAspectCurve, (std::vector<float>{1.0f}));
    EXPECT_EQ(d->mRotateCurve, (std::vector<float>{0.0f}));
    EXPECT_EQ(d->mAlphaCurve, (std::vector<float>{1.0f}));
    ASSERT_EQ(d->mColorCurve.size(), 1u);
    EXPECT_EQ(d->mColorCurve[0][1], 1.0f);
    EXPECT_TRUE(d->mLoopBoxAlphaCurve.empty()); // no default key: stays empty
    d->Release();
}

TEST(ParticlesDescription, ShortRecordsFail)
{
    const Record r = Full(0, false);
    // The lengths cover no data at all, a cut one byte before the end of the second flag word, a
    // cut in the middle, and a record missing only its last byte.
    for (size_t n : {size_t(0), size_t(7), r.mData.size() / 2, r.mData.size() - 1}) {
        std::vector<uint8_t> cut(r.mData.begin(), r.mData.begin() + long(n));
        Zo::IO::MemoryStream stream(cut.data(), uint32_t(cut.size()), true, false);
        cStreamReader in(stream);
        EXPECT_EQ(ReadTransferredParticles(in), nullptr) << n;
    }
}

TEST(ParticlesDescription, ResourcesInTheirOrderWithoutNoneKeys)
{
    ParticlesDescription* d = Read(Full(0, false).mData); // models, material mode
    ASSERT_NE(d, nullptr);
    cEffectCollection* collection = new cEffectCollection;
    collection->AddRef();
    ResourceListElement list[3];
    // The return value is the full count, 5, even though the array has room for 3; only the first
    // three entries are filled.
    EXPECT_EQ(ListParticlesResources(*collection, d, list, 3), 5u);
    EXPECT_EQ(list[0].mId, 0xA1u);
    EXPECT_EQ(list[0].mKind, kParticleResourceModel);
    EXPECT_EQ(list[1].mId, 0xA2u);
    EXPECT_EQ(list[1].mKind, kParticleResourceMaterial);
    EXPECT_EQ(list[2].mId, 0xB1u);
    EXPECT_EQ(list[2].mKind, kParticleResourceSurface);
    // With the flags and draw mode cleared, the same description lists its first two keys as
    // textures instead of a model and a material. The total stays at 5.
    d->mFlags = 0;
    d->mDrawSettings.mDrawMode = 0;
    ResourceListElement all[5];
    EXPECT_EQ(ListParticlesResources(*collection, d, all, 5), 5u);
    EXPECT_EQ(all[0].mKind, kParticleResourceTexture);
    EXPECT_EQ(all[1].mKind, kParticleResourceTexture);
    EXPECT_EQ(all[3].mId, 0xC1u);
    EXPECT_EQ(all[4].mId, 0xC3u);
    EXPECT_EQ(all[4].mKind, kParticleResourceMap);
    collection->Release();
    d->Release();
}

TEST(ParticlesDescription, TileCountsArePowersOfTwo)
{
    // Indexed by the input: values round down to a power of two, so 3 gives 2 and 7 gives 4, while
    // 0 is raised to 1. The largest byte, 255, gives 128.
    const uint32_t want[] = {1, 1, 2, 2, 4, 4, 4, 4, 8};
    for (uint8_t n = 0; n < 9; ++n)
        EXPECT_EQ(ParticlesDescription::TileCount(n), want[n]) << int(n);
    EXPECT_EQ(ParticlesDescription::TileCount(255), 128u);
}

#include "effects/components/EffectsRegistration.h"
#include "effects/resources/MapDescription.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

// Looks in the folder named by QM_TEST_DATA, or in the current one when it is unset. A file that
// can't be opened yields an empty vector, which the caller has to check.
std::vector<uint8_t> Fixture(const char* name)
{
    const char* folder = std::getenv("QM_TEST_DATA");
    std::ifstream file(std::string(folder ? folder : ".") + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

} // namespace

// Written by the collection tests' Python writer (effects/tests/support/make_collections.py).
TEST(ParticlesDescription, CollectionWithParticlesAndAMapFromTheReferenceWriter)
{
    RegisterEffectsTypes();
    std::vector<uint8_t> bytes = Fixture("particles_and_map.collection");
    ASSERT_FALSE(bytes.empty());
    auto* collection = new cEffectCollection;
    collection->AddRef();
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    ASSERT_TRUE(collection->Read(stream));
    ASSERT_EQ(collection->DescriptionCount(1), 2u);

    // The collection keeps ownership of what it hands out here, so the test releases only the
    // collection, after its last use of these pointers. The dynamic_cast turns a description of
    // the wrong type into a failed assertion.
    auto* bare = dynamic_cast<ParticlesDescription*>(collection->GetDescription(0, 1));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->mFlags, 0x300000001ull); // high word of all ones: 3
    EXPECT_EQ(bare->mRateCurve, (std::vector<float>{30.0f}));
    EXPECT_EQ(bare->mColorCurve.size(), 1u);
    EXPECT_EQ(bare->mLoopDelay[1], -1.0f);

    auto* full = dynamic_cast<ParticlesDescription*>(collection->GetDescription(1, 1));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->mFlags, 0x280000004ull);
    EXPECT_EQ(full->mLife[0], 1.5f);
    EXPECT_EQ(full->mEmitDirMax[1], 0.5f);
    EXPECT_EQ(full->mSizeCurve, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(full->mRotateOffset, 0.125f);
    EXPECT_EQ(full->mColorCurve[0][2], 0.25f);
    EXPECT_EQ(full->mColorVariation[2], 0.3f);
    EXPECT_EQ(full->mDrawSettings.mFirstKey, 0x5151u);
    EXPECT_EQ(full->mDrawSettings.mLayer, 2);
    EXPECT_EQ(full->mFramesU, 4);
    EXPECT_EQ(full->mFrameRate, 8.0f);
    EXPECT_EQ(full->mForce[2], -9.8f);
    EXPECT_EQ(full->mDrag, 0.5f);
    ASSERT_EQ(full->mWaves.size(), 1u);
    EXPECT_EQ(full->mWaves[0].mAmplitude[2], 0.5f);
    // The same value as the map's mMapId below: the particle description refers to the map stored
    // in this collection.
    EXPECT_EQ(full->mCollideMapKey, 0x7A7Au);
    EXPECT_EQ(full->mWalk.mTurnVariation, 0.25f);
    EXPECT_EQ(full->mAttractor.mRange, 1.0f);

    ASSERT_EQ(collection->ResourceDescriptionCount(0), 1u);
    auto* map = dynamic_cast<MapDescription*>(collection->GetResourceDescription(0, 0));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mMapId, 0x7A7Au);
    EXPECT_EQ(map->mFlags, 0x4Bu);
    EXPECT_EQ(map->mMapType, 6u);
    EXPECT_EQ(map->mBounds[2], 2.0f);
    EXPECT_EQ(map->mOperation, 2);
    EXPECT_EQ(map->mInputIds[1], 0x99u);
    EXPECT_EQ(map->mInputConstants[0][0], 2.0f);
    collection->Release();
}
