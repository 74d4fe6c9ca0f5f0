/*
 * Checks how the effect descriptions are laid out in bytes, going through the registration table.
 * Write serialises a description with its type's writer and Read parses bytes with its type's
 * reader; between the two, the tests cut, drop or overwrite bytes to get older versions, surplus
 * flag bits and incomplete records. The fixture fills the table first, as both helpers look their
 * functions up there. The last test writes a whole collection, reads it back, writes it again and
 * compares the two streams.
 */
#include "effects/components/EffectsRegistration.h"
#include "effects/components/EmitterDescriptions.h"
#include "effects/components/SmallDescriptions.h"

#include "effects/ComponentRegistry.h"
#include "effects/IGraphicsHost.h"
#include "effects/core/EffectCollection.h"
#include "effects/resources/LightData.h"
#include "effects/resources/MaterialDescription.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Plexa;

namespace
{

std::vector<uint8_t> Write(uint32_t type, const cDescription& d)
{
    // The first pass has no stream and only counts; the second fills a buffer of exactly that
    // size. A writer therefore has to produce the same length both times.
    cStreamWriter counter(nullptr);
    EXPECT_TRUE(ComponentTypes()[type].writeDescription(d, counter));
    std::vector<uint8_t> bytes(size_t(counter.Written()));
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    cStreamWriter writer(&out);
    EXPECT_TRUE(ComponentTypes()[type].writeDescription(d, writer));
    return bytes;
}

// Reads the bytes whole (null when the reader fails or leaves bytes over).
template <class D>
D* Read(uint32_t type, const std::vector<uint8_t>& bytes, uint32_t version)
{
    Zo::IO::MemoryStream stream(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), true, false);
    cStreamReader in(stream);
    cDescription* d = ComponentTypes()[type].readDescription(in, version);
    EXPECT_EQ(in.Left(), 0u);
    // The cast is not checked: D has to be the class that the reader of this type creates. The
    // caller gets a reference to release, or null.
    return static_cast<D*>(d);
}

class Descriptions : public ::testing::Test
{
protected:
    // Runs before each test on a table that the whole process shares, so registering again has to
    // be harmless.
    void SetUp() override { RegisterEffectsTypes(); }
};

} // namespace

TEST_F(Descriptions, RegistrationEntries)
{
    struct Case
    {
        uint32_t mType, mMin, mMax;
    };
    const Case cases[] = {{2, 1, 2}, {3, 1, 1}, {4, 1, 1}, {5, 1, 1}, {6, 2, 2}, {7, 1, 1},
                          {9, 1, 1}, {10, 4, 4}, {11, 1, 1}, {12, 2, 2}, {13, 3, 5}};
    for (const Case& k : cases) {
        const ComponentTypeRegistration& entry = ComponentTypes()[k.mType];
        EXPECT_NE(entry.readDescription, nullptr) << k.mType;
        EXPECT_NE(entry.writeDescription, nullptr) << k.mType;
        EXPECT_EQ(entry.minVersion, k.mMin) << k.mType;
        EXPECT_EQ(entry.maxVersion, k.mMax) << k.mType;
    }
    EXPECT_NE(ResourceDescriptionTypes()[1].readDescription, nullptr);
    EXPECT_NE(CollectionFactoryMakerSlot(), nullptr);
    // 11 is the number of cases above; further types may be registered too, hence no exact count.
    EXPECT_GE(CountRegisteredComponentTypes(), 11u);
}

