// The particle description's stored form (expected bytes from Python's struct module: big-endian
// fields with the colour and the three vectors as little-endian float groups) and the component
// that spawns one particle from a playing effect.
#include "skinner/paint/SkinPaintParticle.h"

#include "skinner/paint/tests/PaintScriptFakes.h"
#include "skinner/paint/tests/PaintSystemFixture.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Parser.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "effects/EffectStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

// struct.pack: '>I' 2, '>II' (0x11223344, 0xAABBCCDD), '>i' 2, '>I' 0x85, '<fff' (0.1, 0.2, 0.3),
// '>BBBB' (255, 3, 6, 4), '<fff' (0, 0.6, 0.8), '<fff' (0, 1, 0), '<fff' (0, 0, 1),
// '>fffff' (0.5, 1, 3, 2, 4), '>I' 0x381, '>III' (0, 0, 0) (the empty program), '>BBB' (1, 2, 3).
const char* const kParticleHex =
    "0000000211223344aabbccdd0000000200000085cdcccc3dcdcc4c3e9a99993eff030604000000009a99193fcdcc4c3f00000000"
    "0000803f0000000000000000000000000000803f3f0000003f80000040400000400000004080000000000381000000000000000000"
    "000000010203";
// Offset of the colour index in the stored form: 4 bytes of brush count, 2 x 4 of brush ids, 4 of
// chain index, 4 of flags and 12 of colour come first. It holds just for a record with two
// brushes, since the ids are stored inline.
constexpr size_t kColorIndexAt = 32;

// Turns two digits at a time into a byte, so the 222 digits above give 111 bytes. An odd digit at
// the end would be dropped.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Writes twice: the first pass has no stream behind it and just counts, the second fills a buffer
// of exactly that size. Both passes must therefore produce the same length.
std::vector<uint8_t> Write(const SkinPaintParticleDescription& d)
{
    Plexa::cStreamWriter counter(nullptr);
    WriteParticleDescription(d, counter);
    std::vector<uint8_t> bytes(size_t(counter.Written()));
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamWriter writer(&out);
    EXPECT_TRUE(WriteParticleDescription(d, writer));
    return bytes;
}

// Takes the bytes by value, so a test can pass a temporary and the stream has a buffer that lives
// through the read. Gives null when the record is refused; otherwise the caller releases the
// description.
SkinPaintParticleDescription* Read(std::vector<uint8_t> bytes, uint32_t version = 1)
{
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamReader in(stream);
    return static_cast<SkinPaintParticleDescription*>(ReadParticleDescription(in, version));
}

// Fills in the values packed into kParticleHex. The initial direction's vector is left alone: the
// expected bytes hold (0, 1, 0) there, which is what a new description starts with.
void Sample(SkinPaintParticleDescription& d)
{
    d.mBrushIds = {0x11223344, 0xAABBCCDD};
    d.mChainIndex = 2;
    d.mFlags = 0x85;
    d.mColor[0] = 0.1f, d.mColor[1] = 0.2f, d.mColor[2] = 0.3f;
    d.mColorIndex = 255;
    d.mAlignMode = 3, d.mInitDirMode = 6, d.mAttractMode = 4;
    d.mAlignVector[0] = 0, d.mAlignVector[1] = 0.6f, d.mAlignVector[2] = 0.8f;
    d.mAttractVector[0] = 0, d.mAttractVector[1] = 0, d.mAttractVector[2] = 1;
    d.mAttractStrength = 0.5f;
    d.mDelayMin = 1, d.mDelayMax = 3, d.mLifeMin = 2, d.mLifeMax = 4;
    d.mInheritMask = 0x381;
    d.mDiffuseBlend = 1, d.mSpecularBlend = 2, d.mBumpBlend = 3;
    // Has no place in the stored bytes; it is set so that the read can show it is not carried
    // over.
    d.mCollectionIndex = 5;
}

} // namespace

TEST(ParticleStoredForm, AWrittenParticleIsThePythonWritersBytesAndReadsBack)
{
    SkinPaintParticleDescription sample;
    sample.AddRef();
    Sample(sample);
    const std::vector<uint8_t> bytes = Write(sample);
    EXPECT_EQ(bytes, FromHex(kParticleHex));
    SkinPaintParticleDescription* back = Read(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mBrushIds, sample.mBrushIds);
    EXPECT_EQ(back->mChainIndex, 2);
    // Compared bit for bit, because 0.1, 0.2 and 0.3 have no exact float form and a wrong byte
    // order or a rounding step would show here.
    EXPECT_EQ(std::memcmp(back->mColor, sample.mColor, sizeof sample.mColor), 0) << "the same floats";
    EXPECT_EQ(std::memcmp(back->mAlignVector, sample.mAlignVector, sizeof sample.mAlignVector), 0);
    EXPECT_EQ(back->mInitDirMode, 6);
    EXPECT_FLOAT_EQ(back->mDelayMax, 3.0f);
    EXPECT_EQ(back->mInheritMask, 0x381u);
    EXPECT_EQ(back->mBumpBlend, 3);
    EXPECT_EQ(back->mCollectionIndex, -1) << "not stored";
    // Writing the copy again covers the stored fields that are not compared one by one above, such
    // as the life range and the attract vector.
    EXPECT_EQ(Write(*back), bytes);
    back->Release();
}

