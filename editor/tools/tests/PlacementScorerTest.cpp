// Expected features and costs come from placement_scorer_reference.py beside this file.

#include "editor/tools/PlacementScorer.h"

#include "editor/model/handles/EditorChainNode.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

namespace {

using Point = std::array<float, 3>;
using Weights = std::array<float, 14>; // by feature number, index 0 unused

// kW2 shares no feature's weight with the other two lists, and kOwn1 and kBlend agree only on
// feature 5 (0.4), so a cost summed from the wrong list moves away from its expected value.
const Weights kW2 = {0, 1.0f, 0.5f, 0.25f, 2.0f, 3.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.05f, 0.7f, 0.8f};
const Weights kOwn1 = {0, 0.5f, 1.5f, 2.5f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 0.01f, 0.3f, 0.9f};
const Weights kBlend = {0, 2.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.02f, 1.1f, 1.3f};

// A unit vector. Its x and y are both non-zero, which puts the centre line share, 0.8 / sqrt(0.73)
// = 0.936, strictly between 0 and 1.
Point Direction()
{
    const float n = std::sqrt(0.3f * 0.3f + 0.8f * 0.8f + 0.5f * 0.5f);
    return {0.3f / n, 0.8f / n, -0.5f / n};
}

// A chain grandparent -> parent -> node -> child whose third points are N, A, Q and B.
class ScorerChain
{
public:
    // Only the x component of the two reach vectors is set. Without N the grandparent stays
    // unlinked, so mParent is the top of the chain.
    ScorerChain(Point Q, Point A, Point B, std::optional<Point> N, float rmin, float rmax)
    {
        mNodePart = mTree.Make();
        mNodePart->mMinReachVector[0] = rmin;
        mNodePart->mMaxReachVector[0] = rmax;
        mNode.mpPart = mNodePart;
        Set(mNode.mRest, Q);
        Set(mParent.mRest, A);
        Set(mChild.mRest, B);
        if (N)
        {
            Set(mGrandparent.mRest, *N);
            mGrandparent.AddChild(&mParent);
        }
        mParent.LinkChild(&mNode);
        mNode.LinkChild(&mChild);
    }
    static void Set(float out[3], const Point& p)
    {
        for (int i = 0; i < 3; ++i)
            out[i] = p[i];
    }

    // Members are destroyed in reverse order, so the nodes are gone before the tree that made
    // mNodePart.
    PartTestTree mTree;
    cEditorRigblock* mNodePart;
    cEditorChainNode mGrandparent, mParent, mNode, mChild;
};

// gtest builds a new fixture for each test, so a test starts with no weight lists but those it
// adds itself.
class PlacementScorerTest : public ::testing::Test
{
protected:
    // Stores w as the list that a scorer looks up by instance: a kind's own id, or
    // kPlacementBlendWeights for the second list of kind 1. Without a snap argument the flag is
    // absent from the list, not stored as false.
    void SetWeights(uint32_t instance, const Weights& w, std::optional<bool> snap = std::nullopt)
    {
        KernelTest::Held<cPropertyList> list;
        list->SetResourceKey({instance, kPropertyListTypeId, kPlacementWeightsGroup});
        for (int n = 1; n <= 13; ++n)
            list->SetProperty(cPlacementScorer::kWeightIds[n], ZoVariant(w[size_t(n)]));
        if (snap)
            list->SetProperty(cPlacementScorer::kSnapFlagId, ZoVariant(*snap));
        mManager.Add(list.get());
    }
    // Takes 1, 2 or 3 only: the factory returns null for 0 and 4, and AddRef is called on the
    // result at once. The reference is kept in mHeld until TearDown, so a test must not release
    // the scorer itself.
    cPlacementScorer* Scorer(int kind)
    {
        cPlacementScorer* scorer = CreatePlacementScorer(kind);
        scorer->AddRef();
        mHeld.push_back(scorer);
        return scorer;
    }
    void TearDown() override
    {
        for (cPlacementScorer* scorer : mHeld)
            scorer->Release();
    }

