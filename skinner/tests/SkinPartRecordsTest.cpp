/*
 * Builds a creature's part records from fake rigblocks and checks what the build writes for each
 * part. A test adds parts in input order, sets their facts, flags, handles and property lists, and
 * calls Build, which passes bare pointers to the skin. The results are read from the records and
 * from the shared lists they point into, such as joints, capabilities and deform channels. The
 * fake services decide the part order and the capability lookup, so they must be set before Build.
 */
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "skinner/CreatureSkin.h"
#include "skinner/tests/support/FakeSkinParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Skinner;
using SkinTest::FakeBuildServices;
using SkinTest::FakePropertyManager;
using SkinTest::FakeRigblock;

namespace {

constexpr uint32_t kTorsoBit = 7, kLimbBit = 11, kHiddenBit = 10;

void SetVector3(cPropertyList* list, uint32_t id, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    ZoVariant value;
    // A failed ASSERT returns from this helper only; the test goes on, though it is marked as
    // failed.
    ASSERT_TRUE(value.Assign(kVariantTypeVector3, 0, v, sizeof(v), 1));
    list->SetProperty(id, value);
}

struct Creature
{
    // The parts are held by pointer so that the references Add returns stay valid while the vector
    // grows.
    std::vector<std::unique_ptr<FakeRigblock>> parts;
    FakeBuildServices services;
    cCreatureSkin* skin = new cCreatureSkin();

    Creature()
    {
        skin->AddRef();
        skin->SetBuildServices(&services);
    }
    // The destructor body runs before the members are destroyed, so the skin is released while its
    // services and parts still exist.
    ~Creature() { skin->Release(); }

    FakeRigblock& Add()
    {
        parts.push_back(std::make_unique<FakeRigblock>());
        parts.back()->mFacts.mKeyInstance = 0x1000u + uint32_t(parts.size());
        return *parts.back();
    }
    bool Build(std::vector<ISkinRigblock*>* out = nullptr)
    {
        std::vector<ISkinRigblock*> list;
        for (auto& p : parts)
            list.push_back(p.get());
        return skin->BuildPartRecords(list.data(), int32_t(list.size()), out);
    }
    const std::vector<SkinPartRecord>& Records() const { return skin->mPartData->mRecords; }
};

} // namespace

TEST(SkinPartRecordsTest, OneHiddenTorsoPart)
{
    Creature c;
    c.Add().Flag(kTorsoBit).Flag(kHiddenBit);
    ASSERT_TRUE(c.Build());
    ASSERT_EQ(c.Records().size(), 1u);
    const SkinPartRecord& r = c.Records()[0];
    EXPECT_EQ(r.mKind, kPartKindTorso);
    EXPECT_EQ(r.mFlags, kPartHidden | kPartOpensChain);
    EXPECT_EQ(r.mJointIndex, 1);
    EXPECT_EQ(r.mParent, -1);
    EXPECT_EQ(r.mSequence, 0);
    // Each joint entry names the part it belongs to. A part that opens a chain takes two entries
    // and mJointIndex is the second, hence {0, 0} and index 1.
    EXPECT_EQ(c.skin->mJointRecords, (std::vector<uint8_t>{0, 0}));
    const float lo[3] = {-0.19f, -0.07f, -0.35f}, hi[3] = {0.19f, 0.07f, 0.03f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(r.mBoxMin[i], lo[i]);
        EXPECT_FLOAT_EQ(r.mBoxMax[i], hi[i]);
    }
    EXPECT_EQ(c.parts[0]->mSkinIndex, 0);
    ASSERT_EQ(c.skin->mPartPropertyLists.size(), 1u);
    EXPECT_EQ(c.skin->mPartPropertyLists[0], c.parts[0]->mList);
}

