/*
 * Checks where parts and the parts below them end up after MoveTo, DropOntoPlane and
 * AlignToSurfaceNormal. A move starts at one part, is carried down through its children and, when
 * mirroring is on, across to the twins. The cases follow that path through docked ends, pairs on
 * both sides, a part listed by two others and a move begun inside another. Matrices act on row
 * vectors, so a turn R takes p to p R. Expected values are worked out by hand or, for random
 * trees, with Eigen.
 */
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/IRigblockHandle.h"

#include "editor/model/placement/OrientationFrames.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "graphics/world/IEditorModelWorld.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <random>

namespace {

using RowMatrix = Eigen::Matrix<float, 3, 3, Eigen::RowMajor>;

void Place(cEditorRigblock* part, float x, float y, float z)
{
    const float p[3] = {x, y, z};
    part->SetPosition(p);
}

// In row vector form x goes to (cos, sin, 0), so a quarter turn takes x to y. The z row and column
// are not written and rely on a default Matrix3 being the identity.
Matrix3 AboutZ(float angle)
{
    Matrix3 m;
    m.m[0] = std::cos(angle);
    m.m[1] = std::sin(angle);
    m.m[3] = -std::sin(angle);
    m.m[4] = std::cos(angle);
    return m;
}

// Matrix3 holds its nine floats row by row, so the map has to be row-major. Eigen's default
// column-major type would give the transpose, which for a rotation is its inverse.
Matrix3 FromEigen(const RowMatrix& e)
{
    Matrix3 m;
    Eigen::Map<RowMatrix>(m.m) = e;
    return m;
}

RowMatrix ToEigen(const Matrix3& m) { return Eigen::Map<const RowMatrix>(m.m); }

Eigen::Vector3f Pos(const cEditorRigblock* part)
{
    return {part->mPosition[0], part->mPosition[1], part->mPosition[2]};
}

TEST(PartMoves, WithoutMirroringTheTwinSideStays)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* child = tree.Make();
    cEditorRigblock* twin = tree.Make();
    cEditorRigblock* twinChild = tree.Make();
    part->AddChild(child);
    twin->AddChild(twinChild);
    PartTestTree::Twin(part, twin);
    PartTestTree::Twin(child, twinChild);
    Place(part, 1, 0, 0);
    Place(child, 2, 0, 0);
    Place(twin, -1, 0, 0);
    Place(twinChild, -2, 0, 0);
    const float to[3] = {1, 0, 1};
    part->MoveTo(to, Matrix3{}, false);
    EXPECT_EQ(child->mPosition[2], 1.0f);
    EXPECT_EQ(twin->mPosition[2], 0.0f);
    EXPECT_EQ(twinChild->mPosition[2], 0.0f);

    tree.Mirror(true);
    const float up[3] = {1, 0, 2};
    // With mirroring on, the step from z = 1 to 2 brings the twin side to z = 2, although it
    // missed the first move. The twins take mirrored positions, not the same shift, which would
    // have left them at z = 1.
    part->MoveTo(up, Matrix3{}, false);
    EXPECT_EQ(twin->mPosition[2], 2.0f);
    EXPECT_EQ(twinChild->mPosition[0], -2.0f);
    EXPECT_EQ(twinChild->mPosition[2], 2.0f);
}

TEST(PartMoves, AnEndDockedChildLandsOnTheEndPoint)
{
    // Declared before the tree so that it outlives the parts; part borrows its address until the
    // pointer is cleared at the end.
    EditorInstance end;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* docked = tree.Make({cEditorRigblock::kFlagSnapped});
    cEditorRigblock* below = tree.Make();
    part->AddChild(docked);
    docked->AddChild(below);
    part->mOffset[2] = 1;
    part->mpOffsetInstance = &end;
    Place(docked, 5, 5, 5);
    Place(below, 6, 5, 5);
    Matrix3 tilted;
    // Differs from the identity, so a turn or a reset of this orientation would show in the
    // comparison after the move.
    tilted.m[5] = 0.5f;
    below->SetTransform(tilted);
    const Matrix3 belowBase = below->mBaseOrientation;
    const float to[3] = {1, 2, 3};
    // The offset lies on the turn's axis, so the end point is (1, 2, 3) + (0, 0, 1) = (1, 2, 4).
    // docked jumps there from (5, 5, 5) and below takes the same shift, but the quarter turn is
    // not passed on to below's base orientation.
    part->MoveTo(to, AboutZ(1.5707964f), false);
    // The end point: the position plus (0, 0, 1) turned about z.
    EXPECT_FLOAT_EQ(docked->mPosition[0], 1);
    EXPECT_FLOAT_EQ(docked->mPosition[1], 2);
    EXPECT_FLOAT_EQ(docked->mPosition[2], 4);
    EXPECT_FLOAT_EQ(below->mPosition[0], 2); // translated by (-4, -3, -1) only
    EXPECT_FLOAT_EQ(below->mPosition[1], 2);
    EXPECT_FLOAT_EQ(below->mPosition[2], 4);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(below->mBaseOrientation.m[i], belowBase.m[i]);
    part->mpOffsetInstance = nullptr;
}

