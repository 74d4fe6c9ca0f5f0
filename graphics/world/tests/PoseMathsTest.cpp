#include "graphics/core/maths/Matrix.h"
#include "graphics/world/PoseMaths.h"
#include "platform/src/animation/KeyframeScheme.h"
#include "platform/src/animation/PoseBlend.h"
#include "platform/src/animation/ValueCodec.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

using tz::anim::MakeLayout;

// A raw key: rotation, translation, time at byte 28.
struct Key
{
    float q[4];
    float t[3];
    float time;
};
constexpr int32_t kTimeOffset = 28;

void ExpectQuat(const float* q, float x, float y, float z, float w, float tolerance = 1e-6f)
{
    EXPECT_NEAR(q[0], x, tolerance);
    EXPECT_NEAR(q[1], y, tolerance);
    EXPECT_NEAR(q[2], z, tolerance);
    EXPECT_NEAR(q[3], w, tolerance);
}

// Runs the interpolator on two raw keys at time (keys at times 0 and 1).
void Interpolate(float out[8], const Key& a, const Key& b, float time, uint32_t layout)
{
    const void* keys[2] = {&a, &b};
    const uint32_t record[9] = {0, 0, layout, 0, 0, 0, 0, 0, 0};
    InterpolateRotTransKeys(out, keys, kTimeOffset, time, tz::anim::GetRawCodec(), record);
}