TEST(SkinPartRecordsTest, LimbsOpenChainsUnderTheTorsoOnly)
{
    Creature c;
    FakeRigblock& torso = c.Add().Flag(kTorsoBit);
    FakeRigblock& upper = c.Add().Flag(kLimbBit).Under(torso);
    upper.mFacts.mThickness = 2.0f;
    upper.mFacts.mEndOffset[1] = 0.5f;
    FakeRigblock& lower = c.Add().Flag(kLimbBit).Under(upper);
    lower.mFacts.mThickness = 3.0f;
    // Flag 31 on the child hands its thickness to the parent's box. The lower limb has no such
    // child and keeps mChildThickness at 1.
    lower.Flag(31);
    ASSERT_TRUE(c.Build());
    const auto& r = c.Records();
    EXPECT_EQ(r[0].mFlags & kPartOpensChain, kPartOpensChain);
    EXPECT_EQ(r[1].mFlags & kPartOpensChain, kPartOpensChain);
    EXPECT_EQ(r[2].mFlags & kPartOpensChain, 0);
    EXPECT_EQ(r[0].mJointIndex, 1);
    EXPECT_EQ(r[1].mJointIndex, 3);
    EXPECT_EQ(r[2].mJointIndex, 4);
    EXPECT_EQ(r[2].mParent, 1);
    // The torso takes joints 0 and 1. The upper limb opens its own chain and takes 2 and 3, and
    // the lower limb continues that chain with 4 alone.
    EXPECT_EQ(c.skin->mJointRecords, (std::vector<uint8_t>{0, 0, 1, 1, 2}));
    EXPECT_EQ(r[0].mSequence, 1);
    EXPECT_EQ(r[2].mSequence, 3);
    // The upper limb's box: e = (2 + 3) * 0.03 from its flagged child's thickness, length 0.5.
    EXPECT_FLOAT_EQ(r[1].mChildThickness, 3.0f);
    EXPECT_FLOAT_EQ(r[1].mBoxMin[0], -0.15f);
    EXPECT_FLOAT_EQ(r[1].mBoxMin[1], -0.5f);
    EXPECT_FLOAT_EQ(r[1].mBoxMax[1], 0.0f);
    EXPECT_FLOAT_EQ(r[2].mChildThickness, 1.0f);
    // Any other record without a box from the block data gets +-0.1.
    EXPECT_FLOAT_EQ(r[0].mBoxMin[0], -0.1f);
}

// Parts a and b have another part hanging below them, so both go to the ordering as kind 2, like
// the child at the end. The lone part has nothing below it and stays 1. The promotion climbs more
// than one level, since a has only b under it.
TEST(SkinPartRecordsTest, DetailPartsAboveAnAttachedChildArePromoted)
{
    Creature c;
    FakeRigblock& torso = c.Add().Flag(kTorsoBit);
    FakeRigblock& a = c.Add().Under(torso);
    a.mFacts.mLoadValue = 2;
    FakeRigblock& b = c.Add().Under(a);
    b.mFacts.mLoadValue = 2;
    c.Add().Under(b);
    FakeRigblock& lone = c.Add().Under(torso);
    lone.mFacts.mLoadValue = 3;
    // The first four records form the leading group, so record 3 becomes attached and record 4 a
    // detail.
    c.services.mLeading = 4;
    ASSERT_TRUE(c.Build());
    EXPECT_EQ(c.services.mOrderedKinds, (std::vector<uint8_t>{5, 2, 2, 2, 1}));
    // The record kinds follow the leading-group count.
    EXPECT_EQ(c.Records()[3].mKind, kPartKindAttached);
    EXPECT_EQ(c.Records()[4].mKind, kPartKindDetail);
}

TEST(SkinPartRecordsTest, OrderingPermutesTheRecords)
{
    Creature c;
    FakeRigblock& limb = c.Add().Flag(kLimbBit);
    FakeRigblock& torso = c.Add().Flag(kTorsoBit);
    limb.Under(torso);
    // The torso, added second, comes first. Parents must be renumbered along with the records: the
    // limb's parent was input 1 and ends as record 0.
    c.services.mOrder = {1, 0};
    std::vector<ISkinRigblock*> out;
    ASSERT_TRUE(c.Build(&out));
    EXPECT_EQ(out, (std::vector<ISkinRigblock*>{&torso, &limb}));
    EXPECT_EQ(c.Records()[0].mKind, kPartKindTorso);
    EXPECT_EQ(c.Records()[1].mParent, 0);
    EXPECT_EQ(c.Records()[1].mKeyInstance, limb.mFacts.mKeyInstance);
    EXPECT_EQ(limb.mSkinIndex, 1);
    // An ordering that is no permutation builds nothing.
    c.services.mOrder = {1, 1};
    // Part 1 is named twice and part 0 not at all. The build fails, and the records of the earlier
    // build are gone too.
    EXPECT_FALSE(c.Build());
    EXPECT_TRUE(c.Records().empty());
}