TEST(PartMoves, APartOnThePlaneMovesOneMemberOfACarriedPair)
{
    PartTestTree tree;
    tree.Mirror(true);
    cEditorRigblock* spine = tree.Make();
    cEditorRigblock* left = tree.Make();
    cEditorRigblock* right = tree.Make();
    spine->mSide = 0;
    spine->AddChild(left);
    spine->AddChild(right);
    PartTestTree::Twin(left, right);
    Place(left, -1, 0, 0);
    const float to[3] = {0, 0, 1};
    // right was not placed, so its x = 1 comes from mirroring left's -1. spine carries both
    // children, and moving each of them together with its twin would lift the pair to z = 2.
    spine->MoveTo(to, Matrix3{}, false);
    EXPECT_EQ(left->mPosition[2], 1.0f);
    EXPECT_EQ(right->mPosition[0], 1.0f);
    EXPECT_EQ(right->mPosition[2], 1.0f); // not moved a second time
}

TEST(PartMoves, TheUserFlagChoosesTheOrientationReplaced)
{
    for (const bool user : {false, true})
    {
        PartTestTree tree;
        cEditorRigblock* part = tree.Make();
        part->SetTransform(AboutZ(0.25f));
        part->SetOrientationMirrored(AboutZ(0.5f));
        const Matrix3 base = part->mBaseOrientation;
        const Matrix3 own = part->mUserOrientation;
        const Matrix3 m = AboutZ(1.0f);
        const float at[3] = {0, 0, 0};
        // False replaces the base set by SetTransform, true the user orientation set by
        // SetOrientationMirrored. The other one must come through untouched, hence the exact
        // comparison for it.
        part->MoveTo(at, m, user);
        const Matrix3& kept = user ? part->mBaseOrientation : part->mUserOrientation;
        const Matrix3& replaced = user ? part->mUserOrientation : part->mBaseOrientation;
        const Matrix3& before = user ? base : own;
        for (int i = 0; i < 9; ++i)
        {
            EXPECT_EQ(kept.m[i], before.m[i]) << user;
            EXPECT_NEAR(replaced.m[i], m.m[i], 1e-6f) << user;
        }
        // The effective orientation is user x base: z turns of 1 + 0.25 or 0.5 + 1.
        EXPECT_NEAR(part->mOrientation.m[1], std::sin(user ? 1.25f : 1.5f), 1e-5f);
    }
}

TEST(PartMoves, DropOntoPlane)
{
    PartTestTree tree;
    tree.Mirror(true);
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* twin = tree.Make();
    PartTestTree::Twin(part, twin);
    Place(part, 0.5f, 0, 2);
    const float origin[3] = {0.5f, 0, 5};
    const float down[3] = {0, 0, -1};
    const float level[3] = {1, 0, 0};
    const float ground[3] = {0, 0, 0};
    const float up[3] = {0, 0, 1};
    const float above[3] = {0, 0, 9};
    // Set beforehand so that the 0 after the drop that misses is known to have been written, on
    // the twin as well.
    part->mToolFlag = 1;
    twin->mToolFlag = 1;
    part->DropOntoPlane(origin, level, ground, up, false); // parallel
    EXPECT_EQ(part->mPosition[2], 2.0f);
    EXPECT_EQ(part->mToolFlag, 0);
    EXPECT_EQ(twin->mToolFlag, 0);
    // Going down from z = 5, the plane at z = 9 lies at distance (9 - 5) / -1 = -4. A negative
    // distance counts as no hit, and the part stays.
    part->DropOntoPlane(origin, down, above, up, false); // plane behind the origin
    EXPECT_EQ(part->mPosition[2], 2.0f);
    part->DropOntoPlane(origin, down, ground, up, false);
    EXPECT_FLOAT_EQ(part->mPosition[2], 0);
    EXPECT_FLOAT_EQ(twin->mPosition[0], -0.5f);
    // Its own lowest point (0.1 below the position) may not sink below the plane: it stops at
    // z = 0.1, above the plane's point.
    Place(part, 0.5f, 0, 2);
    part->DropOntoPlane(origin, down, ground, up, true);
    EXPECT_NEAR(part->mPosition[2], 0.1f, 1e-6f);
    // Both flags were 0 after the first drop, so the 1 here has been written since.
    EXPECT_EQ(part->mToolFlag, 1);
    EXPECT_EQ(twin->mToolFlag, 1);
}