TEST(PoseMathsTest, RotationKeysTakeTheShortArcAndTheRightBlend)
{
    const float s4 = std::sin(4 * 0.0174532925f), c4 = std::cos(4 * 0.0174532925f);
    struct Case
    {
        const char* name;
        float q0[4], q1[4];
        float time;
        float expect[4];
        float tolerance;
    };
    const Case cases[] = {
        // Identical keys give the key.
        {"same", {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, 0.3f, {0.5f, 0.5f, 0.5f, 0.5f}, 1e-6f},
        // q1 = -q0: q0 is negated first, so the result is the one rotation, no flip.
        {"opposite", {0, 0.6f, 0, 0.8f}, {0, -0.6f, 0, -0.8f}, 0.5f, {0, -0.6f, 0, -0.8f}, 1e-6f},
        // 90 degrees apart in quaternion space (d = 0): slerp, sin(pi/8), cos(pi/8) at 1/4.
        {"slerp", {0, 0, 0, 1}, {1, 0, 0, 0}, 0.25f, {0.382683432f, 0, 0, 0.923879533f}, 1e-6f},
        // d = cos 4 degrees: normalised lerp (slerp would give sin 1 = 0.0174524).
        {"nlerp", {0, 0, 0, 1}, {s4, 0, 0, c4}, 0.25f, {0.0174470891f, 0, 0, 0.999847788f}, 5e-7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Key a{}, b{};
        std::memcpy(a.q, c.q0, 16);
        std::memcpy(b.q, c.q1, 16);
        a.time = 0;
        b.time = 1;
        float out[8] = {};
        Interpolate(out, a, b, c.time, MakeLayout(1, 0));
        ExpectQuat(out, c.expect[0], c.expect[1], c.expect[2], c.expect[3], c.tolerance);
    }
}

TEST(PoseMathsTest, APairHoldingOneKeyGivesThatKey)
{
    // A channel at its last (or only) key pairs the key with itself: no span to divide by.
    const Key a{{0, 0.6f, 0, 0.8f}, {1, 2, 3}, 5.0f};
    float out[8] = {};
    Interpolate(out, a, a, 7.0f, MakeLayout(1, 3));
    ExpectQuat(out, 0, 0.6f, 0, 0.8f);
    EXPECT_EQ(out[4], 1.0f);
    EXPECT_EQ(out[6], 3.0f);
}

TEST(PoseMathsTest, TranslationOnlyKeysWriteThreeFloatsAtTheStart)
{
    // The translation sits where the rotation would be: keys hold only 3 floats.
    struct TKey
    {
        float t[3];
        float time;
    };
    const TKey a{{1, 2, 3}, 2.0f}, b{{3, 6, 11}, 4.0f};
    const void* keys[2] = {&a, &b};
    const uint32_t record[9] = {0, 0, MakeLayout(0, 3), 0, 0, 0, 0, 0, 0};
    float out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    InterpolateRotTransKeys(out, keys, 12, 2.5f, tz::anim::GetRawCodec(), record); // t = 1/4
    EXPECT_FLOAT_EQ(out[0], 1.5f);
    EXPECT_FLOAT_EQ(out[1], 3.0f);
    EXPECT_FLOAT_EQ(out[2], 5.0f);
    EXPECT_EQ(out[3], 9.0f); // the fourth float keeps its value
    EXPECT_EQ(out[4], 9.0f);
}

TEST(PoseMathsTest, RotationAndTranslationKeysWriteBothInOrder)
{
    Key a{{0, 0, 0, 1}, {0, 0, 0}, 0}, b{{0, 0, 0, 1}, {4, -8, 2}, 1};
    float out[8] = {0, 0, 0, 0, 0, 0, 0, 7};
    Interpolate(out, a, b, 0.75f, MakeLayout(1, 3));
    ExpectQuat(out, 0, 0, 0, 1);
    EXPECT_FLOAT_EQ(out[4], 3.0f);
    EXPECT_FLOAT_EQ(out[5], -6.0f);
    EXPECT_FLOAT_EQ(out[6], 1.5f);
    EXPECT_EQ(out[7], 7.0f);
}

// A compressed form: rotations as four int16 / 32767, components as int16 / 1000.
void DecodeShort(float* dst, const void* src)
{
    int16_t v;
    std::memcpy(&v, src, 2);
    *dst = v / 1000.0f;
}
void DecodeRotation(float* dst, const void* src)
{
    int16_t v[4];
    std::memcpy(v, src, 8);
    for (int i = 0; i < 4; ++i)
        dst[i] = v[i] / 32767.0f;
}

TEST(PoseMathsTest, CompressedKeysAreDecodedThenScaledAndOffset)
{
    tz::anim::ValueCodec codec{};
    codec.id = 5;
    codec.scalarSize = 2;
    codec.rotationSize = 8;
    codec.DecodeScalar = DecodeShort;
    codec.DecodeRotation = DecodeRotation;
    // Key: rotation (8 bytes), three components (6 bytes), pad, time at 16.
    uint8_t a[20] = {}, b[20] = {};
    const int16_t qa[4] = {0, 0, 0, 32767}, ca[3] = {1000, 2000, -1000}, cb[3] = {3000, 2000, 1000};
    std::memcpy(a, qa, 8);
    std::memcpy(b, qa, 8);
    std::memcpy(a + 8, ca, 6);
    std::memcpy(b + 8, cb, 6);
    const float ta = 0, tb = 2;
    std::memcpy(a + 16, &ta, 4);
    std::memcpy(b + 16, &tb, 4);
    const void* keys[2] = {a, b};
    uint32_t record[9] = {0, 0, MakeLayout(1, 3)};
    const float pairs[6] = {10, 2, 0, 1, -1, 0.5f}; // (offset, scale) for x, y, z
    std::memcpy(record + 3, pairs, sizeof pairs);
    float out[8] = {};
    InterpolateRotTransKeys(out, keys, 16, 1.0f, &codec, record); // t = 1/2: (2, 2, 0)
    ExpectQuat(out, 0, 0, 0, 1);
    EXPECT_NEAR(out[4], 2 * 2 + 10, 1e-5f);
    EXPECT_NEAR(out[5], 2 * 1 + 0, 1e-5f);
    EXPECT_NEAR(out[6], 0 * 0.5f - 1, 1e-5f);
}

TEST(PoseMathsTest, RegistrationInstallsTheInterpolatorAsKeyTypeOne)
{
    tz::anim::ClearKeyframeSchemes();
    EXPECT_FALSE(RegisterRotTransInterpolator());
    tz::anim::KeyframeScheme* scheme = tz::anim::GetRotationTranslationScheme();
    const auto before = scheme->Interpolate;
    ASSERT_EQ(tz::anim::RegisterKeyframeScheme(scheme), 1);
    EXPECT_TRUE(RegisterRotTransInterpolator());
    EXPECT_EQ(tz::anim::FindKeyframeScheme(1)->Interpolate, &InterpolateRotTransKeys);
    scheme->Interpolate = before;
    tz::anim::ClearKeyframeSchemes();
}

Matrix4 FromRows(const Eigen::Matrix3f& r)
{
    Matrix4 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[4 * i + j] = r(i, j);
    return m;
}

TEST(PoseMathsTest, MatrixToQuaternionTakesEachBranch)
{
    const float zero[4] = {0, 0, 0, 0};
    float q[4];
    Matrix4 identity;
    ExpectQuat(Matrix3ToQuaternionSimd(q, identity, zero), 0, 0, 0, 1);
    // 180 degrees about x: trace -1, the m00 branch.
    Matrix4 flipX;
    flipX[5] = -1;
    flipX[10] = -1;
    ExpectQuat(Matrix3ToQuaternionSimd(q, flipX, zero), 1, 0, 0, 0);

    // Random rotations and the y and z branches against Eigen. Our rows are the transpose
    // of Eigen's column-vector rotation.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<Eigen::Quaternionf> quats = {Eigen::Quaternionf(0.1f, 0.2f, 0.95f, 0.1f).normalized(),
                                             Eigen::Quaternionf(0.1f, 0.1f, 0.2f, 0.95f).normalized()};
    for (int i = 0; i < 20; ++i)
        quats.push_back(Eigen::Quaternionf(u(rng), u(rng), u(rng), u(rng)).normalized());
    for (const Eigen::Quaternionf& e : quats) {
        const Matrix4 m = FromRows(e.toRotationMatrix().transpose());
        Matrix3ToQuaternionSimd(q, m, zero);
        const float sign = (q[0] * e.x() + q[1] * e.y() + q[2] * e.z() + q[3] * e.w()) < 0 ? -1.0f : 1.0f;
        ExpectQuat(q, sign * e.x(), sign * e.y(), sign * e.z(), sign * e.w(), 1e-5f);

        float rows[12];
        const float in[4] = {e.x(), e.y(), e.z(), e.w()};
        QuaternionToRotationRows(rows, in);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(rows[4 * r + c], m[4 * r + c], 1e-5f);
    }
}

TEST(PoseMathsTest, IdentityEntriesSetRotationTranslationAndScale)
{
    const uint32_t layout = MakeLayout(1, 7);
    ASSERT_EQ(PoseEntryStride(layout), 48u);
    EXPECT_EQ(PoseEntryStride(MakeLayout(1, 3)), 32u);
    EXPECT_EQ(PoseEntryStride(MakeLayout(0, 5)), 24u);
    float entries[24];
    for (float& f : entries)
        f = 9;
    uint8_t* end = FillIdentityPoseEntries(reinterpret_cast<uint8_t*>(entries), layout, 2, 48);
    EXPECT_EQ(end, reinterpret_cast<uint8_t*>(entries + 24));
    for (int e = 0; e < 2; ++e) {
        const float* p = entries + 12 * e;
        const float expect[12] = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 9};
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(p[k], expect[k]) << e << "," << k;
    }
}