TEST(SkinPartRecordsTest, HandleGroupsAndTwins)
{
    Creature c;
    FakeRigblock& torso = c.Add().Flag(kTorsoBit);
    FakeRigblock& big = c.Add().Under(torso);
    FakeRigblock& small = c.Add().Under(torso);
    FakeRigblock& tieA = c.Add().Under(torso);
    FakeRigblock& tieB = c.Add().Under(torso);
    FakeRigblock& direct = c.Add().Under(torso);
    big.mHandles[kHandleIdGroup] = 7;
    big.mFacts.mScale = 2.0f;
    big.mList->SetProperty(0x06440A76u, ZoVariant(1.0f)); // size 2
    small.mHandles[kHandleIdGroup] = 7;
    small.mList->SetProperty(0x06440A76u, ZoVariant(1.5f));
    tieA.mHandles[kHandleIdGroup] = 9;
    tieA.mList->SetProperty(0x06440A76u, ZoVariant(0.5f));
    tieB.mHandles[kHandleIdGroup] = 9;
    tieB.mList->SetProperty(0x06440A76u, ZoVariant(0.5f));
    direct.mHandles[kHandleIdA] = 0x55;
    direct.mHandles[kHandleIdGroup] = 9;
    // Twins: big and small point at each other, tieA points at tieB, which points elsewhere.
    big.mTwin[0] = &small;
    small.mTwin[0] = &big;
    tieA.mTwin[0] = &tieB;
    tieB.mTwin[0] = &big;
    ASSERT_TRUE(c.Build());
    const auto& r = c.Records();
    // Size is scale times the list value: big has 2 x 1 = 2 against small's 1.5, so it wins group
    // 7. The winner of group 9 has only 0.5, so the largest-winner flag stays with big.
    EXPECT_EQ(r[1].mFlags & (kPartHandleGroupWin | kPartLargestHandleWin), kPartHandleGroupWin | kPartLargestHandleWin);
    EXPECT_EQ(r[1].mHandle, 7u);
    EXPECT_EQ(r[2].mFlags & kPartHandleGroupWin, 0);
    // Both parts have size 0.5, and on a tie the earlier one keeps the win.
    EXPECT_EQ(r[3].mFlags & (kPartHandleGroupWin | kPartLargestHandleWin), kPartHandleGroupWin);
    EXPECT_EQ(r[4].mFlags & kPartHandleGroupWin, 0);
    EXPECT_EQ(r[5].mFlags & (kPartHandleA | kPartHandleGroupWin), kPartHandleA);
    EXPECT_EQ(r[5].mHandle, 0x55u);
    EXPECT_EQ(r[1].mTwin, 2);
    EXPECT_EQ(r[2].mTwin, 1);
    // A twin counts only when both parts point at each other. tieA points at tieB, but tieB points
    // at big, so neither gets one.
    EXPECT_EQ(r[3].mTwin, -1);
    EXPECT_EQ(r[4].mTwin, -1);
}

// The record's handle word keeps one value at most (the foot handle wins over the weapon one,
// and the mouth group's only for its winner); the three values stay whole beside the record.
TEST(SkinPartRecordsTest, EveryHandleValueIsKeptBesideItsRecord)
{
    Creature c;
    FakeRigblock& torso = c.Add().Flag(kTorsoBit);
    FakeRigblock& all = c.Add().Under(torso);
    FakeRigblock& loser = c.Add().Under(torso);
    all.mHandles = {{kHandleIdA, 0x1A}, {kHandleIdGroup, 0x2B}, {kHandleIdB, 0x3C}};
    loser.mHandles[kHandleIdGroup] = 0x4D;
    loser.mList->SetProperty(0x06440A76u, ZoVariant(-1.0f)); // smaller than the group's start
    ASSERT_TRUE(c.Build());
    const auto& r = c.Records();
    EXPECT_EQ(r[1].mHandle, 0x1Au);
    EXPECT_EQ(r[2].mFlags & kPartHandleGroupWin, 0);
    const auto& values = c.skin->mPartHandleValues;
    ASSERT_EQ(values.size(), 3u);
    // Rows are the records, with foot, mouth and weapon across. The loser keeps 0x4D here although
    // it did not win, and the torso has a row of zeros so that the indices match the records.
    const uint32_t expected[3][3] = {{0, 0, 0}, {0x1A, 0x2B, 0x3C}, {0, 0x4D, 0}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(values[i].mFoot, expected[i][0]) << i;
        EXPECT_EQ(values[i].mMouth, expected[i][1]) << i;
        EXPECT_EQ(values[i].mWeapon, expected[i][2]) << i;
    }
}