TEST(PartMoves, CarriedPartsMoveAsARigidBody)
{
    std::mt19937 random(208);
    std::uniform_real_distribution<float> coord(-2, 2);
    auto rotation = [&] {
        // Normalising makes this a pure rotation without scale. The formulas below depend on that,
        // since they use the transpose as the inverse.
        Eigen::Quaternionf q(coord(random), coord(random), coord(random), coord(random));
        q.normalize();
        return RowMatrix(q.toRotationMatrix());
    };
    for (int round = 0; round < 8; ++round)
    {
        PartTestTree tree;
        cEditorRigblock* root = tree.Make();
        std::vector<cEditorRigblock*> parts{root};
        for (int i = 1; i < 6; ++i)
        {
            cEditorRigblock* part = tree.Make();
            // Part i hangs below part (i - 1) / 2: 1 and 2 below the root, 3 and 4 below 1, and 5
            // below 2. The move is thus carried over two levels.
            parts[static_cast<size_t>(i - 1) / 2]->AddChild(part);
            parts.push_back(part);
        }
        for (cEditorRigblock* part : parts)
        {
            Place(part, coord(random), coord(random), coord(random));
            part->SetTransform(FromEigen(rotation()));
        }
        std::vector<Eigen::Vector3f> before;
        std::vector<RowMatrix> relative;
        for (cEditorRigblock* part : parts)
        {
            before.push_back(Pos(part));
            // The part's turn seen from the root, P A^T. The move makes P into P A^T M and the
            // root into M, so the same product gives P A^T M M^T = P A^T again.
            relative.push_back(ToEigen(part->mOrientation) * ToEigen(root->mOrientation).transpose());
        }
        const RowMatrix a = ToEigen(root->mOrientation);
        const RowMatrix m = rotation();
        const float to[3] = {coord(random), coord(random), coord(random)};
        root->MoveTo(to, FromEigen(m), false);
        // Each part: new = to + (old - old root) (A^T M), its turn relative to the root kept.
        const RowMatrix r = a.transpose() * m;
        for (size_t i = 0; i < parts.size(); ++i)
        {
            const Eigen::Vector3f expected =
                Eigen::Vector3f(to[0], to[1], to[2]) + ((before[i] - before[0]).transpose() * r).transpose();
            EXPECT_LT((Pos(parts[i]) - expected).norm(), 1e-4f) << round << " " << i;
            const RowMatrix now = ToEigen(parts[i]->mOrientation) * ToEigen(root->mOrientation).transpose();
            EXPECT_LT((now - relative[i]).norm(), 1e-4f) << round << " " << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_NEAR((Pos(parts[i]) - Pos(parts[j])).norm(), (before[i] - before[j]).norm(), 1e-4f);
        }
    }
}

TEST(PartMoves, APartListedTwiceBelowOneCarriedChildMovesOnce)
{
    // root lists a; a lists b and c; b and c both list g (g names c as its parent); g lists h.
    PartTestTree tree;
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* a = tree.Make();
    cEditorRigblock* b = tree.Make();
    cEditorRigblock* c = tree.Make();
    cEditorRigblock* g = tree.Make();
    cEditorRigblock* h = tree.Make();
    root->AddChild(a);
    a->AddChild(b);
    a->AddChild(c);
    b->AddChild(g);
    // g gets c as its parent before c lists it, and b's list has to keep g. The two asserts make
    // sure that g can be reached both ways; otherwise the case would prove nothing.
    g->SetParent(c);
    c->AddChild(g);
    g->AddChild(h);
    ASSERT_EQ(b->GetChildren().size(), 1u);
    ASSERT_EQ(c->GetChildren().size(), 1u);
    Place(root, 0, 0, 0);
    Place(a, 1, 0, 0);
    Place(b, 1, 1, 0);
    Place(c, 1, -1, 0);
    Place(g, 2, 0, 0);
    Place(h, 2, 0, 1);
    // A shift by (0.5, 0, 2) without a turn moves every part below a by it once.
    const float to[3] = {0.5f, 0, 2};
    // Passing the root's own base orientation means no turn. g is reached through b and through c:
    // carried twice, it would land at (3, 0, 4) instead of (2.5, 0, 2), and h at (3, 0, 5).
    root->MoveTo(to, root->mBaseOrientation, false);
    const struct
    {
        cEditorRigblock* part;
        float x, y, z;
    } expected[] = {{root, 0.5f, 0, 2}, {a, 1.5f, 0, 2}, {b, 1.5f, 1, 2},
                    {c, 1.5f, -1, 2},   {g, 2.5f, 0, 2}, {h, 2.5f, 0, 3}};
    for (const auto& e : expected)
        EXPECT_LT((Pos(e.part) - Eigen::Vector3f(e.x, e.y, e.z)).norm(), 1e-6f) << e.x << " " << e.y << " " << e.z;
}