TEST_F(Descriptions, VersionOneMetaParticlesHaveNoChildType)
{
    MetaParticlesDescription d;
    d.mFlags = 0x0000012300000045ull;
    d.mChildType = 7;
    d.mValue5 = 0x11223344;
    d.mValue19 = 99;
    std::vector<uint8_t> bytes = Write(2, d);
    // 96 bytes of fixed fields, the one-key curves and the values before childIndex: 216.
    ASSERT_GT(bytes.size(), 224u);
    EXPECT_EQ(bytes[0], 0x00); // the high word first
    EXPECT_EQ(bytes[3], 0x23);
    EXPECT_EQ(bytes[7], 0x45);
    // The child type takes bytes 216 to 219 and value 5 bytes 220 to 223, both big-endian, so
    // their low bytes are the 7 and the 0x44.
    EXPECT_EQ(bytes[219], 7);
    EXPECT_EQ(bytes[223], 0x44);
    MetaParticlesDescription* v2 = Read<MetaParticlesDescription>(2, bytes, 2);
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->mFlags, 0x0000012300000045ull);
    EXPECT_EQ(v2->mChildType, 7u);
    EXPECT_EQ(v2->mWalks[1].mListMode, 2);
    v2->Release();
    // Cutting the four bytes of the child type out turns the record into version 1. Value 5 and
    // value 19 come after the cut, so they read correctly only if the version 1 reader skips the
    // field.
    bytes.erase(bytes.begin() + 216, bytes.begin() + 220);
    MetaParticlesDescription* v1 = Read<MetaParticlesDescription>(2, bytes, 1);
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->mChildType, 0u);
    EXPECT_EQ(v1->mValue5, 0x11223344);
    EXPECT_EQ(v1->mValue19, 99u);
    v1->Release();
    // The high word becomes 0xFFFF0123, and its low nine bits (0x1FF) are 0x123 again.
    bytes[0] = 0xFF; // only nine bits of the high word are kept
    bytes[1] = 0xFF;
    v1 = Read<MetaParticlesDescription>(2, bytes, 1);
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->mFlags >> 32, 0x123u);
    v1->Release();
}

TEST_F(Descriptions, VersionThreeDistributeEndsAfterItsMessageId)
{
    DistributeDescription d;
    d.mMessageId = 0xABCD;
    d.mValues7[0] = 5;
    d.mValue11 = 6;
    d.mPlacementOffset = {1, 2, 3};
    d.mValue1 = 0.5f;
    std::vector<uint8_t> bytes = Write(13, d);
    // value 1 (big-endian 0.5 = 3F 00 00 00) at 24 before the matrix, the raw offset after it.
    EXPECT_EQ(bytes[24], 0x3F);
    // Value 1 ends at byte 28, the nine floats of the matrix fill 28 to 63 and the offset 64 to
    // 75. The raw floats are little-endian, so the 0x3F of 1.0 is their last byte, where value 1
    // has it first.
    EXPECT_EQ(bytes[28], 0x00); // the matrix's raw 1.0: 00 00 80 3F
    EXPECT_EQ(bytes[31], 0x3F);
    EXPECT_EQ(bytes[64], 0x00); // the offset's 1.0 after the 36 matrix bytes
    EXPECT_EQ(bytes[67], 0x3F);
    bytes.resize(bytes.size() - 20); // values 7 to 9, the empty curve and value 11
    DistributeDescription* v3 = Read<DistributeDescription>(13, bytes, 3);
    ASSERT_NE(v3, nullptr);
    EXPECT_EQ(v3->mMessageId, 0xABCDu);
    // The fields beyond the cut come back with their defaults, not with the 5 and 6 written above;
    // the default of the second value is 1. The offset lies before the cut and is kept.
    EXPECT_EQ(v3->mValues7[0], 0u);
    EXPECT_EQ(v3->mValues7[1], 1u);
    EXPECT_TRUE(v3->mCurve10.empty());
    EXPECT_EQ(v3->mValue11, 0u);
    EXPECT_EQ(v3->mPlacementOffset, (Float3{1, 2, 3}));
    v3->Release();
}