    KernelTest::FakePropertyManager mManager;
    std::vector<cPlacementScorer*> mHeld;
};

// One geometry with its expected results: P is the candidate, O the point it is seen from, and Q,
// A, B and N are the chain points in the sense of ScorerChain.
struct ReferenceCase
{
    const char* name;
    Point P, O, Q, A, B;
    std::optional<Point> N;
    float rmin, rmax;
    // Feature n is at index n - 1 here, while in Weights it is at index n.
    float features[13];
    // kind2 is the weighted sum without features 2 and 3. kind1 uses all thirteen: own + f12 x
    // (blend - own). In the general case the own sum is 2.8732, the blend sum -0.4823 and f12
    // -0.7824, which gives 2.8732 + 0.7824 x 3.3555 = 5.4986. The share is not clamped, so a
    // negative f12 takes the cost beyond the own sum.
    float kind2, kind1, kind2CentreLine;
};

// The first three cases share their points. Without the grandparent, features 8 and 13 drop to 0,
// and kind2 rises by 0.2916 - 0.0158 = 0.2758. Lowering rmax from 2 to 1 changes feature 11 alone,
// which adds 0.05 x 7.859146 = 0.3930 to kind2.
const ReferenceCase kCases[] = {
    {"general", {0.4f, 1.2f, 0.7f}, {3, -6, 4}, {0.5f, 1, 1}, {0.2f, 0, 1.5f}, {0.8f, 1.5f, 0.3f},
     Point{0, -0.5f, 2}, 0.5f, 2.0f,
     {0.3741657f, 1.456022f, 0.6403124f, 0.2984383f, 0.2707309f, -1.434417f, 0.2828427f, -0.9720051f, 0.1f,
      0.3118914f, 0, -0.7824023f, 0.01978849f},
     1.100045f, 5.498611f, 1.284687f},
    {"no grandparent", {0.4f, 1.2f, 0.7f}, {3, -6, 4}, {0.5f, 1, 1}, {0.2f, 0, 1.5f}, {0.8f, 1.5f, 0.3f},
     std::nullopt, 0.5f, 2.0f,
     {0.3741657f, 1.456022f, 0.6403124f, 0.2984383f, 0.2707309f, -1.434417f, 0.2828427f, 0, 0.1f, 0.3118914f, 0,
      -0.7824023f, 0},
     1.375815f, 6.687149f, 1.542899f},
    {"outside the reach", {0.4f, 1.2f, 0.7f}, {3, -6, 4}, {0.5f, 1, 1}, {0.2f, 0, 1.5f}, {0.8f, 1.5f, 0.3f},
     Point{0, -0.5f, 2}, 0.5f, 1.0f,
     {0.3741657f, 1.456022f, 0.6403124f, 0.2984383f, 0.2707309f, -1.434417f, 0.2828427f, -0.9720051f, 0.1f,
      0.3118914f, 7.859146f, -0.7824023f, 0.01978849f},
     1.493002f, 5.515712f, 1.652624f},
    {"candidate at Q", {0.5f, 1, 1}, {3, -6, 4}, {0.5f, 1, 1}, {0.2f, 0, 1.5f}, {0.8f, 1.5f, 0.3f},
     Point{0, -0.5f, 2}, 0.5f, 2.0f,
     {0, 1.157584f, 0.9110434f, 0, 0, -1.151574f, 0, -0.9522166f, 0, 0.3118914f, 0, -0.7824023f, 0},
     -0.7613691f, 5.778301f, -0.394538f},
    // Zero-length differences (P - A and Q - A): their units are zero, no feature is NaN.
    {"candidate at A, Q on A", {0.2f, 0, 1.5f}, {3, -6, 4}, {0.2f, 0, 1.5f}, {0.2f, 0, 1.5f},
     {0.8f, 1.5f, 0.3f}, Point{0, -0.5f, 2}, 0.0f, 5.0f,
     {0, 0, 2.012461f, 0, 0, 0, 0, 0, 0, 0.3956239f, 0, 0, 0},
     0.2373743f, 5.585026f, 0.3496022f},
};

TEST_F(PlacementScorerTest, FeaturesAndCostsMatchTheReference)
{
    SetWeights(cPlacementScorer2::kKind, kW2);
    SetWeights(cPlacementScorer1::kKind, kOwn1);
    SetWeights(kPlacementBlendWeights, kBlend);
    const Point D = Direction();
    for (const ReferenceCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ScorerChain chain(c.Q, c.A, c.B, c.N, c.rmin, c.rmax);
        cPlacementScorer* two = Scorer(2);
        // Evaluate reads the weight list itself, so no ReadWeights call is needed. It leaves the
        // features in the scorer, and they are compared before the next Evaluate replaces them.
        const float cost2 = two->Evaluate(&chain.mNode, c.P.data(), c.O.data(), D.data());
        EXPECT_NEAR(cost2, c.kind2, 1e-4f);
        for (int n = 1; n <= 13; ++n)
            EXPECT_NEAR(two->GetFeature(n), c.features[n - 1], 1e-5f) << "feature " << n;
        cPlacementScorer* one = Scorer(1);
        EXPECT_NEAR(one->Evaluate(&chain.mNode, c.P.data(), c.O.data(), D.data()), c.kind1, 1e-4f);
        // Flag 15 on the node's part turns on the centre line pull: the cost becomes 10 |Px| +
        // share x (cost - 10 |Px|). For the general case that is 4 + 0.9363 x (1.1000 - 4) =
        // 1.2847. Kind 1 is evaluated before this line because its expected cost is without the
        // flag.
        chain.mNodePart->SetFlag(15, true);
        EXPECT_NEAR(two->Evaluate(&chain.mNode, c.P.data(), c.O.data(), D.data()), c.kind2CentreLine, 1e-4f);
    }
}

TEST_F(PlacementScorerTest, AListWithoutTheIdsCostsNothingButTheCentreLinePull)
{
    KernelTest::Held<cPropertyList> empty;
    empty->SetResourceKey({cPlacementScorer3::kKind, kPropertyListTypeId, kPlacementWeightsGroup});
    // The list is found but holds an id that is no weight id, so its 5 must not reach the cost.
    empty->SetProperty(0x12345678u, ZoVariant(5.0f));
    mManager.Add(empty.get());
    const ReferenceCase& c = kCases[0];
    ScorerChain chain(c.Q, c.A, c.B, c.N, c.rmin, c.rmax);
    cPlacementScorer* three = Scorer(3);
    const Point D = Direction();
    EXPECT_EQ(three->Evaluate(&chain.mNode, c.P.data(), c.O.data(), D.data()), 0.0f);
    chain.mNodePart->SetFlag(15, true);
    // 10 |Px| = 4, blended toward 0 by c = |Dy| / |(Dx, Dy)| = 0.8 / sqrt(0.73).
    const float share = 0.8f / std::sqrt(0.73f);
    EXPECT_NEAR(three->Evaluate(&chain.mNode, c.P.data(), c.O.data(), D.data()), 4.0f - share * 4.0f, 1e-5f);
    // A straight-down ray has no side: the ordinary cost.
    const Point down = {0, 0, -1};
    // The flag is still set, but Dx and Dy are both 0, so the share would be 0 / 0. The pull has
    // to be left out for such a ray.
    EXPECT_EQ(three->Evaluate(&chain.mNode, c.P.data(), c.O.data(), down.data()), 0.0f);
}

// No list is added here, so a new scorer keeps its zero weights: the cost is exactly 0 although
// the features are not.
TEST_F(PlacementScorerTest, WithoutAListTheWeightsStayAsTheyWere)
{
    const ReferenceCase& c = kCases[0];
    ScorerChain chain(c.Q, c.A, c.B, c.N, c.rmin, c.rmax);
    cPlacementScorer* two = Scorer(2);
    const Point D = Direction();
    EXPECT_EQ(two->Evaluate(&chain.mNode, c.P.data(), c.O.data(), D.data()), 0.0f);
    EXPECT_FALSE(two->WantsDirectionSnap());
}

// Kinds 2 and 3 serve as calculators here: given the two lists of kind 1, each sums one of them
// alone. Kind 1 must then equal the blend sum at facing 1 and its own sum at facing 0.
TEST_F(PlacementScorerTest, KindOneBlendsByTheFacingFeature)
{
    SetWeights(cPlacementScorer1::kKind, kOwn1);
    SetWeights(kPlacementBlendWeights, kBlend);
    SetWeights(cPlacementScorer2::kKind, kOwn1); // a plain sum of the same weights
    SetWeights(cPlacementScorer3::kKind, kBlend);
    const Point Q = {0.5f, 1, 1}, A = {0.2f, 0, 1.5f}, B = {0.8f, 1.5f, 0.3f}, P = {0.4f, 1.2f, 0.7f};
    const Point D = Direction();
    ScorerChain chain(Q, A, B, Point{0, -0.5f, 2}, 0.5f, 2.0f);
    // Seen from beyond Q on the line from A: facing 1, the blend list alone.
    const Point facing = {A[0] + 2 * (Q[0] - A[0]), A[1] + 2 * (Q[1] - A[1]), A[2] + 2 * (Q[2] - A[2])};
    // Seen across the line: facing 0, its own list alone. (Q - A) . (0, 1, 2) = 0.
    const Point across = {A[0], A[1] + 1, A[2] + 2};
    cPlacementScorer* one = Scorer(1);
    cPlacementScorer* ownPlain = Scorer(2);
    cPlacementScorer* blendPlain = Scorer(3);
    // Features 2 and 3 count for kind 1 only: add them to the plain sums.
    auto full = [&](cPlacementScorer* plain, const Weights& w, const Point& O) {
        // This has to run before the GetFeature calls below, which read the features it leaves for
        // this O.
        const float sum = plain->Evaluate(&chain.mNode, P.data(), O.data(), D.data());
        return sum + w[2] * plain->GetFeature(2) + w[3] * plain->GetFeature(3);
    };
    EXPECT_NEAR(one->Evaluate(&chain.mNode, P.data(), facing.data(), D.data()), full(blendPlain, kBlend, facing),
                1e-4f);
    // Feature 12 is the cosine of the angle at A between the directions to Q and to O. Here O - A
    // is twice Q - A, so it is 1.
    EXPECT_NEAR(one->GetFeature(12), 1.0f, 1e-6f);
    EXPECT_NEAR(one->Evaluate(&chain.mNode, P.data(), across.data(), D.data()), full(ownPlain, kOwn1, across),
                1e-4f);
    EXPECT_NEAR(one->GetFeature(12), 0.0f, 1e-6f);
    // The next candidate is weighed with the kind's own list again.
    EXPECT_NEAR(one->GetWeight(1), kBlend[1], 0); // the blend list was the last read
    // Even at facing 0 the blend list was read, leaving weight 1 at 2.0. ComputeFeatures loads the
    // kind's own list again and brings back 0.5; without that the next candidate would start from
    // the blend weights.
    one->ComputeFeatures(&chain.mNode, P.data(), across.data(), D.data());
    EXPECT_EQ(one->GetWeight(1), kOwn1[1]);
}

// A weight counts when it is stored as a float, or as an untyped value whose four bytes are a
// float. Other number types are not converted: they read as 0.
TEST_F(PlacementScorerTest, WeightTypesThatCount)
{
    KernelTest::Held<cPropertyList> list;
    list->SetResourceKey({cPlacementScorer2::kKind, kPropertyListTypeId, kPlacementWeightsGroup});
    const float two = 2.0f;
    ZoVariant untyped;
    untyped.Assign(kVariantTypeVoid, 0, &two, sizeof two, 1);
    list->SetProperty(cPlacementScorer::kWeightIds[1], untyped);
    list->SetProperty(cPlacementScorer::kWeightIds[4], ZoVariant(int32_t(3)));
    // 3.0 without a suffix is a double, so it is refused just as the integer above is.
    list->SetProperty(cPlacementScorer::kWeightIds[5], ZoVariant(3.0));
    list->SetProperty(cPlacementScorer::kWeightIds[9], ZoVariant(0.5f));
    list->SetProperty(cPlacementScorer::kSnapFlagId, ZoVariant(uint32_t(1))); // not a bool
    mManager.Add(list.get());
    cPlacementScorer* scorer = Scorer(2);
    scorer->ReadWeights(cPlacementScorer2::kKind);
    EXPECT_EQ(scorer->GetWeight(1), 2.0f);
    EXPECT_EQ(scorer->GetWeight(4), 0.0f);
    EXPECT_EQ(scorer->GetWeight(5), 0.0f);
    EXPECT_EQ(scorer->GetWeight(9), 0.5f);
    EXPECT_FALSE(scorer->WantsDirectionSnap());
}

// A new scorer answers false even though the list has the flag; the answer changes only once the
// list has been read.
TEST_F(PlacementScorerTest, TheSnapFlagComesWithTheWeights)
{
    SetWeights(cPlacementScorer1::kKind, kOwn1, true);
    cPlacementScorer* scorer = Scorer(1);
    EXPECT_FALSE(scorer->WantsDirectionSnap());
    scorer->ReadWeights(cPlacementScorer1::kKind);
    EXPECT_TRUE(scorer->WantsDirectionSnap());
}

// An unknown kind gives no object, and a null node gives a fixed large cost instead of being read:
// 1000000 for kind 1, 100000 for kinds 2 and 3.
TEST_F(PlacementScorerTest, KindsIdsAndNullNodes)
{
    const Point P = {0, 0, 0};
    EXPECT_EQ(CreatePlacementScorer(0), nullptr);
    EXPECT_EQ(CreatePlacementScorer(4), nullptr);
    cPlacementScorer* one = Scorer(1);
    cPlacementScorer* two = Scorer(2);
    cPlacementScorer* three = Scorer(3);
    EXPECT_EQ(one->GetKind(), 0xC6064659u);
    EXPECT_EQ(two->GetKind(), 0x29B23B97u);
    EXPECT_EQ(three->GetKind(), 0x34D61CCDu);
    EXPECT_EQ(one->Evaluate(nullptr, P.data(), P.data(), P.data()), 1000000.0f);
    EXPECT_EQ(two->Evaluate(nullptr, P.data(), P.data(), P.data()), 100000.0f);
    EXPECT_EQ(three->Evaluate(nullptr, P.data(), P.data(), P.data()), 100000.0f);
    EXPECT_EQ(one->Cast(0xEE3F516Eu), one);
    EXPECT_EQ(one->Cast(0x0212D6EBu), one);
    // The kind id names the weight list and is no cast id, so asking for it gives null.
    EXPECT_EQ(one->Cast(0xC6064659u), nullptr);
}

} // namespace
