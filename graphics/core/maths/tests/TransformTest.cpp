/*
 * Exercises Transform with turns and moves simple enough to follow by hand, mostly a quarter turn
 * about Z that takes x to y. Three things are checked side by side: the values, the flags that
 * record which parts may be set, and the change counter. Several tests write the fields directly,
 * because the setters would also set the matching flag and hide what happens when flag and value
 * disagree. The stored form is tested through cBytes, which lets Write and Read work on a string
 * in memory.
 */
#include "graphics/core/maths/Transform.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "graphics/core/maths/Vector.h"
#include "platform/src/collision/CollisionMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Zo::IO;

namespace {

// Rounded to float this is not exactly a quarter turn, and its cosine is about -4e-8, so results
// of such turns are compared with a tolerance.
constexpr float kHalfPi = 1.57079632679f;

// Holds one reference to the stream from construction to destruction. Started empty it collects
// what Write produces; started with bytes it feeds Read. mContents is declared before mStream so
// that it is already initialised when the stream is built from its data pointer.
class cBytes
{
public:
    explicit cBytes(const std::string& contents = {})
        : mContents(contents), mStream(new MemoryStream(mContents.data(), uint32_t(mContents.size()), false))
    {
        mStream->AddRef();
        // A stream for output starts with zero bytes, so it has to be able to grow.
        mStream->SetOption(MemoryStream::kOptionResizable, 1.0f);
    }
    ~cBytes() { mStream->Release(); }
    // Takes the bytes from the stream with an explicit length, since stored transforms contain
    // zero bytes that would end a C string.
    std::string Contents() const { return std::string(static_cast<const char*>(mStream->GetData()), mStream->GetSize()); }
    operator IStream*() const { return mStream; }

private:
    std::string mContents;
    MemoryStream* mStream;
};

void ExpectNear3(const float* got, float x, float y, float z)
{
    EXPECT_NEAR(got[0], x, 1e-5f);
    EXPECT_NEAR(got[1], y, 1e-5f);
    EXPECT_NEAR(got[2], z, 1e-5f);
}

TEST(Transform, IdentityAndZeroRotationLeavePointsAlone)
{
    // Two points of a 5-float vertex (stride 20): the two trailing floats must stay too.
    float vertices[10] = {1, 2, 3, 9, 9, -4, 5.5f, 6, 9, 9};
    const float before[10] = {1, 2, 3, 9, 9, -4, 5.5f, 6, 9, 9};
    Transform t;
    Transform::TransformPoints(t, 2, vertices, 20);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(vertices[i], before[i]);
    // A turn by zero still sets the rotation flag, so the second pass goes through a flagged
    // rotation whose values are the identity and must give the same floats exactly.
    t.RotateZ(0.0f);
    EXPECT_EQ(t.mFlags, Transform::kFlagRotation);
    Transform::TransformPoints(t, 2, vertices, 20);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(vertices[i], before[i]);
}

TEST(Transform, RotationsActInLocalSpaceAndPostRotationsInParentSpace)
{
    // RotateZ(90 degrees): row 0 = (0, 1, 0), row 1 = (-1, 0, 0): x goes to y.
    Transform t;
    t.RotateZ(kHalfPi);
    ExpectNear3(t.mRotation.Row(0), 0, 1, 0);
    ExpectNear3(t.mRotation.Row(1), -1, 0, 0);
    // RotateX(90) then acts first (local space): it takes z to -y, which the Z turn takes
    // to x.
    t.RotateX(kHalfPi);
    float p[3] = {0, 0, 1};
    Transform::TransformPoints(t, 1, p, 12);
    ExpectNear3(p, 1, 0, 0);

    // PostRotateZ turns the position about the parent's origin as well.
    Transform moved;
    const float at[3] = {1, 0, 0};
    moved.SetPosition(at);
    moved.PostRotateZ(kHalfPi);
    ExpectNear3(moved.mPosition, 0, 1, 0);
    EXPECT_EQ(moved.mFlags, Transform::kFlagRotation | Transform::kFlagPosition);
    // SetPosition and PostRotateZ add one each.
    EXPECT_EQ(moved.mChangeCount, 2);
}

TEST(Transform, ConcatenationOrder)
{
    // Parent: scale 2, turned 90 degrees about Z, at (10, 0, 0). Child at (1, 0, 0).
    Transform parent;
    parent.SetScale(2.0f);
    parent.RotateZ(kHalfPi);
    const float at[3] = {10, 0, 0};
    parent.SetPosition(at);
    Transform child;
    const float one[3] = {1, 0, 0};
    child.SetPosition(one);

    // (2 (1, 0, 0)) R + (10, 0, 0) = (10, 2, 0)
    Transform a = child;
    a.ConcatParent(parent);
    ExpectNear3(a.mPosition, 10, 2, 0);
    EXPECT_EQ(a.mScale, 2.0f);
    EXPECT_EQ(a.mFlags, 0x7);

    // The same pair combined from the other side: the parent absorbs the child instead of the
    // child absorbing the parent, and both must agree.
    Transform b = parent;
    b.ConcatChild(child);
    ExpectNear3(b.mPosition, 10, 2, 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a.mRotation[i], b.mRotation[i], 1e-6f);

    float p[3] = {0, 1, 0};
    // (0, 1, 0) - (10, 2, 0) = (-10, -1, 0); divided by 2 it is (-5, -0.5, 0); turned back a
    // quarter it is (-0.5, 5, 0).
    a.InverseTransformPoint(p); // back through position, scale and rotation
    ExpectNear3(p, -0.5f, 5.0f, 0);
}

TEST(Transform, AssignCountsChangesNotCalls)
{
    Transform a, b;
    const float at[3] = {1, 2, 3};
    b.SetPosition(at);
    a.Assign(b);
    EXPECT_EQ(a.mChangeCount, 1);
    EXPECT_EQ(a.mFlags, Transform::kFlagPosition);
    a.Assign(b); // equal now
    EXPECT_EQ(a.mChangeCount, 1);

    // Rotations differ but bit 0x2 is clear in both: equal.
    Transform c = b;
    c.mRotation[1] = 0.5f;
    a.Assign(c);
    EXPECT_EQ(a.mChangeCount, 1);
    // With bit 0x2 the rotation counts.
    c.mFlags |= Transform::kFlagRotation;
    // Set on both sides, so the flags compare equal and the one differing rotation element alone
    // must cause the change.
    a.mFlags |= Transform::kFlagRotation;
    a.Assign(c);
    EXPECT_EQ(a.mChangeCount, 2);
    EXPECT_EQ(a.mRotation[1], 0.5f);

    // A NaN position never compares equal.
    Transform n;
    n.mPosition[0] = std::nanf("");
    Transform m = n;
    // m is a field by field copy of n, yet the NaN makes them unequal, so assigning it counts as a
    // change on every call.
    m.Assign(n);
    EXPECT_EQ(m.mChangeCount, 1);
}

TEST(Transform, ChangeCounterWraps)
{
    Transform t;
    // The largest 16-bit value: adding one gives 65536, which is stored as 0. Holders test the
    // counter for being different, not for being greater, so the wrap still reads as a change.
    t.mChangeCount = 65535;
    t.RotateY(0.1f);
    EXPECT_EQ(t.mChangeCount, 0);
}

TEST(Transform, StoredForm)
{
    struct Case
    {
        const char* name;
        uint16_t flags;
        float scale;
        std::string expected; // empty: check the size only
        size_t size;
    };
    // The byte strings carry explicit lengths because they contain zeros. The middle two cases
    // show that the stored scale bit follows the value and not the flag in memory: a scale of 2
    // gives 0x8 | 0x1 = 0x0009 and four scale bytes, while a scale of 1 drops a flag that was set.
    // The full form is 2 + 4 + 36 + 12 = 54 bytes.
    const Case cases[] = {
        {"identity", 0, 1.0f, std::string("\x00\x08", 2), 2},
        {"scale without its bit", 0, 2.0f, std::string("\x00\x09\x40\x00\x00\x00", 6), 6},
        {"scale bit on a scale of 1", Transform::kFlagScale, 1.0f, std::string("\x00\x08", 2), 2},
        {"everything", 0x7, 0.5f, {}, 54},
    };
    for (const Case& c : cases)
    {
        Transform t;
        t.mFlags = c.flags;
        t.mScale = c.scale;
        cBytes out;
        ASSERT_TRUE(t.Write(out)) << c.name;
        const std::string bytes = out.Contents();
        EXPECT_EQ(bytes.size(), c.size) << c.name;
        if (!c.expected.empty())
        {
            EXPECT_EQ(bytes, c.expected) << c.name;
        }
    }
}

TEST(Transform, StoredFormRoundTripAndBytes)
{
    Transform t;
    t.SetScale(0.5f);
    t.RotateZ(kHalfPi);
    const float at[3] = {1.0f, -2.0f, 3.0f};
    t.SetPosition(at);
    cBytes out;
    ASSERT_TRUE(t.Write(out));
    const std::string bytes = out.Contents();
    ASSERT_EQ(bytes.size(), 54u);
    // Flags 0x7 | 0x8 = 0x000F, followed by 0.5 as a big-endian float.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x00\x0F\x3F\x00\x00\x00", 6));
    // The position starts after flags, scale and rotation, at 2 + 4 + 36 = 42, and holds 1, -2 and
    // 3.
    EXPECT_EQ(bytes.substr(42), std::string("\x3F\x80\x00\x00\xC0\x00\x00\x00\x40\x40\x00\x00", 12));

    cBytes in(bytes);
    Transform r;
    // A nonzero start shows that Read resets the counter, which is not part of the stored form.
    r.mChangeCount = 7;
    ASSERT_TRUE(r.Read(in));
    // The stored bit 0x8 stays in the flags after reading, so they differ from those of the
    // transform that was written.
    EXPECT_EQ(r.mFlags, 0x0F);
    EXPECT_EQ(r.mChangeCount, 0);
    EXPECT_EQ(r.mScale, 0.5f);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(r.mRotation[i], t.mRotation[i]);
    ExpectNear3(r.mPosition, 1, -2, 3);
}

TEST(Transform, ReadFlagsOnlyAndShortReads)
{
    cBytes only(std::string("\x00\x08", 2));
    Transform t;
    // The stream announces no scale, so this 3 has to disappear through the reset at the start of
    // Read.
    t.SetScale(3.0f);
    ASSERT_TRUE(t.Read(only));
    EXPECT_EQ(t.mFlags, 0x0008);
    EXPECT_EQ(t.mChangeCount, 0);
    EXPECT_EQ(t.mScale, 1.0f);
    EXPECT_EQ(Matrix3::NotEqual(t.mRotation, Matrix3()), 0);

    // Rotation announced but cut short: the scale was read, the rotation stays identity.
    cBytes cut(std::string("\x00\x0B\x40\x00\x00\x00\x3F\x80\x00", 9));
    Transform s;
    EXPECT_FALSE(s.Read(cut));
    EXPECT_EQ(s.mFlags, 0x000B);
    EXPECT_EQ(s.mScale, 2.0f);
    EXPECT_EQ(Matrix3::NotEqual(s.mRotation, Matrix3()), 0);
}

TEST(Transform, TransformPointsByCase)
{
    struct Case
    {
        const char* name;
        uint16_t flags;
        float scale;
        float expected[3];
    };
    // Point (1, 2, 3); position (10, 20, 30); rotation the quarter turn about Z.
    const Case cases[] = {
        {"scale and position", Transform::kFlagPosition, 2.0f, {12, 24, 36}},
        {"scale only", 0, 2.0f, {2, 4, 6}},
        {"position only", Transform::kFlagPosition, 1.0f, {11, 22, 33}},
        {"rotation, scale and position", 0x6, 2.0f, {6, 22, 36}},
    };
    for (const Case& c : cases)
    {
        Transform t;
        if (c.flags & Transform::kFlagRotation)
            t.RotateZ(kHalfPi);
        // Has to come after RotateZ, which sets a flag itself; the case's own flags replace
        // whatever was there.
        t.mFlags = c.flags;
        t.mScale = c.scale;
        t.mPosition[0] = 10;
        t.mPosition[1] = 20;
        t.mPosition[2] = 30;
        float p[3] = {1, 2, 3};
        Transform::TransformPoints(t, 1, p, 12);
        ExpectNear3(p, c.expected[0], c.expected[1], c.expected[2]);
        float v[3] = {1, 2, 3};
        Transform::TransformVectors(t, 1, v, 12);
        // Vectors are turned and scaled but not moved, so the expected value is the point's result
        // less the position, where that was applied.
        ExpectNear3(v, c.expected[0] - (c.flags & Transform::kFlagPosition ? 10 : 0),
                    c.expected[1] - (c.flags & Transform::kFlagPosition ? 20 : 0),
                    c.expected[2] - (c.flags & Transform::kFlagPosition ? 30 : 0));
    }
}

TEST(Transform, RotateVectorsIgnoresScaleAndBox)
{
    Transform t;
    t.RotateZ(kHalfPi);
    t.SetScale(3.0f);
    float v[3] = {1, 0, 0};
    Transform::RotateVectors(t, 1, v, 12);
    // The length stays 1 despite the scale of 3.
    ExpectNear3(v, 0, 1, 0);

    // Box (0..2, 0..1, 0..1), scale 3, quarter turn about Z, at (1, 1, 1): centre (3, 1.5,
    // 1.5) turns to (-1.5, 3, 1.5), half extent (3, 1.5, 1.5) to (1.5, 3, 1.5).
    const float at[3] = {1, 1, 1};
    t.SetPosition(at);
    float min[3] = {0, 0, 0}, max[3] = {2, 1, 1};
    Transform::TransformBox(t, min, max);
    // Adding the position to the turned centre gives (-0.5, 4, 2.5); taking away and adding the
    // half extent (1.5, 3, 1.5) gives the two corners.
    ExpectNear3(min, -2.0f, 1.0f, 1.0f);
    ExpectNear3(max, 1.0f, 7.0f, 4.0f);
}

TEST(Transform, MatrixRoundTrip)
{
    Transform t;
    t.SetScale(2.0f);
    t.RotateY(0.3f);
    const float at[3] = {4, 5, 6};
    t.SetPosition(at);
    Matrix4 m;
    t.ToMatrix4(m);
    // Translation sits in row 3, elements 12 to 14, and the last column is (0, 0, 0, 1).
    EXPECT_EQ(m[3], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_EQ(m[12], 4.0f);
    Transform back;
    back.SetFromMatrix4(m);
    // Anyone filling a transform this way has to set the flags afterwards, or a flagged operation
    // would skip the rotation and position just read.
    EXPECT_EQ(back.mFlags, 0); // left to the caller
    EXPECT_EQ(back.mChangeCount, 0);
    EXPECT_NEAR(back.mScale, 2.0f, 1e-5f);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(back.mRotation[i], t.mRotation[i], 1e-6f);

    // Across to the collision code's SIMD matrix and back.
    const tz::collision::Matrix4 simd = ToCollisionMatrix4(m);
    EXPECT_EQ(simd.r[3].x, 4.0f);
    // Element [row][column] of the SIMD form matches index 4 x row + column here, so the
    // conversion does not transpose.
    EXPECT_EQ(simd.r[0][2], m[2]);
    const Matrix4 again = FromCollisionMatrix4(simd);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(again[i], m[i]);
}

// Scale 2, a quarter turn taking x to y, position (1, 2, 3): (1, 0, 0) goes to (0, 2, 0) + (1, 2, 3).
TEST(TransformTest, ApplyInvertComposeAndInverseRotate)
{
    Transform t;
    t.mFlags = Transform::kFlagRotation | Transform::kFlagPosition | Transform::kFlagScale;
    t.mScale = 2.0f;
    // Written out as exact integers rather than made with RotateZ, so no rounding from sine and
    // cosine enters.
    t.mRotation = Matrix3{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
    t.mPosition[0] = 1.0f, t.mPosition[1] = 2.0f, t.mPosition[2] = 3.0f;
    float p[3] = {1.0f, 0.0f, 0.0f};
    t.ApplyToPoint(p);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 4.0f);
    EXPECT_FLOAT_EQ(p[2], 3.0f);

    float v[3] = {0.0f, 1.0f, 0.0f};
    // The turn takes x to y, so y goes back to x; if the scale of 2 took part, the length would no
    // longer be 1.
    t.InverseRotateVector(v); // no scale
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[1], 0.0f);

    Transform inverse = t;
    inverse.Invert();
    EXPECT_FLOAT_EQ(inverse.mScale, 0.5f);
    EXPECT_EQ(inverse.mChangeCount, uint16_t(t.mChangeCount + 1));
    // p is still (1, 4, 3) from above. The inverse turns it back to (4, -1, 3), halves it to (2,
    // -0.5, 1.5) and adds its own position (-1, 0.5, -1.5), which returns the starting point (1,
    // 0, 0).
    inverse.ApplyToPoint(p);
    EXPECT_NEAR(p[0], 1.0f, 1e-6f);
    EXPECT_NEAR(p[1], 0.0f, 1e-6f);
    EXPECT_NEAR(p[2], 0.0f, 1e-6f);

    // a first (a move by (1, 0, 0)), then t: the origin lands where t puts (1, 0, 0).
    Transform a;
    a.mFlags = Transform::kFlagPosition;
    a.mPosition[0] = 1.0f;
    Transform out;
    Transform::Compose(out, a, t);
    float origin[3] = {0.0f, 0.0f, 0.0f};
    out.ApplyToPoint(origin);
    EXPECT_FLOAT_EQ(origin[0], 1.0f);
    EXPECT_FLOAT_EQ(origin[1], 4.0f);
    EXPECT_FLOAT_EQ(origin[2], 3.0f);
    // The result overwrites an input here, so Compose must not lose parts of a that it still
    // needs.
    Transform::Compose(a, a, t); // out may be a
    EXPECT_FLOAT_EQ(a.mPosition[1], 4.0f);
}

// A first transform that changes nothing, whatever its flags say, leaves the second's values as
// they are and adds its flags and one change, wherever the result is written.
TEST(TransformTest, ComposingATransformThatChangesNothingKeepsTheOther)
{
    Transform b;
    b.mFlags = Transform::kFlagRotation | Transform::kFlagPosition;
    // The two counters differ so that the expected 8 proves the result continues from b's 7 and
    // ignores a's 3.
    b.mChangeCount = 7;
    b.mRotation = Matrix3{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
    b.mPosition[0] = 1.0f, b.mPosition[1] = -2.0f, b.mPosition[2] = 0.5f;
    Transform a;
    a.mFlags = Transform::kFlagScale | Transform::kFlagRotation;
    a.mChangeCount = 3;
    EXPECT_TRUE(a.IsIdentity());
    // Captures b by reference as the expected value, so the calls below must not write to b
    // itself; the overlapping case works on the copy overB.
    const auto expectB = [&](const Transform& out) {
        EXPECT_EQ(out.mFlags, Transform::kFlagScale | Transform::kFlagRotation | Transform::kFlagPosition);
        EXPECT_EQ(out.mChangeCount, 8);
        EXPECT_EQ(out.mScale, 1.0f);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(out.mPosition[i], b.mPosition[i]) << i;
        EXPECT_FALSE(Matrix3::NotEqual(out.mRotation, b.mRotation));
    };
    Transform out;
    Transform::Compose(out, a, b);
    expectB(out);
    Transform overA = a;
    Transform::Compose(overA, overA, b);
    expectB(overA);
    Transform overB = b;
    Transform::Compose(overB, a, overB);
    expectB(overB);

    // Any move, turn or scale is composed in full.
    Transform moved = a;
    // The position bit of moved stays clear, so this also shows that the test for identity looks
    // at the values. b leaves z unturned, which gives 1 + 0.5 = 1.5.
    moved.mPosition[2] = 1.0f;
    EXPECT_FALSE(moved.IsIdentity());
    Transform::Compose(out, moved, b);
    EXPECT_EQ(out.mPosition[2], 1.5f);
    Transform scaled = a;
    scaled.mScale = 2.0f;
    EXPECT_FALSE(scaled.IsIdentity());
    Transform turned = a;
    turned.mRotation = b.mRotation;
    EXPECT_FALSE(turned.IsIdentity());
}

} // namespace