TEST(SkinPartRecordsTest, TooManyCapabilitiesOrRecordsBuildNothingMore)
{
    Creature c;
    c.Add().Flag(kTorsoBit).mFacts.mCapabilities = {{0x100F0F5Au, 3}};
    c.services.mCapabilityValues[0x100F0F5Au] = 0x6E697073u;
    FakeRigblock& greedy = c.Add().Under(*c.parts[0]);
    // 33 is one over the limit of 32 for a part. The build stops there: the torso's record and
    // capability made before it remain, and the third part gets no record.
    for (uint32_t i = 0; i < 33; ++i)
        greedy.mFacts.mCapabilities.push_back({i, 1});
    c.Add().Under(*c.parts[0]);
    EXPECT_FALSE(c.Build());
    ASSERT_EQ(c.Records().size(), 1u);
    EXPECT_EQ(c.skin->mPartData->mCapabilityCodes, (std::vector<uint32_t>{0x6E697073u}));
    EXPECT_EQ(c.skin->mPartData->mCapabilityLevels, (std::vector<uint8_t>{3}));
    // 32 are allowed.
    greedy.mFacts.mCapabilities.pop_back();
    EXPECT_TRUE(c.Build());
    EXPECT_EQ(c.Records()[1].mCapabilityCount, 32);
    // The capabilities of all parts lie in one list. The torso's single one is entry 0, so this
    // part's 32 start at 1. Entries left over from the failed build would have moved them up.
    EXPECT_EQ(c.Records()[1].mCapabilityFirst, 1);

    Creature many;
    // 256 parts are one too many and leave no record at all, unlike the capability limit. 255 are
    // accepted, and the last index, 254, fits the uint8_t joint entries.
    for (int i = 0; i < 256; ++i)
        many.Add();
    EXPECT_FALSE(many.Build());
    EXPECT_TRUE(many.Records().empty());
    many.parts.pop_back();
    EXPECT_TRUE(many.Build());
    EXPECT_EQ(many.Records().size(), 255u);
    EXPECT_EQ(many.skin->mJointRecords.back(), 254);
}

TEST(SkinPartRecordsTest, DeformChannelsOwnAndFromCapabilities)
{
    FakePropertyManager manager;
    SetPropertyManager(&manager);
    Creature c;
    FakeRigblock& part = c.Add().Flag(kTorsoBit);
    part.mFacts.mDeforms = {{0xAA, 0.25f}, {0xBB, 0.5f}};
    c.services.mCapabilityIds["mouth"] = 0xB00F0FECu;
    part.mList->SetProperty(0xB00F0FECu, ZoVariant(int32_t(1)));
    part.mList->SetProperty(0x06329469u, ZoVariant(int32_t(1))); // a capability given by id
    cPropertyList* mouth = manager.Add(0xB00F0FECu, kCapabilityDeformGroup);
    const Zo::ResourceKey keys[3] = {{0x11, 0, 0}, {0x12, 0, 0}, {0x13, 0, 0}};
    // Two values stand against three keys. Only keys that have a value become channels, so 0x13 is
    // dropped here and reaches the result through the other capability.
    const float values[2] = {0.1f, 0.2f};
    const float weights[3] = {0.7f, 0.8f, 0.9f};
    cPropertyList::SetArrayKey(mouth, 0x047BE908u, 3, keys);
    cPropertyList::SetArrayFloat(mouth, 0x047BE96Fu, 2, values);
    cPropertyList::SetArrayFloat(mouth, 0x0684D16Cu, 3, weights);
    cPropertyList* byId = manager.Add(0x06329469u, kCapabilityDeformGroup);
    cPropertyList::SetArrayKey(byId, 0x047BE908u, 1, keys + 2);
    cPropertyList::SetArrayFloat(byId, 0x047BE96Fu, 1, values);
    cPropertyList::SetArrayFloat(byId, 0x0684D16Cu, 1, weights);
    // The result is kept and the global cleared before the assert, because a failing ASSERT
    // returns at once and would leave the global pointing at the destroyed local manager.
    const bool built = c.Build();
    SetPropertyManager(nullptr);
    ASSERT_TRUE(built);
    const cSkinPartData& d = *c.skin->mPartData;
    EXPECT_EQ(c.Records()[0].mDeformCount, 5);
    EXPECT_EQ(d.mDeformIds, (std::vector<uint32_t>{0xAA, 0xBB, 0x11, 0x12, 0x13}));
    EXPECT_EQ(d.mDeformValues, (std::vector<float>{0.25f, 0.5f, 0.1f, 0.2f, 0.1f}));
    EXPECT_EQ(d.mDeformWeights, (std::vector<float>{1.0f, 1.0f, 0.7f, 0.8f, 0.7f}));
}