TEST(ParticleStoredForm, ShortRecordsOtherVersionsAndOutOfPlaceCountsAreRefused)
{
    const std::vector<uint8_t> bytes = FromHex(kParticleHex);
    // One byte short, 110 of 111: the last blend mode is missing, and the whole record is refused
    // rather than filled with a default.
    EXPECT_EQ(Read(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)), nullptr);
    EXPECT_EQ(Read(bytes, 2), nullptr);
    EXPECT_EQ(Read(bytes, 0), nullptr);
    // A brush count past the block.
    std::vector<uint8_t> many = bytes;
    // The count is big-endian, so its first byte turns 2 into 0x10000002. That many four-byte ids
    // would need over a gigabyte, far past the 111 bytes there are.
    many[0] = 0x10;
    EXPECT_EQ(Read(many), nullptr);
    // Colour indices 3 to 127 name no paint colour; 0 to 2 and 128 on are taken.
    struct Case
    {
        uint8_t index;
        bool taken;
    };
    for (const Case c : {Case{0, true}, Case{2, true}, Case{3, false}, Case{127, false}, Case{128, true},
                         Case{254, true}}) {
        // A fresh copy for each case, so that just the colour index differs from the good record.
        std::vector<uint8_t> b = bytes;
        b[kColorIndexAt] = c.index;
        SkinPaintParticleDescription* d = Read(b);
        EXPECT_EQ(d != nullptr, c.taken) << int(c.index);
        if (d)
            d->Release();
    }
}

TEST_F(PaintSystemTest, AParticleComponentSpawnsOnceNearItsPlace)
{
    PaintRequest* r = MakeRequest();
    ASSERT_TRUE(mSystem_->StartRequest(r));
    // The request's jobs have to be finished before the component looks for a place on the skin
    // mesh.
    mSystem_->WaitForJobs();
    // The component finds the paint system through this global, not through an argument, so it
    // must be set before the first Update.
    SetPaintSystem(mSystem_);
    auto* d = new SkinPaintParticleDescription();
    d->AddRef();
    d->mLifeMin = d->mLifeMax = 1.0f;
    // Made as the effect world makes it, told the collection slot its description comes from:
    // the spawn hands the slot on, so chains look their next description up in that collection.
    ASSERT_NE(ParticleComponentType().createInstanceInCollection, nullptr);
    Plexa::IComponent* component = ParticleComponentType().createInstanceInCollection(d, 3);
    ASSERT_NE(component, nullptr);
    // Making the component leaves the description untouched. The slot 3 is held by the component
    // and reaches the description when the particle is spawned.
    EXPECT_EQ(d->mCollectionIndex, -1);
    // The spawn point is the sum of both positions: (0.75, 0.25, 0.5) + (1, 1, 0) = (1.75, 1.25,
    // 0.5).
    Transform local, parent;
    const float at[3] = {0.75f, 0.25f, 0.5f}, offset[3] = {1.0f, 1.0f, 0.0f};
    local.SetPosition(at);
    parent.SetPosition(offset);
    component->SetTransforms(local, parent);
    EXPECT_TRUE(component->IsActive()) << "not spawned yet";
    // Set right before the first Update, so that the particle's seed is the first number drawn
    // from this state.
    ProgramRandomState() = 5;
    component->Update(0.1f, 1.0f, nullptr);
    // A second Update must not spawn again, although the effect is still playing.
    component->Update(0.1f, 1.0f, nullptr);
    ASSERT_EQ(mSystem_->Particles().size(), 1u) << "once";
    EXPECT_EQ(d->mCollectionIndex, 3);
    const PaintParticle& p = mSystem_->Particles()[0];
    // A particle keeps a triangle and two coordinates within it, not a point in space, so its
    // position has to be worked out from the mesh.
    const SkinVector3 q = mSystem_->GetSkinMesh()->InterpolatePosition(p.mTriangle, p.mU, p.mV);
    EXPECT_NEAR(q.x, 1.75f, 1e-5f); // straight below (1.75, 1.25, 0.5) on the grid
    EXPECT_NEAR(q.y, 1.25f, 1e-5f);
    // The seed is the shared generator's next value from 5: (5 x 1103515245 + 12345) >> 16.
    EXPECT_EQ(p.mSeed, uint32_t((5ull * 1103515245ull + 12345ull) >> 16));
    EXPECT_TRUE(component->IsActive()) << "while the particle walks";
    // Removing the particle from the system's list is enough to end the component, which stays
    // active just as long as its particle is there.
    mSystem_->Particles().clear();
    EXPECT_FALSE(component->IsActive());
    component->Release();
    d->Release();
    mSystem_->CancelRequest(r);
    // The global must not go on pointing at this fixture's system once the test is over.
    SetPaintSystem(nullptr);
}