TEST_F(Descriptions, FastParticleFlagsKeepTenBits)
{
    FastParticlesDescription d;
    std::vector<uint8_t> bytes = Write(12, d);
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0xFF;
    FastParticlesDescription* read = Read<FastParticlesDescription>(12, bytes, 2);
    ASSERT_NE(read, nullptr);
    // All 32 bits were set, and 0x3FF is the low ten of them.
    EXPECT_EQ(read->mFlags, 0x3FFu);
    EXPECT_EQ(read->mRateCurve, std::vector<float>{30.0f});
    EXPECT_EQ(read->mDrawSettings.mFirstKey, kNoResource);
    read->Release();
}

TEST_F(Descriptions, SmallRecordEdgeCases)
{
    // A sequence without steps still reads its flags (four bits kept).
    SequenceDescription* sequence = Read<SequenceDescription>(4, {0, 0, 0, 0, 0, 0, 0, 0x1F}, 1);
    ASSERT_NE(sequence, nullptr);
    EXPECT_TRUE(sequence->mSteps.empty());
    EXPECT_EQ(sequence->mFlags, 0xFu);
    sequence->Release();

    // Three empty filters take 3 x (1 + 1 + 8 + 4) bytes after the filter count.
    ScreenDescription screen;
    screen.mMode = ScreenDescription::kModeFilterChain;
    // Measured in the same mode with an empty list, so the filter count is in both sizes and the
    // difference is the filters alone.
    const size_t without = Write(9, screen).size();
    screen.mFilters.resize(3);
    const std::vector<uint8_t> bytes = Write(9, screen);
    EXPECT_EQ(bytes.size() - without, 42u);
    ScreenDescription* back = Read<ScreenDescription>(9, bytes, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mFilters.size(), 3u);
    EXPECT_EQ(back->mFilters[2].mTextureId, kNoResource);
    back->Release();

    // A game text without its zero byte ends at the end of the stream.
    std::vector<uint8_t> game(24, 0);
    // The fixed fields take 24 bytes and the text starts right after them. Byte 3 is the low byte
    // of the big-endian flags.
    game[3] = 0x18; // flags 0x18
    game.insert(game.end(), {'h', 'i'});
    GameDescription* g = Read<GameDescription>(11, game, 1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mText, "hi");
    EXPECT_EQ(g->mFlags, 0x18u);
    EXPECT_EQ(g->mLife, 0.0f);
    g->Release();

    // A shake keeps only bit 0 of its first word.
    ShakeDescription shake;
    std::vector<uint8_t> shakeBytes = Write(6, shake);
    ASSERT_EQ(shakeBytes.size(), 4u + 4 + 4 + 4 + 4 + 4 + 1 + 4);
    // Sets all 32 bits of the first word; what is read back is 1.
    shakeBytes[0] = shakeBytes[1] = shakeBytes[2] = shakeBytes[3] = 0xFF;
    ShakeDescription* s = Read<ShakeDescription>(6, shakeBytes, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mWorldDistance, 1u);
    EXPECT_EQ(s->mValue1, 1.0f);
    EXPECT_EQ(s->mWord0, 0xCBB908F4u);
    s->Release();

    // A sound keeps six flag bits; a short record is refused.
    std::vector<uint8_t> sound = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x12, 0x34, 0, 0, 0, 9,
                                  0x3D, 0x4C, 0xCC, 0xCD, 0, 0, 0, 0, 0, 0, 0, 0};
    SoundDescription* sd = Read<SoundDescription>(5, sound, 1);
    ASSERT_NE(sd, nullptr);
    // 0x3F is the low six of the 32 bits set. The interval bytes 3D 4C CC CD are the big-endian
    // float 0.05.
    EXPECT_EQ(sd->mFlags, 0x3Fu);
    EXPECT_EQ(sd->mSoundId, 0x1234u);
    EXPECT_EQ(sd->mOwnerId, 9u);
    EXPECT_FLOAT_EQ(sd->mUpdateInterval, 0.05f);
    sd->Release();
    sound.pop_back();
    // Calls the reader directly, because the Read helper also expects that no bytes are left,
    // which a refused record need not fulfil.
    Zo::IO::MemoryStream stream(sound.data(), uint32_t(sound.size()), true, false);
    cStreamReader in(stream);
    EXPECT_EQ(ComponentTypes()[5].readDescription(in, 1), nullptr);
}