struct Recorder : IBoneAttached
{
    void SetBoneMatrix(const Matrix4& world) override
    {
        last = world;
        ++calls;
    }
    Matrix4 last;
    int calls = 0;
};

TEST(PoseMathsTest, AttachmentsArePlacedUpToTheirLastBone)
{
    // A chain of five bones each one unit along x under its parent; bone 1 turns 90
    // degrees about z (x becomes y). Bone 4 pops an empty stack: a walk past bone 3 would
    // fail.
    const float h = std::sqrt(0.5f);
    float entries[5][8] = {{0, 0, 0, 1, 1, 0, 0},
                           {0, 0, h, h, 1, 0, 0},
                           {0, 0, 0, 1, 1, 0, 0},
                           {0, 0, 0, 1, 1, 0, 0},
                           {0, 0, 0, 1, 1, 0, 0}};
    PoseBuffer pose;
    pose.layout = MakeLayout(1, 3);
    pose.stride = 32;
    pose.count = 5;
    pose.entries = reinterpret_cast<uint8_t*>(entries);
    const uint32_t hierarchy[5] = {0, 0, 0, 0, 1};
    Recorder at3, nothing;
    const BoneAttachment table[2] = {{nullptr, 1}, {&at3, 3}};
    BoneAttachmentHolder holder{table, 2, hierarchy};
    Matrix4 root;
    root[12] = 100;
    ASSERT_TRUE(PlaceBoneAttachments(holder, pose, root));
    ASSERT_EQ(at3.calls, 1);
    // Bones 0 and 1 at x 101 and 102, then two steps along the turned axis (+y).
    EXPECT_NEAR(at3.last[12], 102, 1e-5f);
    EXPECT_NEAR(at3.last[13], 2, 1e-5f);
    EXPECT_NEAR(at3.last[0], 0, 1e-6f);
    EXPECT_NEAR(at3.last[1], 1, 1e-6f);
    EXPECT_EQ(at3.last[15], 1.0f);

    // With the attachment on bone 4 the walk reaches the bad pop and fails.
    const BoneAttachment late[1] = {{&nothing, 4}};
    BoneAttachmentHolder lateHolder{late, 1, hierarchy};
    const uint32_t popFirst[5] = {1, 0, 0, 0, 0};
    BoneAttachmentHolder badHolder{late, 1, popFirst};
    EXPECT_FALSE(PlaceBoneAttachments(badHolder, pose, root));
    EXPECT_EQ(nothing.calls, 0);
    EXPECT_TRUE(PlaceBoneAttachments(lateHolder, pose, root)); // bone 4 is the last: its code is not applied
    EXPECT_EQ(nothing.calls, 1);
}

TEST(PoseMathsTest, AttachmentWalkRefusesDeepHierarchiesAndHugePoses)
{
    std::vector<float> entries(8 * 70, 0);
    for (int i = 0; i < 70; ++i)
        entries[8 * i + 3] = 1;
    PoseBuffer pose{MakeLayout(1, 3), 32, 70, reinterpret_cast<uint8_t*>(entries.data())};
    std::vector<uint32_t> hierarchy(70, 2); // 64 pushes before bone 69
    Recorder r;
    const BoneAttachment table[1] = {{&r, 69}};
    BoneAttachmentHolder holder{table, 1, hierarchy.data()};
    EXPECT_FALSE(PlaceBoneAttachments(holder, pose, Matrix4{}));
    hierarchy.assign(70, 3);
    EXPECT_TRUE(PlaceBoneAttachments(holder, pose, Matrix4{}));
    EXPECT_EQ(r.calls, 1);
    std::vector<float> big(8 * 256, 0);
    PoseBuffer huge{MakeLayout(1, 3), 32, 256, reinterpret_cast<uint8_t*>(big.data())};
    std::vector<uint32_t> flat(256, 3);
    BoneAttachmentHolder bigHolder{table, 1, flat.data()};
    EXPECT_FALSE(PlaceBoneAttachments(bigHolder, huge, Matrix4{}));
}

} // namespace
