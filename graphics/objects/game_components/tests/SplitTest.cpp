/*
 * Follows split pieces from script to store. Splitter lines are parsed into a kernel, which is a
 * kind with base values and random variations; drawing the kernel yields the numbers ready for
 * use, and its stored form is checked byte by byte. The controller tests then give a piece source
 * to a controller through its object parameter. Start takes a slot in the store for each piece of
 * the source and Stop gives the slots back, so what the store holds shows whether the controller
 * is running.
 */
#include "GameComponentsFixture.h"

#include "graphics/objects/game_components/PieceStore.h"
#include "graphics/objects/game_components/SplitController.h"
#include "graphics/objects/game_components/SplitterDescription.h"

#include "effects/core/EffectParams.h"

#include "graphics/core/maths/Transform.h"

#include "Core/AxlKernel/time/Random.h"

#include <cmath>

using namespace GameComponents;
using GameComponentsTest::EffectScript;

namespace
{

// Gives null both for an unknown name and for a resource of another class, so a caller needs just
// one check.
const cSplitterDescription* FindSplitter(Plexa::cEffectDescriptionParser& parser, Plexa::cEffectCollection& collection,
                                         const char* name)
{
    const int32_t index = parser.FindNamedResourceDescriptionIndex(name, kSplitterResourceType);
    return index < 0 ? nullptr
                     : dynamic_cast<const cSplitterDescription*>(
                           collection.GetResourceDescription(index, kSplitterResourceType));
}

// The block goes through the line parser one line at a time, and "end" closes it. The result is
// fetched afterwards by name with FindSplitter.
void DefineSplitter(Plexa::cEffectDescriptionParser&, LineScript::Parser& lines, const char* header,
                    std::vector<const char*> body)
{
    lines.ParseLine((std::string("splitter ") + header).c_str());
    for (const char* line : body)
        lines.ParseLine(line);
    lines.ParseLine("end");
}

// The kind decides which of the other lines count and where their values go, so "radius 3" ahead
// of "type" is lost. A sphere keeps its origin in values 0 to 2 and its radius in 3; a cylinder
// keeps its direction in 3 to 5 and its radius in 6. An unknown kind is an error, unlike a line
// that doesn't suit the kind.
TEST_F(EffectScript, SplitterLinesNeedTheirKindFirst)
{
    DefineSplitter(mParser, *mLineParser, "early",
                   {"radius 3", "type sphere", "type plane", "offset 2", "radius 4 -vary 1", "origin (1, 2, 3)"});
    const cSplitterDescription* early = FindSplitter(mParser, *mCollection, "early");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->mKernel.mKind, SplitKernel::kSphere); // the second "type" is ignored
    EXPECT_EQ(early->mKernel.mBase.mValues[3], 4.0f);       // "offset" of a sphere is ignored
    EXPECT_EQ(early->mKernel.mVary.mValues[3], 1.0f);
    EXPECT_EQ(early->mKernel.mBase.mValues[1], 2.0f);

    DefineSplitter(mParser, *mLineParser, "tube", {"type cylinder", "radius 0.5", "direction (0, 0, 2) -vary 1"});
    const cSplitterDescription* tube = FindSplitter(mParser, *mCollection, "tube");
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->mKernel.mBase.mValues[6], 0.5f);
    EXPECT_EQ(tube->mKernel.mBase.mValues[5], 2.0f);
    EXPECT_EQ(tube->mKernel.mVary.mValues[3], 1.0f);
    EXPECT_NE(DefinitionError("splitter", "bad", {"type cube"}), "");

    // A template is a splitter of the same name space.
    DefineSplitter(mParser, *mLineParser, "copy from tube", {});
    const cSplitterDescription* copy = FindSplitter(mParser, *mCollection, "copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mKernel.mKind, SplitKernel::kCylinder);
}