TEST_F(Descriptions, ACollectionWithEveryTypeRoundTripsByteForByte)
{
    cEffectCollection* c = new cEffectCollection;
    c->AddRef();
    auto* meta = new MetaParticlesDescription;
    meta->mSurfaces.resize(1);
    meta->mSurfaces[0].mPoints = {{1, 2, 3}};
    meta->mWaves.resize(2);
    meta->mPathKeys.resize(1);
    meta->mWalks[0].mTurnList = {0.25f};
    c->AddDescription(2, meta);
    auto* decal = new DecalDescription;
    decal->mDrawSettings.mFirstKey = 0x10;
    c->AddDescription(3, decal);
    auto* sequence = new SequenceDescription;
    sequence->mSteps.resize(2);
    // Refers to effect 0, the one added further down.
    sequence->mSteps[1].mEffectIndex = 0;
    c->AddDescription(4, sequence);
    auto* sound = new SoundDescription;
    sound->mSoundId = 0x5050;
    c->AddDescription(5, sound);
    c->AddDescription(6, new ShakeDescription);
    auto* camera = new CameraDescription;
    camera->mCurves[4] = {60.0f, 70.0f};
    c->AddDescription(7, camera);
    auto* screen = new ScreenDescription;
    screen->mFilters.resize(1);
    screen->mFilters[0].mParameters = {1, 2, 3};
    screen->mPairs = {{1, 2}};
    screen->mPoints = {{0.5f, 0.25f}};
    screen->mTextures = {7};
    c->AddDescription(9, screen);
    auto* light = new LightData;
    light->mColors = {{1, 0, 0}};
    c->AddDescription(10, light);
    auto* game = new GameDescription;
    game->mText = "overdrive";
    game->mLife = 2.0f;
    c->AddDescription(11, game);
    c->AddDescription(12, new FastParticlesDescription);
    auto* distribute = new DistributeDescription;
    distribute->mCurve10 = {1.0f};
    c->AddDescription(13, distribute);
    auto* material = new MaterialDescription;
    material->mMaterialId = 0x99;
    material->mParams.resize(1);
    material->mParams[0].mKind = MaterialParam::kTexture;
    material->mParams[0].mValue = 0x44;
    c->AddResourceDescription(1, material);
    EffectRecord record;
    record.mComponents.resize(1);
    record.mComponents[0].mType = 10;
    // The effect's one component is the light: type 10, and the first description of that type.
    record.mComponents[0].mDescriptionIndex = 0;
    c->AddEffect(record);
    c->SetEffectName("sample_spark", 0);

    Zo::IO::MemoryStream first;
    first.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    ASSERT_TRUE(c->Write(first));
    // Writing leaves the position at the end of the data, so it has to go back before the same
    // stream is read.
    first.SetPosition(0);
    cEffectCollection* back = new cEffectCollection;
    back->AddRef();
    ASSERT_TRUE(back->Read(first));
    for (uint32_t type : {2u, 3u, 4u, 5u, 6u, 7u, 9u, 10u, 11u, 12u, 13u})
        EXPECT_EQ(back->DescriptionCount(type), 1u) << type;
    EXPECT_EQ(static_cast<GameDescription*>(back->GetDescription(0, 11))->mText, "overdrive");
    Zo::IO::MemoryStream second;
    second.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    ASSERT_TRUE(back->Write(second));
    ASSERT_EQ(first.GetSize(), second.GetSize());
    // Finds whatever is lost or changed between reading and writing, without a check for each
    // field. A field that the writer itself leaves out would be missing from both streams and go
    // unnoticed.
    EXPECT_EQ(std::memcmp(first.GetData(), second.GetData(), first.GetSize()), 0);
    back->Release();
    c->Release();
}