TEST(SkinPartRecordsTest, OriginScaledRotatedAndOffset)
{
    Creature c;
    FakeRigblock& part = c.Add().Flag(kTorsoBit);
    // Scale comes first, then rotation in degrees, x before z, then the offset: (0, 1, 0) becomes
    // (0, 2, 0), then (0, 0, 2), and ends at (1, 0, 2). Turning about z first would give (-2, 0,
    // 0) and end at (-1, 0, 0).
    SetVector3(part.mList, 0x068DE7A9u, 0.0f, 1.0f, 0.0f);
    part.mList->SetProperty(0x00FBA611u, ZoVariant(2.0f));
    // Rx(90) turns (0, 2, 0) into (0, 0, 2), which Rz(90) keeps.
    SetVector3(part.mList, 0x00FBA613u, 90.0f, 0.0f, 90.0f);
    SetVector3(part.mList, 0x00FBA610u, 1.0f, 0.0f, 0.0f);
    FakeRigblock& other = c.Add().Under(part);
    SetVector3(other.mList, 0x068DE7A9u, 0.0f, 1.0f, 0.0f);
    SetVector3(other.mList, 0x00FBA613u, 0.0f, 0.0f, 90.0f); // (0, 1, 0) -> (-1, 0, 0)
    other.mList->SetProperty(0x068DE7AAu, ZoVariant(0.25f));  // y = 0.1 + 0.25 * -0.2
    ASSERT_TRUE(c.Build());
    const SkinPartRecord& r = c.Records()[0];
    EXPECT_NEAR(r.mOrigin[0], 1.0f, 1e-6f);
    EXPECT_NEAR(r.mOrigin[1], 0.0f, 1e-6f);
    EXPECT_NEAR(r.mOrigin[2], 2.0f, 1e-6f);
    const SkinPartRecord& o = c.Records()[1];
    EXPECT_NEAR(o.mOrigin[0], -1.0f, 1e-6f);
    // 0.1 and 0.2 match the top and height of the default +-0.1 box, so a fraction of 0.25 lies
    // 0.05 below the top.
    EXPECT_NEAR(o.mOrigin[1], 0.05f, 1e-6f);
    EXPECT_NEAR(o.mOrigin[2], 0.0f, 1e-6f);
}

TEST(SkinPartRecordsTest, FlagsFromThePartAndItsList)
{
    Creature c;
    FakeRigblock& part = c.Add().Flag(kTorsoBit).Flag(31).Flag(57);
    part.mFacts.mModeValue = 1;
    part.mFacts.mLoadValue = 1;
    part.mList->SetProperty(0xB6F17B6Cu, ZoVariant(false));
    part.mList->SetProperty(0xA64E0669u, ZoVariant(true));
    ZoVariant key;
    const Zo::ResourceKey left{part.mFacts.mKeyInstance, 1, 2};
    ASSERT_TRUE(key.Assign(kVariantTypeKey, 0, &left, sizeof(left), 1));
    part.mList->SetProperty(0x0F48EB09u, key);
    part.mFacts.mScale = 1.5f;
    part.mFacts.mMinScale = 1.0f;
    part.mFacts.mMaxScale = 3.0f;
    c.services.mTorsoClears = true;
    ASSERT_TRUE(c.Build());
    const SkinPartRecord& r = c.Records()[0];
    // The whole word is compared, so an extra flag fails here as well as a missing one.
    EXPECT_EQ(r.mFlags, kPartOpensChain | kPartFlag31 | kPartFlag57 | kPartModeOne | kPartNoBlockData |
                            kPartNotJigglable | kPartExtraJiggly | kPartLeftHanded);
    // The place of the scale between its limits: (1.5 - 1) / (3 - 1) = 0.25.
    EXPECT_FLOAT_EQ(r.mScaleFraction, 0.25f);
    EXPECT_EQ(c.skin->mPartData->mDataFlags, 1u);
}