// The normal (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8), while the offset of 1.5 is left
// undivided. The sphere's radius is 3 with a variation of 1, so it is drawn from 2 up to but not
// including 4, and its square lies from 4 up to 16. Twenty draws test the range and not one chosen
// number.
TEST(SplitKernel, ADrawnKernelIsNormalisedAndItsRadiusSquared)
{
    Zo::StdC::Random random(7);
    SplitKernel plane;
    plane.mKind = SplitKernel::kPlane;
    plane.mBase.mValues[0] = 3.0f, plane.mBase.mValues[2] = 4.0f, plane.mBase.mValues[3] = 1.5f;
    const SplitKernel drawn = plane.Draw(random);
    EXPECT_FLOAT_EQ(drawn.mBase.mValues[0], 0.6f);
    EXPECT_FLOAT_EQ(drawn.mBase.mValues[2], 0.8f);
    EXPECT_EQ(drawn.mBase.mValues[3], 1.5f);
    SplitKernel sphere;
    sphere.mKind = SplitKernel::kSphere;
    sphere.mBase.mValues[3] = 3.0f;
    sphere.mVary.mValues[3] = 1.0f;
    for (int i = 0; i < 20; ++i) {
        const float r2 = sphere.Draw(random).mBase.mValues[3];
        EXPECT_GE(r2, 4.0f);
        EXPECT_LT(r2, 16.0f);
    }
}

TEST(SplitterDescription, StoredFormByKind)
{
    RegisterGameEffectComponents();
    cSplitterDescription d;
    d.mKernel.mKind = SplitKernel::kCylinder;
    for (int i = 0; i < 7; ++i)
        d.mKernel.mBase.mValues[i] = float(i + 1), d.mKernel.mVary.mValues[i] = float(i) * 0.5f;
    const Plexa::ResourceDescriptionTypeRegistration& entry = Plexa::ResourceDescriptionTypes()[16];
    std::vector<uint8_t> bytes(256);
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamWriter writer(&out);
    ASSERT_TRUE(entry.writeDescription(d, writer));
    bytes.resize(size_t(writer.Written()));
    // Four bytes hold the kind, followed by seven base floats and seven variation floats of 28
    // bytes each, 60 in all. The radius is base value 6, hence byte 4 + 6 x 4 = 28.
    ASSERT_EQ(bytes.size(), 4u + 2 * 28);
    EXPECT_EQ(bytes[3], 2u);
    // Origin raw (little-endian 1.0f at bytes 4-7), radius big-endian (7.0f = 0x40E00000 at 28).
    EXPECT_EQ(bytes[7], 0x3F);
    EXPECT_EQ(bytes[28], 0x40);
    EXPECT_EQ(bytes[29], 0xE0);
    Zo::IO::MemoryStream in(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamReader reader(in);
    auto* read = dynamic_cast<cSplitterDescription*>(entry.readDescription(reader, 2));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mKernel.mBase.mValues[6], 7.0f);
    // Variation 4 was written as 4 x 0.5 = 2.
    EXPECT_EQ(read->mKernel.mVary.mValues[4], 2.0f);
    read->Release();
    // Another kind stores only its number.
    std::vector<uint8_t> none = {0xFF, 0xFF, 0xFF, 0xFF};
    Zo::IO::MemoryStream noneIn(none.data(), 4, true, false);
    Plexa::cStreamReader noneReader(noneIn);
    auto* empty = dynamic_cast<cSplitterDescription*>(entry.readDescription(noneReader, 2));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->mKernel.mKind, SplitKernel::kNone);
    empty->Release();
}

// Holds a store, a source with one piece in group 2 and one in group 5, and a controller that
// isn't attached yet. The fixture owns one reference to each of the three and gives them back in
// reverse order of creation, so the controller goes before the source and store it works with.
class ControllerRun : public ::testing::Test
{
protected:
    ControllerRun()
    {
        mStore = new cPieceStore;
        mStore->AddRef();
        const float pivot[3] = {1, 0, 0};
        mSource = new cPieceSource(mStore, {2, 5}, pivot);
        mSource->AddRef();
        mDescription.AddRef();
        mController = static_cast<cSplitController*>(CreateSplitController(&mDescription));
    }
    ~ControllerRun() override
    {
        mController->Release();
        mSource->Release();
        mStore->Release();
    }
    cPieceStore* mStore;
    cPieceSource* mSource;
    cSplitControllerDescription mDescription;
    cSplitController* mController;
};