// With nothing to spawn on, the component still marks its one spawn as used up. Otherwise it would
// stay active and an effect waiting for it would not end.
TEST(ParticleComponent, WithoutASkinPointItStillCountsAsSpawned)
{
    auto* d = new SkinPaintParticleDescription();
    d->AddRef();
    Plexa::IComponent* component = ParticleComponentType().createInstance(d);
    ASSERT_NE(component, nullptr);
    // Set here as well, so the test does not depend on what ran before it.
    SetPaintSystem(nullptr);
    component->Update(0.1f, 1.0f, nullptr);
    EXPECT_FALSE(component->IsActive());
    EXPECT_TRUE(static_cast<SkinPaintParticleEffect*>(component)->HasSpawned());
    // Reset takes back the spawned mark, so the same component can play again.
    static_cast<SkinPaintParticleEffect*>(component)->Reset();
    EXPECT_TRUE(component->IsActive());
    component->Release();
    d->Release();
}

// The script block through the recording description parser. Brush ids are FNV-1 of the
// lower-cased names (worked out with a Python loop: "a" 0x050C5D7E, "b" 0x050C5D7D, "c"
// 0x050C5D7C).
namespace LineScript {
// A declaration only: it has to match the definition in name, namespace and parameters, or the
// tests do not link.
Parser* CreateParser();
}

namespace {

// Runs script lines through a real parser into a fake that records descriptions and uses. The
// keyword ovSkinPaintParticle has two meanings: at the top level it opens a definition closed by
// "end", and inside the effect block it uses a particle defined under that name.
class ParticleScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mParser = LineScript::CreateParser();
        mParser->AddRef();
        mParser->RegisterCommands();
        mEffectBlock = new LineScript::CommandBlock();
        mEffectBlock->AddRef();
        // The block gets its parser and the recording fake before the particle type adds its
        // commands to it.
        mEffectBlock->SetParser(mParser, &mDescriptions);
        ParticleComponentType().registerCommands(*mEffectBlock, *mParser);
    }
    void TearDown() override
    {
        // A test may leave a block open, as the last one does with the effect block pushed, so
        // parsing is ended before the block and the parser are released.
        mParser->EndParse(true);
        mEffectBlock->Release();
        mParser->Release();
    }
    // The particle "p" made of the lines.
    SkinPaintParticleDescription* Particle(std::initializer_list<const char*> lines)
    {
        mParser->ParseLine("ovSkinPaintParticle p");
        for (const char* line : lines)
            mParser->ParseLine(line);
        mParser->ParseLine("end");
        // May be null if the definition failed. EXPECT is used because ASSERT needs a void
        // function, so callers check the pointer themselves.
        SkinPaintParticleDescription* d = mDescriptions.Named("p");
        EXPECT_NE(d, nullptr);
        return d;
    }
    tFakeDescriptionParser<SkinPaintParticleDescription> mDescriptions;
    LineScript::Parser* mParser = nullptr;
    LineScript::CommandBlock* mEffectBlock = nullptr;
};

} // namespace