// A handle that moves another part the first time its part asks it to update.
class cMovingHandle final : public IRigblockHandle, public Zo::RefCounted
{
public:
    cMovingHandle(cEditorRigblock* part, float x, float y, float z) : mpPart(part), mTo{x, y, z} {}
    // The interface's reference calls are forwarded to the one count kept by RefCounted.
    int32_t AddRef() override { return Zo::RefCounted::AddRef(); }
    int32_t Release() override { return Zo::RefCounted::Release(); }
    void* Cast(uint32_t) override { return nullptr; }
    void Update() override
    {
        if (mMoved)
            return;
        // Set before the move, so an Update that arrives during it, or on a later move, returns at
        // once.
        mMoved = true;
        mpPart->MoveTo(mTo, mpPart->mBaseOrientation, false);
    }

private:
    cEditorRigblock* mpPart;
    float mTo[3];
    bool mMoved = false;
};

TEST(PartMoves, AMoveMadeWhileAnotherCarriesItsPartsLeavesBothWhole)
{
    // root -> a -> b -> c is moved by (1, 0, 0); when b is carried its handle moves the other
    // tree o -> p -> q by (0, 5, 0).
    PartTestTree tree;
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* a = tree.Make();
    cEditorRigblock* b = tree.Make();
    cEditorRigblock* c = tree.Make();
    cEditorRigblock* o = tree.Make();
    cEditorRigblock* p = tree.Make();
    cEditorRigblock* q = tree.Make();
    root->AddChild(a);
    a->AddChild(b);
    b->AddChild(c);
    o->AddChild(p);
    p->AddChild(q);
    Place(a, 0, 1, 0);
    Place(b, 0, 2, 0);
    Place(c, 0, 3, 0);
    Place(p, 1, 0, 1);
    Place(q, 1, 0, 2);
    auto* handle = new cMovingHandle(o, 0, 5, 0);
    handle->AddRef();
    b->mHandles[0] = handle; // b's reference, dropped when the tree goes
    const float to[3] = {1, 0, 0};
    // o's whole move runs inside root's. c must still receive its (1, 0, 0), and p and q their (0,
    // 5, 0); if both moves shared one list of carried parts, the inner one could overwrite what
    // the outer still needs.
    root->MoveTo(to, root->mBaseOrientation, false);
    const struct
    {
        cEditorRigblock* part;
        float x, y, z;
    } expected[] = {{root, 1, 0, 0}, {a, 1, 1, 0}, {b, 1, 2, 0}, {c, 1, 3, 0},
                    {o, 0, 5, 0},    {p, 1, 5, 1}, {q, 1, 5, 2}};
    for (const auto& e : expected)
        EXPECT_LT((Pos(e.part) - Eigen::Vector3f(e.x, e.y, e.z)).norm(), 1e-6f) << e.x << " " << e.y << " " << e.z;
}

TEST(PartMoves, AligningToANormalPassesThroughTheConstraints)
{
    PartTestTree tree;
    cEditorRigblock* free = tree.Make({0});
    const float normal[3] = {0, 0.6f, 0.8f};
    Matrix3 expected;
    Placement::SurfaceOrientation(expected, free, normal);
    Matrix3 out;
    free->AlignToSurfaceNormal(out, normal);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out.m[i], expected.m[i]);
    // Under a parent a part without bit 0 keeps its own base orientation.
    cEditorRigblock* parent = tree.Make();
    cEditorRigblock* child = tree.Make();
    parent->AddChild(child);
    child->SetTransform(AboutZ(0.4f));
    // out still holds the first result, so a call that returned without writing it would fail the
    // comparison. The expected value is the child's own turn of 0.4, whatever the normal.
    child->AlignToSurfaceNormal(out, normal);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out.m[i], child->mBaseOrientation.m[i]);
}

} // namespace