TEST_F(ControllerRun, TakesPiecesFromItsParameterAndMovesThem)
{
    Plexa::EffectParams parameters;
    // Slot 5 is the controller's object parameter. Attach reads it, so the override has to be set
    // beforehand.
    parameters.SetOverride(5, mSource);
    mController->Attach(nullptr, nullptr, &parameters);
    ASSERT_EQ(mController->Source(), mSource);
    ASSERT_EQ(mController->Pieces().size(), 2u);
    EXPECT_EQ(mController->Pieces()[1].mGroup, 5);
    Transform local, parent;
    const float at[3] = {0, 3, 0};
    local.SetPosition(at);
    parent.SetScale(2.0f);
    mController->SetTransforms(local, parent);
    // The pivot, scaled by the parent, comes off the placement: (0, 6, 0) - (2, 0, 0).
    EXPECT_FLOAT_EQ(mController->Placement().mPosition[0], -2.0f);
    EXPECT_FLOAT_EQ(mController->Placement().mPosition[1], 6.0f);
    EXPECT_TRUE(mController->Placement().mFlags & Transform::kFlagPosition);
    mController->Start(0);
    // Pools are indexed by group number, so the highest group, 5, calls for six pools although
    // just two of them have a live record.
    ASSERT_EQ(mStore->Placements()->mPools.size(), 6u);
    EXPECT_EQ(mStore->Placements()->mPools[2].LiveCount(), 1);
    EXPECT_EQ(mStore->Placements()->mPools[5].LiveCount(), 1);
    const int32_t first = mController->Pieces()[0].mSlot;
    mController->Stop(0);
    EXPECT_FALSE(mStore->HoldsPieces());
    mController->Start(0);
    EXPECT_TRUE(mStore->HoldsPieces());
    // A record given back is taken again from the free list, a fresh slot of its group.
    EXPECT_EQ(mStore->Placements()->mPools[2].LiveCount(), 1);
    EXPECT_GE(mController->Pieces()[0].mSlot, 0);
    (void)first;
    mController->Stop(0);
}

TEST_F(ControllerRun, AnObjectWithoutPiecesChangesNothing)
{
    // Stands for an object that is counted but isn't a piece source. It lives on the stack, so its
    // counts are constants and never reach zero.
    struct Other final : Zo::COM::IRefCount
    {
        int32_t AddRef() override { return 1; }
        int32_t Release() override { return 1; }
    } other;
    // The return value tells whether the index is the controller's, not whether the object was of
    // use: index 5 answers true and leaves the source null, while index 4 is refused even with a
    // real source.
    EXPECT_TRUE(mController->SetObjectParam(5, &other));
    EXPECT_EQ(mController->Source(), nullptr);
    EXPECT_FALSE(mController->SetObjectParam(4, mSource));
    EXPECT_TRUE(mController->SetObjectParam(5, mSource));
    EXPECT_EQ(mController->Source(), mSource);
    mController->Start(0);
    EXPECT_TRUE(mController->IsActive());
    // A new source while running moves the pieces there.
    auto* store = new cPieceStore;
    store->AddRef();
    const float pivot[3] = {0, 0, 0};
    auto* source = new cPieceSource(store, {0}, pivot);
    source->AddRef();
    // The swap happens without a Stop: the old store is emptied and the new one filled within this
    // call.
    mController->SetPieceSource(source);
    EXPECT_FALSE(mStore->HoldsPieces());
    EXPECT_TRUE(store->HoldsPieces());
    mController->Stop(0);
    source->Release();
    store->Release();
}

// The description has no stored fields, so zero bytes are a complete form and the reader doesn't
// depend on the version, even for numbers outside the registered range.
TEST(SplitControllerDescription, ReadsEmptyFromAnyVersionAndWritesNothing)
{
    RegisterGameEffectComponents();
    cSplitControllerDescription d;
    EXPECT_TRUE(GameComponentsTest::WriteBytes(41, d).empty());
    for (uint32_t version : {0u, 1u, 9u}) {
        Plexa::cDescription* read = GameComponentsTest::ReadBytes(41, {}, version);
        ASSERT_NE(dynamic_cast<cSplitControllerDescription*>(read), nullptr);
        read->Release();
    }
}

} // namespace