// One particle using many commands at once. A second brush line adds to the first, vectors are
// brought to unit length, and chaining to an unknown name is not an error.
TEST_F(ParticleScriptTest, BrushesTimesDirectionsAndInheritance)
{
    SkinPaintParticleDescription* d =
        Particle({"brush a b", "brush c", "delay 2 -vary 0.5", "life 3", "attract 0,0,2 0.5 -bone", "align 0,3,4",
                  "initDir alongspine", "inherit size diffuseColor", "chain later"});
    ASSERT_NE(d, nullptr);
    // FNV-1 multiplies first and then mixes in the letter: the start value times the prime is
    // 0x050C5D1F, and its last byte 0x1F xor 0x61 ("a") gives 0x7E. The three ids therefore differ
    // just in their last byte.
    EXPECT_EQ(d->mBrushIds, (std::vector<uint32_t>{0x050C5D7E, 0x050C5D7D, 0x050C5D7C}));
    // The -vary value is a fraction of the time: 2 - 0.5 x 2 = 1 and 2 + 0.5 x 2 = 3. A time
    // without it, as in "life 3", gives equal ends.
    EXPECT_FLOAT_EQ(d->mDelayMin, 1.0f);
    EXPECT_FLOAT_EQ(d->mDelayMax, 3.0f);
    EXPECT_FLOAT_EQ(d->mLifeMin, 3.0f);
    EXPECT_FLOAT_EQ(d->mLifeMax, 3.0f);
    EXPECT_EQ(d->mAttractMode, kDirectionBone);
    EXPECT_FLOAT_EQ(d->mAttractVector[2], 1.0f);
    EXPECT_FLOAT_EQ(d->mAttractStrength, 0.5f);
    EXPECT_EQ(d->mAlignMode, kDirectionVector);
    // (0, 3, 4) has length 5, so it becomes (0, 0.6, 0.8).
    EXPECT_FLOAT_EQ(d->mAlignVector[1], 0.6f);
    EXPECT_FLOAT_EQ(d->mAlignVector[2], 0.8f);
    EXPECT_EQ(d->mInitDirMode, kDirectionAlongSpine);
    // A named direction leaves the vector at its starting value (0, 1, 0).
    EXPECT_FLOAT_EQ(d->mInitDirVector[1], 1.0f);
    EXPECT_EQ(d->mInheritMask, 0x381u);
    EXPECT_EQ(d->mChainIndex, -1) << "not defined yet";
    EXPECT_EQ(mDescriptions.mRegisteredTypes, std::vector<uint32_t>{kParticleComponentType});
}

// Each case is a particle of a single line. The zeros in the other columns check that the line
// changes nothing besides its own field.
TEST_F(ParticleScriptTest, RangesModesFlagsAndChains)
{
    struct Case
    {
        const char* line;
        float delayMin, delayMax;
        uint8_t align;
        uint32_t flags;
    };
    const Case cases[] = {
        {"delay 1 4", 1, 4, 0, 0},
        {"align dir", 0, 0, kDirectionMove, 0},
        {"align move -reverse", 0, 0, kDirectionMove, kParticleAlignReverse},
        {"restrict 1,0,0", 0, 0, 0, kParticleRestrict},
        {"brush x y -random", 0, 0, 0, kParticleBrushRandom},
        {"curve 1 2 3 -random", 0, 0, 0, kParticleCurveRandom},
        {"diffuseColor color2 -identity", 0, 0, 0, kParticleColorIdentity},
    };
    for (const Case& c : cases) {
        // All cases use the name "p", so the last round's particle has to go or the look-up could
        // find it instead.
        mDescriptions.mNamed.clear();
        mDescriptions.mOrder.clear();
        SkinPaintParticleDescription* d = Particle({c.line});
        ASSERT_NE(d, nullptr) << c.line;
        EXPECT_FLOAT_EQ(d->mDelayMin, c.delayMin) << c.line;
        EXPECT_FLOAT_EQ(d->mDelayMax, c.delayMax) << c.line;
        EXPECT_EQ(d->mAlignMode, c.align) << c.line;
        EXPECT_EQ(d->mFlags, c.flags) << c.line;
        d->Release();
    }
    // A chain names a particle defined before: its place among them.
    mDescriptions.mNamed.clear();
    // Without this the loop's last particle would still be in the list, and "first" would not be
    // at place 0.
    mDescriptions.mOrder.clear();
    mParser->ParseLine("ovSkinPaintParticle first");
    mParser->ParseLine("end");
    SkinPaintParticleDescription* d = Particle({"chain first"});
    EXPECT_EQ(d->mChainIndex, 0);
}

TEST_F(ParticleScriptTest, TheAttractStrengthIsCheckedAndEffectsUseParticlesByName)
{
    mParser->ParseLine("ovSkinPaintParticle p");
    try {
        mParser->ParseLine("attract aroundbone 1.5");
        ADD_FAILURE() << "no range error";
    } catch (const Zo::LineScript::cError& error) {
        // Compared from the start of the text only, so the message may go on after the value.
        const std::string message = error.GetMessage();
        EXPECT_EQ(message.rfind("argument out of range: expecting [0..1], got 1.5", 0), 0u) << message;
    }
    // Drops the particle that was still open when the error was thrown; it must not turn up under
    // its name half filled.
    mParser->EndParse(true);
    EXPECT_EQ(mDescriptions.Named("p"), nullptr);
    // With the effect block on top the same keyword no longer defines anything: it records a use
    // of "strokes", and no "end" follows.
    mParser->PushBlock(mEffectBlock);
    mParser->ParseLine("ovSkinPaintParticle strokes");
    ASSERT_EQ(mDescriptions.mUses.size(), 1u);
    EXPECT_EQ(mDescriptions.mUses[0], std::make_pair(std::string("strokes"), kParticleComponentType));
}
