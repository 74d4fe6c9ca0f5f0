// The particle description's stored form (expected bytes from Python's struct module: big-endian
// fields with the colour and the three vectors as little-endian float groups) and the component
// that spawns one particle from a playing effect.
#include "skinner/paint/SkinPaintParticle.h"

#include "skinner/paint/tests/PaintSystemFixture.h"

#include "Core/AxlKernel/io/MemoryStream.h"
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
constexpr size_t kColorIndexAt = 32;

std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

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

SkinPaintParticleDescription* Read(std::vector<uint8_t> bytes, uint32_t version = 1)
{
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamReader in(stream);
    return static_cast<SkinPaintParticleDescription*>(ReadParticleDescription(in, version));
}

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
    EXPECT_EQ(std::memcmp(back->mColor, sample.mColor, sizeof sample.mColor), 0) << "the same floats";
    EXPECT_EQ(std::memcmp(back->mAlignVector, sample.mAlignVector, sizeof sample.mAlignVector), 0);
    EXPECT_EQ(back->mInitDirMode, 6);
    EXPECT_FLOAT_EQ(back->mDelayMax, 3.0f);
    EXPECT_EQ(back->mInheritMask, 0x381u);
    EXPECT_EQ(back->mBumpBlend, 3);
    EXPECT_EQ(back->mCollectionIndex, -1) << "not stored";
    EXPECT_EQ(Write(*back), bytes);
    back->Release();
}

TEST(ParticleStoredForm, ShortRecordsOtherVersionsAndOutOfPlaceCountsAreRefused)
{
    const std::vector<uint8_t> bytes = FromHex(kParticleHex);
    EXPECT_EQ(Read(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)), nullptr);
    EXPECT_EQ(Read(bytes, 2), nullptr);
    EXPECT_EQ(Read(bytes, 0), nullptr);
    // A brush count past the block.
    std::vector<uint8_t> many = bytes;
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
    mSystem_->WaitForJobs();
    SetPaintSystem(mSystem_);
    auto* d = new SkinPaintParticleDescription();
    d->AddRef();
    d->mLifeMin = d->mLifeMax = 1.0f;
    Plexa::IComponent* component = ParticleComponentType().createInstance(d);
    ASSERT_NE(component, nullptr);
    Transform local, parent;
    const float at[3] = {0.75f, 0.25f, 0.5f}, offset[3] = {1.0f, 1.0f, 0.0f};
    local.SetPosition(at);
    parent.SetPosition(offset);
    component->SetTransforms(local, parent);
    EXPECT_TRUE(component->IsActive()) << "not spawned yet";
    ProgramRandomState() = 5;
    component->Update(0.1f, 1.0f, nullptr);
    component->Update(0.1f, 1.0f, nullptr);
    ASSERT_EQ(mSystem_->Particles().size(), 1u) << "once";
    const PaintParticle& p = mSystem_->Particles()[0];
    const SkinVector3 q = mSystem_->GetSkinMesh()->InterpolatePosition(p.mTriangle, p.mU, p.mV);
    EXPECT_NEAR(q.x, 1.75f, 1e-5f); // straight below (1.75, 1.25, 0.5) on the grid
    EXPECT_NEAR(q.y, 1.25f, 1e-5f);
    // The seed is the shared generator's next value from 5: (5 x 1103515245 + 12345) >> 16.
    EXPECT_EQ(p.mSeed, uint32_t((5ull * 1103515245ull + 12345ull) >> 16));
    EXPECT_TRUE(component->IsActive()) << "while the particle walks";
    mSystem_->Particles().clear();
    EXPECT_FALSE(component->IsActive());
    component->Release();
    d->Release();
    mSystem_->CancelRequest(r);
    SetPaintSystem(nullptr);
}

TEST(ParticleComponent, WithoutASkinPointItStillCountsAsSpawned)
{
    auto* d = new SkinPaintParticleDescription();
    d->AddRef();
    Plexa::IComponent* component = ParticleComponentType().createInstance(d);
    ASSERT_NE(component, nullptr);
    SetPaintSystem(nullptr);
    component->Update(0.1f, 1.0f, nullptr);
    EXPECT_FALSE(component->IsActive());
    EXPECT_TRUE(static_cast<SkinPaintParticleEffect*>(component)->HasSpawned());
    static_cast<SkinPaintParticleEffect*>(component)->Reset();
    EXPECT_TRUE(component->IsActive());
    component->Release();
    d->Release();
}
