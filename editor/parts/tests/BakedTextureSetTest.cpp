#include "editor/parts/BakedTextureSet.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

struct BakedSetFixture : ::testing::Test
{
    Zo::Time::cManualClock clock;
    Zo::Time::IClockSource* previous = nullptr;
    FakeEditorModelWorld world;
    PartTestTree tree;
    cBakedTextureSet* set = nullptr;

    void SetUp() override
    {
        previous = Zo::Time::SetClockSource(&clock);
        set = new cBakedTextureSet;
        set->AddRef();
        set->SetUp(nullptr, tree.mModel, &world);
    }
    void TearDown() override
    {
        set->Reset();
        set->Release();
        tree.mModel->ClearRigblocks();
        Zo::Time::SetClockSource(previous);
    }
    cEditorRigblock* Add(std::initializer_list<int> bits)
    {
        cEditorRigblock* part = tree.Make(bits);
        tree.mModel->AddRigblock(part);
        return part;
    }
    bool Visible(cOVEditorSkinPart* skin) const
    {
        return skin->mpInstance && (skin->mpInstance->mFlags & EditorInstance::kFlagVisible);
    }
};

constexpr int kBody = cEditorRigblock::kFlagBody;
constexpr int kOwnSkin = cEditorRigblock::kFlagOwnSkin;
constexpr int kSegment = cEditorRigblock::kFlagSegment;

TEST_F(BakedSetFixture, UnchangedPiecesKeepTheirSkinButTakeModeAndMaterial)
{
    cEditorRigblock* a = Add({kBody});
    Add({kBody});
    cOVEditorSkinPart* pieces = set->GetSkin(0);
    EXPECT_TRUE(pieces->mbInflate);
    set->Update(false, 1, 0);
    EXPECT_EQ(pieces->mBuildCount, 1u);
    EXPECT_EQ(pieces->GetParts().size(), 2u);
    EXPECT_TRUE(Visible(pieces));
    EXPECT_EQ(pieces->mMaterialId, kPiecesMaterialFirst);
    struct Case
    {
        uint8_t first, second;
        bool visible;
        uint32_t material;
    };
    const Case cases[] = {
        {0, 0, false, kPiecesMaterialNone},
        {0, 1, true, kPiecesMaterialSecond},
        {1, 1, true, kPiecesMaterialBoth},
    };
    for (const Case& c : cases) {
        set->Update(false, c.first, c.second);
        EXPECT_EQ(pieces->mBuildCount, 1u);
        EXPECT_EQ(Visible(pieces), c.visible);
        EXPECT_EQ(pieces->mMaterialId, c.material);
    }
    const float moved[3] = {0, 0, 0.5f};
    a->SetPosition(moved);
    set->Update(false, 0, 0);
    EXPECT_EQ(pieces->mBuildCount, 2u);
    a->mScale = 2;
    set->Update(false, 0, 0);
    EXPECT_EQ(pieces->mBuildCount, 3u);
    a->mbShown = 0;
    set->Update(false, 0, 0);
    EXPECT_EQ(pieces->mBuildCount, 4u);
    EXPECT_EQ(set->GetPieceParts().size(), 1u);
}

TEST_F(BakedSetFixture, DetachedLimbsHoldAPairUntilTheyAttach)
{
    cEditorRigblock* body = Add({kBody});
    cEditorRigblock* limb = Add({kOwnSkin, kSegment, cEditorRigblock::kFlagChanged});
    const int32_t held = limb->GetRefCount();
    set->Update(true, 0, 0);
    ASSERT_EQ(set->GetLimbSkins().size(), 1u);
    const cBakedTextureSet::LimbSkin& pair = set->GetLimbSkins()[0];
    EXPECT_EQ(pair.mPart, limb);
    EXPECT_EQ(limb->GetRefCount(), held + 2); // the pair and the limb's skin hold it
    EXPECT_TRUE(Visible(pair.mSkin));
    EXPECT_EQ(pair.mSkin->mInstanceId, kLimbSkinMeshBase);
    EXPECT_EQ(pair.mSkin->mGroupId, kSkinMeshGroup);
    EXPECT_EQ(set->GetSkin(1)->GetParts(), (tEditorVector<cEditorRigblock*>{body}));

    // Attached to the body, it joins the main skin; the pair is freed and its skin hidden.
    limb->SetParent(body);
    set->Update(true, 0, 0);
    ASSERT_EQ(set->GetLimbSkins().size(), 1u);
    EXPECT_EQ(set->GetLimbSkins()[0].mPart, nullptr);
    EXPECT_FALSE(Visible(set->GetLimbSkins()[0].mSkin));
    EXPECT_EQ(set->GetSkin(1)->GetParts(), (tEditorVector<cEditorRigblock*>{body, limb}));

    // The next detached limb takes the free pair; its skin is rebuilt once overdue.
    cEditorRigblock* other = Add({kOwnSkin, kSegment});
    const uint32_t builds = set->GetLimbSkins()[0].mSkin->mBuildCount;
    set->Update(false, 0, 0);
    EXPECT_EQ(set->GetLimbSkins()[0].mSkin->mBuildCount, builds);
    clock.AdvanceMilliseconds(250);
    set->Update(false, 0, 0);
    EXPECT_EQ(set->GetLimbSkins()[0].mSkin->GetParts(), (tEditorVector<cEditorRigblock*>{other}));
    ASSERT_EQ(set->GetLimbSkins().size(), 1u);
    EXPECT_EQ(set->GetLimbSkins()[0].mPart, other);
    EXPECT_TRUE(Visible(set->GetLimbSkins()[0].mSkin));
    // The change flags are cleared.
    other->SetFlag(cEditorRigblock::kFlagChanged, true);
    set->Update(false, 0, 0);
    EXPECT_FALSE(other->HasFlag(cEditorRigblock::kFlagChanged));
}

TEST_F(BakedSetFixture, MaterialsAndEdgeWidthsReachEverySkin)
{
    Add({kOwnSkin, kSegment, cEditorRigblock::kFlagChanged});
    set->Update(false, 0, 0);
    set->SetMaterial(0x1234);
    set->SetEdgeWidths(0.07f, 0.03f);
    const cOVEditorSkinPart* limbSkin = set->GetLimbSkins()[0].mSkin;
    for (const cOVEditorSkinPart* skin : {static_cast<const cOVEditorSkinPart*>(set->GetSkin(0)), static_cast<const cOVEditorSkinPart*>(set->GetSkin(1)), limbSkin})
        EXPECT_EQ(skin->mMaterialId, 0x1234u);
    EXPECT_EQ(set->GetSkin(0)->mFloats[0], 0.03f);
    EXPECT_EQ(set->GetSkin(1)->mFloats[0], 0.07f);
    EXPECT_EQ(limbSkin->mFloats[0], 0.07f);
    EXPECT_EQ(limbSkin->mFloats[2], 0.03f);
    set->SetMaterialForPart(set->GetLimbSkins()[0].mPart, kMaterialPartHidden);
    EXPECT_EQ(limbSkin->mMaterialId, kMaterialPartHidden);
    EXPECT_EQ(set->GetSkin(2), nullptr);
    const float point[3] = {0, 0, 0};
    EXPECT_EQ(set->FindPartInSkins(3, point), nullptr);
}

} // namespace
