/*
 * Exercises the model component from its stored description through to what it hands the drawing
 * layer. The tests build a description by hand or from bytes, attach a component to a fake drawer,
 * drive it with Start, Update and parameter calls, then read the fake's recorded models or the
 * component's own state. The order is fixed: take a reference, attach, attach drawing, use,
 * detach, release. Times are chosen against a one-second modulator period, so elapsed seconds and
 * phase are the same number.
 */
#include "effects/components/ModelComponent.h"
#include "effects/ComponentRegistry.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/EffectParams.h"
#include "effects/core/VisualEffect.h"
#include "effects/tests/support/InstanceFakes.h"
#include "effects/tests/support/FakeEffectsDraw.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Plexa;
using Plexa::Testing::cFakeEffectsDraw;

namespace
{

// Builds a stored description byte by byte. The form mixes byte orders, so each float must be
// added with the method that matches its field.
struct Bytes
{
    std::vector<uint8_t> b;
    void U8(uint8_t v) { b.push_back(v); }
    // Most significant byte first: the shift runs 24, 16, 8, 0, so 33 becomes 0, 0, 0, 33.
    void U32(uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(uint8_t(v >> s));
    }
    void U64(uint64_t v)
    {
        U32(uint32_t(v >> 32));
        U32(uint32_t(v));
    }
    // The float's bits are copied into an integer so that they go out most significant byte first,
    // whatever the host order.
    void F(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // Keeps the host's memory order, unlike F.
    void Raw(float f)
    {
        uint8_t bytes[4];
        std::memcpy(bytes, &f, 4);
        b.insert(b.end(), bytes, bytes + 4);
    }
};

// Keeps one component attached for the length of a test. Tests declare the description and any
// parameters before it, so these outlive the component.
struct Held
{
    explicit Held(const ModelDescription& d, const EffectParams* params = nullptr)
        : mComponent(new cModelComponent(&d))
    {
        mComponent->AddRef();
        mComponent->Attach(nullptr, nullptr, params);
        mComponent->AttachDrawing(&mDraw, nullptr);
    }
    // Detaching comes before the reference is dropped. The fake drawer is a member, so it still
    // exists while this body runs.
    ~Held()
    {
        mComponent->Detach();
        mComponent->Release();
    }
    // The arrow reaches the component, while the dot reaches the fake drawer, as in c.mDraw.
    cModelComponent* operator->() const { return mComponent; }
    cFakeEffectsDraw mDraw;
    cModelComponent* mComponent;
};

ModelDescription OneModulator(std::vector<float> curve, uint8_t wrap, float jitter = 0.0f)
{
    ModelDescription d;
    d.mModelId = 0x10;
    ModelModulator m;
    // Equal ends leave no room for a varying period, which keeps phases exact.
    m.mPeriodRange[0] = m.mPeriodRange[1] = 1.0f;
    m.mCurve = std::move(curve);
    m.mAmplitudeJitter = jitter;
    m.mParameterId = 7;
    m.mWrapMode = wrap;
    d.mModulators.push_back(m);
    return d;
}

} // namespace

TEST(ModelDescription, ReadsAndWritesTheStoredForm)
{
    Bytes in;
    in.U32(0xFFFFFFFF); // two bits kept
    in.U64(0x0102030405060708ull);
    in.F(2.5f);
    in.Raw(0.25f), in.Raw(0.5f), in.Raw(0.75f);
    in.F(0.5f);
    in.U32(1);
    in.Raw(1.0f), in.Raw(3.0f);
    in.U32(2), in.F(0.0f), in.F(1.0f);
    in.F(0.1f), in.F(2.0f), in.U32(33), in.U8(1);
    in.U64(0xAAull);
    in.U8(4);
    // Registration has to precede the lookup of type 8, whose entry supplies the functions used
    // below.
    RegisterModelComponentType();
    const ComponentTypeRegistration* entry = FindComponentType(8);
    ASSERT_TRUE(entry->readDescription && entry->writeDescription && entry->createInstance);
    Zo::IO::MemoryStream stream(in.b.data(), uint32_t(in.b.size()), true, false);
    cStreamReader reader(stream);
    cDescription* read = entry->readDescription(reader, 1);
    // Nothing may be left over: a misread field width would show up here.
    EXPECT_EQ(reader.Left(), 0u);
    ASSERT_NE(read, nullptr);
    const auto& d = dynamic_cast<const ModelDescription&>(*read);
    EXPECT_EQ(d.mFlags, 3u);
    EXPECT_EQ(d.mModelId, 0x0102030405060708ull);
    EXPECT_EQ(d.mSize, 2.5f);
    EXPECT_EQ(d.mColor, (Float3{0.25f, 0.5f, 0.75f}));
    ASSERT_EQ(d.mModulators.size(), 1u);
    EXPECT_EQ(d.mModulators[0].mPeriodRange[1], 3.0f);
    EXPECT_EQ(d.mModulators[0].mCurve, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(d.mModulators[0].mParameterId, 33u);
    EXPECT_EQ(d.mModulators[0].mWrapMode, 1);
    EXPECT_EQ(d.mMaterialId, 0xAAull);
    EXPECT_EQ(d.mOverrideSlot, 4);

    // The mirror writer gives the bytes back, the flags masked.
    std::vector<uint8_t> written(in.b.size());
    Zo::IO::MemoryStream out(written.data(), uint32_t(written.size()), true, false);
    cStreamWriter writer(&out);
    ASSERT_TRUE(entry->writeDescription(*read, writer));
    // The flags word is stored most significant byte first, so the two kept bits end up in the
    // fourth byte as 3.
    std::vector<uint8_t> expected = in.b;
    expected[0] = expected[1] = expected[2] = 0;
    expected[3] = 3;
    EXPECT_EQ(written, expected);

    // Room for one element although two resources are reported: the returned count may exceed the
    // capacity, and only the first, the model, is checked.
    ResourceListElement list[1];
    auto* collection = new cEffectCollection;
    collection->AddRef();
    EXPECT_EQ(entry->listResources(*collection, read, list, 1), 2u);
    collection->Release();
    EXPECT_EQ(list[0].mId, 0x0102030405060708ull);
    EXPECT_EQ(list[0].mKind, uint32_t(kResourceModel));
    // The reference d points into this object, so it must not be used after this.
    read->Release();

    // A modulator count beyond the bytes is refused.
    std::vector<uint8_t> cut(in.b.begin(), in.b.begin() + 41);
    Zo::IO::MemoryStream cutStream(cut.data(), uint32_t(cut.size()), true, false);
    cStreamReader short_(cutStream);
    EXPECT_EQ(entry->readDescription(short_, 1), nullptr);
}

TEST(ModelComponent, WrapModeTwoEndsTheComponentAfterItsFirstCycle)
{
    const ModelDescription d = OneModulator({0.0f, 1.0f}, 2);
    Held c(d);
    c->Start(0);
    // Phase 0.6 is still inside the first cycle; the second step reaches 1.2, passes the end and
    // also hides the model.
    c->Update(0.6f, 0.0f, nullptr);
    EXPECT_TRUE(c->IsActive());
    c->Update(0.6f, 0.0f, nullptr);
    EXPECT_FALSE(c->IsActive());
    EXPECT_FALSE(c.mDraw.mSingleModels[0].mVisible);
}

TEST(ModelComponent, EffectFinishesWhenTheWrappedModelStops)
{
    const ModelDescription d = OneModulator({0.0f, 1.0f}, 2);
    PlexaTest::cFakeEffectHost host;
    EffectRecord record;
    auto* effect = new cVisualEffect();
    effect->AddRef();
    effect->Init(&host);
    effect->mEffectIndex = 0x01000000;
    effect->BindDescription(&record);
    auto* model = new cModelComponent(&d);
    model->AddRef();
    cFakeEffectsDraw draw;
    model->Attach(nullptr, nullptr, nullptr);
    model->AttachDrawing(&draw, nullptr);
    ComponentSlot slot;
    slot.mComponent = model;
    effect->mSlots.push_back(std::move(slot));
    effect->Start(0);
    EXPECT_TRUE(model->IsActive());
    // The effect forwards its updates to the component in its slot, so it finishes in the same
    // update that stops the model.
    effect->Update(0.6f, 0.0f, nullptr);
    EXPECT_FALSE(effect->IsFinished());
    effect->Update(0.6f, 0.0f, nullptr);
    EXPECT_FALSE(model->IsActive());
    EXPECT_TRUE(effect->IsFinished());
    model->Detach();
    effect->Release();
}

TEST(ModelComponent, OneValueCurveSendsThatValueTimesTheAmplitude)
{
    const ModelDescription d = OneModulator({0.7f}, 0, 0.5f);
    Held c(d);
    c->Start(0);
    FrameStatistics stats;
    // Three steps make 1.2 seconds and cross the end of a cycle, yet all three values sent must
    // match a single amplitude.
    for (int i = 0; i < 3; ++i)
        c->Update(0.4f, 0.0f, &stats);
    const float amplitude = c->Modulators()[0].mAmplitude;
    // A jitter of 0.5 allows an amplitude between 1 - 0.5 and 1 + 0.5.
    EXPECT_GE(amplitude, 0.5f);
    EXPECT_LE(amplitude, 1.5f);
    const auto& custom = c.mDraw.mSingleModels[0].mCustom;
    ASSERT_EQ(custom.size(), 3u);
    for (const auto& [id, value] : custom) {
        EXPECT_EQ(id, 7u);
        EXPECT_FLOAT_EQ(value, 0.7f * amplitude);
    }
    EXPECT_EQ(stats[FrameStatistics::kModels], 3u);
}

TEST(ModelComponent, ColourParameterScalesTheDescriptionColour)
{
    ModelDescription d;
    d.mColor = {0.8f, 0.6f, 0.4f};
    Held c(d);
    const float half[3] = {0.5f, 0.5f, 0.5f}, one[3] = {1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(c->SetFloatParam(5, half, 3));
    c->Update(0.0f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(c.mDraw.mSingleModels[0].mColor[0], 0.4f);
    EXPECT_FLOAT_EQ(c.mDraw.mSingleModels[0].mColor[2], 0.2f);
    ASSERT_TRUE(c->SetFloatParam(5, one, 3));
    c->Update(0.0f, 0.0f, nullptr);
    // Back to 0.6 rather than 0.3: the parameter multiplies the description's colour, not the
    // previous result.
    EXPECT_FLOAT_EQ(c.mDraw.mSingleModels[0].mColor[1], 0.6f);
    // Too few values for the fixed indices are refused.
    EXPECT_FALSE(c->SetFloatParam(5, half, 2));
    const float six[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(c->SetFloatParam(257, six, 5));
    // The refused calls left the colour alone; accepting the two halves would have given 0.4.
    EXPECT_FLOAT_EQ(c->Color()[0], 0.8f);
}

TEST(ModelComponent, IntegerOverrideOnlyForItsSlot)
{
    ModelDescription d;
    d.mModelId = 0x10;
    d.mOverrideSlot = 2;
    Held c(d);
    const int32_t other[2] = {0x55, 3};
    // The pair is an id and a slot. Slot 3 is not this component's slot 2, so the call succeeds
    // but changes nothing.
    ASSERT_TRUE(c->SetIntParam(0, other, 2));
    EXPECT_EQ(c->OverrideModelId(), kNoResource);
    EXPECT_EQ(c.mDraw.mSingleModels.size(), 1u);
    const int32_t mine[2] = {0x55, 2};
    ASSERT_TRUE(c->SetIntParam(0, mine, 2));
    EXPECT_EQ(c->OverrideModelId(), 0x55u);
    ASSERT_EQ(c.mDraw.mSingleModels.size(), 2u);
    // A matching override creates a second model and releases the first, which stays in the fake's
    // list at index 0.
    EXPECT_TRUE(c.mDraw.mSingleModels[0].mReleased);
    EXPECT_EQ(c.mDraw.mSingleModels[1].mKey, 0x55u);
    EXPECT_FALSE(c->SetIntParam(1, mine, 2));
}

TEST(ModelComponent, OverrideBlockReplacesTheModelOfItsSlot)
{
    ModelDescription d;
    d.mModelId = 0x10;
    d.mOverrideSlot = 1;
    {
        // An entry of the slot holding no id keeps modelId.
        ResourceOverrides* block = CreateResourceOverrides(2);
        // The first entry for the slot decides, so 0x77 behind it is not used.
        block->mEntries[0] = {kNoResource, 1};
        block->mEntries[1] = {0x77, 1};
        EffectParams params;
        params.SetOverride(3, block);
        Held c(d, &params);
        EXPECT_EQ(c.mDraw.mSingleModels[0].mKey, 0x10u);
    }
    {
        ResourceOverrides* block = CreateResourceOverrides(2);
        // This entry belongs to slot 0 and is passed over, so the search reaches 0x77.
        block->mEntries[0] = {0x66, 0};
        block->mEntries[1] = {0x77, 1};
        EffectParams params;
        params.SetOverride(3, block);
        Held c(d, &params);
        EXPECT_EQ(c.mDraw.mSingleModels[0].mKey, 0x77u);
    }
}

TEST(ModelComponent, ScaleAnimationOfAllOnesStaysOff)
{
    ModelDescription d;
    Held c(d);
    const float ones[6] = {1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(c->SetFloatParam(257, ones, 6));
    EXPECT_FALSE(c->ScaleAnimationActive());
    const float grow[6] = {1, 1, 1, 1, 3, 1};
    ASSERT_TRUE(c->SetFloatParam(257, grow, 6));
    EXPECT_TRUE(c->ScaleAnimationActive());
    Transform at;
    c->SetTransforms(at, at);
    // Halfway from 1 to 3 gives a scale of 2.
    c->Update(0.0f, 0.5f, nullptr);
    EXPECT_FLOAT_EQ(c.mDraw.mSingleModels[0].mTransform.mScale, 2.0f);
}

TEST(ModelComponent, ParametersFreezeAndReleaseAModulator)
{
    ModelDescription d = OneModulator({0.0f, 1.0f}, 0);
    // Copying an element of the same vector is allowed even if push_back reallocates.
    d.mModulators.push_back(d.mModulators[0]);
    Held c(d);
    const float at[1] = {0.25f};
    ASSERT_TRUE(c->SetFloatParam(22, at, 1));
    // Parameter 22 addresses the second modulator, whose bit in the mask is 1 << 1 = 2. The freeze
    // is set before Start and must survive it.
    EXPECT_EQ(c->OverrideMask(), 2u);
    c->Start(0);
    c->Update(0.5f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(c->Modulators()[1].mPhase, 0.25f);
    EXPECT_FLOAT_EQ(c->Modulators()[0].mPhase, 0.5f);
    // A negative value releases the modulator; the rate is then one over the period, 1 / 1.0.
    const float release[1] = {-1.0f};
    ASSERT_TRUE(c->SetFloatParam(22, release, 1));
    EXPECT_EQ(c->OverrideMask(), 0u);
    c->InitModulators();
    EXPECT_FLOAT_EQ(c->Modulators()[1].mRate, 1.0f);
}

TEST(ModelComponent, FailedCreationDropsTheRenderer)
{
    ModelDescription d;
    cFakeEffectsDraw draw;
    // Must be set before AttachDrawing, which creates the model; Held attaches in its constructor
    // and would be too early.
    draw.mSingleModelsSucceed = false;
    auto* c = new cModelComponent(&d);
    c->AddRef();
    c->Attach(nullptr, nullptr, nullptr);
    c->AttachDrawing(&draw, nullptr);
    EXPECT_EQ(c->Handle(), -1);
    // With no handle, starting, updating and detaching must still run through without a renderer.
    c->Start(0);
    c->Update(0.1f, 0.0f, nullptr);
    c->Detach();
    c->Release();
}
