/*
 * Checks which vertex shader constants the upload routine behind each shader data id writes. A
 * test registers the engine's table, sets a slot or the driver's shadow state, and calls Upload,
 * which marks the registers, clears the call log and runs the routine. The Expect helpers then
 * read the registers back. Slots hold pointers, so a value has to live until its last upload.
 * Matrices derived from the world matrix are remembered, so ForgetDerivedMatrices has to follow a
 * change to it.
 */
#include "GraphicsWorldFixture.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/lighting/ISphericalHarmonicsRotation.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <Eigen/Dense>

#include <cstring>
#include <vector>

using namespace tz::graphics;

namespace {

// Put into registers before a routine runs, so that a register written with zeros can be told from
// one left alone.
constexpr float kMarker = 7.0f;

class EngineShaderDataTest : public GraphicsWorldFixture
{
protected:
    void TearDown() override
    {
        // The rotation object and the world matrix belong to the test, so the globals that point
        // at them are cleared before the test object goes away.
        SetSphericalHarmonicsRotation(nullptr);
        Driver().shadow.ff.world = nullptr;
        ClearVertexDeclarationCache();
        GraphicsWorldFixture::TearDown();
    }
    // Fills registers first .. first + count - 1 with the marker, then runs id's routine.
    void Upload(uint32_t id, uint32_t first, uint32_t count, uint32_t markCount = 24)
    {
        std::vector<float> marks(size_t(markCount) * 4, kMarker);
        mDevice->SetVertexShaderConstantF(first, marks.data(), markCount);
        // Marking uses the same device call as the routines. It is cleared from the log so that
        // tests count the routine's calls alone.
        compat::d3d9::ClearCallLog();
        ShaderDataUploadFn upload = GetShaderDataEntry(id)->upload;
        ASSERT_NE(upload, nullptr) << id;
        upload(first, count, 1);
    }
    void ExpectRegister(uint32_t index, float x, float y, float z, float w, float tolerance = 0)
    {
        const float* r = Register(index);
        EXPECT_NEAR(r[0], x, tolerance) << "register " << index;
        EXPECT_NEAR(r[1], y, tolerance) << "register " << index;
        EXPECT_NEAR(r[2], z, tolerance) << "register " << index;
        EXPECT_NEAR(r[3], w, tolerance) << "register " << index;
    }
    // Register first + k holds column k of the matrix; the tolerance is relative to the
    // largest entry (float results within 1e-6 of it).
    void ExpectColumns(uint32_t first, const Eigen::Matrix4f& m, float tolerance = 1e-6f)
    {
        // Rounding errors grow with the entries: a largest entry of 50 turns 1e-6 into 5e-5. The
        // floor of 1 keeps matrices of small entries from getting a tolerance near zero.
        tolerance *= std::max(1.0f, m.cwiseAbs().maxCoeff());
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(Register(first + k)[j], m(j, k), tolerance) << "column " << k << " row " << j;
    }
    // Copied entry by entry because Eigen stores columns first and D3DMATRIX stores rows first. A
    // block copy would transpose the matrix.
    static void SetMatrix(D3DMATRIX& out, const Eigen::Matrix4f& m)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                out.m[r][c] = m(r, c);
    }
    // A member and not a local, because the driver's shadow state keeps a pointer to it until
    // teardown.
    D3DMATRIX mWorld{};
};

// Does nothing. Tests just compare its address to see whose registration won.
void CustomUpload(uint32_t, uint32_t, uint32_t) {}

TEST_F(EngineShaderDataTest, CatalogueSizesAndQueuedRegistrations)
{
    // The registration is held back for now: the entry exists but has no routine until
    // RegisterEngineShaderData runs.
    RegisterShaderData(700, 12, CustomUpload, nullptr); // before the core is ready
    EXPECT_EQ(GetShaderDataEntry(700)->upload, nullptr);
    RegisterEngineShaderData();
    EXPECT_TRUE(IsShaderDataCoreReady());
    EXPECT_EQ(GetShaderDataPayloadSize(599), 128u);
    EXPECT_EQ(GetShaderDataPayloadSize(525), 132u);
    EXPECT_EQ(GetShaderDataPayloadSize(512), 0u);
    EXPECT_EQ(GetShaderDataPayloadSize(559), 16332u);
    EXPECT_EQ(GetShaderDataPayloadSize(540), 16u);
    EXPECT_EQ(GetShaderDataEntry(700)->upload, &CustomUpload);
    EXPECT_EQ(GetShaderDataPayloadSize(700), 12u);
    EXPECT_NE(GetShaderDataEntry(540)->upload, nullptr);
    EXPECT_EQ(GetShaderDataEntry(513)->upload, nullptr);
    EXPECT_EQ(GetShaderDataEntry(514)->unfix, kEmptyShaderDataHooks.write);
    EXPECT_EQ(GetShaderDataEntry(532)->unfix, nullptr);
}

TEST_F(EngineShaderDataTest, QueuedRegistrationsReachTheCoreAfterTheEnginesOwn)
{
    // A game registration of 599 queued before start-up replaces the engine's 599; the
    // engine's own 540 is queued after it and so is not replaced.
    RegisterShaderData(599, 4, CustomUpload, nullptr);
    RegisterShaderData(540, 4, CustomUpload, nullptr);
    RegisterEngineShaderData();
    EXPECT_EQ(GetShaderDataEntry(599)->upload, &CustomUpload);
    // The size is replaced along with the routine: 128 bytes when the engine alone registers 599,
    // 4 here.
    EXPECT_EQ(GetShaderDataPayloadSize(599), 4u);
    EXPECT_NE(GetShaderDataEntry(540)->upload, &CustomUpload);
    EXPECT_EQ(GetShaderDataPayloadSize(540), 16u);
}

// An empty slot has one of three outcomes, depending on the id: a fixed default such as 10, 0, 0,
// 0 for id 540, zeros, or no write at all.
TEST_F(EngineShaderDataTest, DefaultsOfUnsetValues)
{
    RegisterEngineShaderData();
    Upload(524, 0, 1);
    ExpectRegister(0, 1, 1, 1, 1);
    Upload(540, 4, 1);
    ExpectRegister(4, 10, 0, 0, 0);
    // The second registration of 558 uploads exactly one register, zeros when unset.
    Upload(558, 8, 2);
    ExpectRegister(8, 0, 0, 0, 0);
    ExpectRegister(9, kMarker, kMarker, kMarker, kMarker);
    // Unset values with nothing to upload leave the registers alone.
    for (uint32_t id : {514u, 515u, 516u, 517u, 522u, 527u, 528u, 559u, 561u})
    {
        Upload(id, 12, 1);
        ExpectRegister(12, kMarker, kMarker, kMarker, kMarker);
    }
}

TEST_F(EngineShaderDataTest, BoneCountFollowsTheBlendWeightElement)
{
    RegisterEngineShaderData();
    // No declaration is current, so there is no blend weight element to go by and the count comes
    // out as 1.
    Upload(3, 0, 1);
    ExpectRegister(0, 1, 0, 1, 0);
    // Weights as four normalised bytes (type 8): at most 9 influences, here capped at 4.
    Driver().shadow.declaration = GetVertexDeclaration("V3FW4B");
    const int32_t bones = 4;
    SetShaderData(3, &bones);
    Upload(3, 0, 1);
    ExpectRegister(0, 4, 0, 1, 0);
    EXPECT_EQ(GetSkinInfluenceLimit(), 4);
    // Teardown empties the cache this declaration came from, so the shadow state must not point at
    // it any longer.
    Driver().shadow.declaration = nullptr;
}

TEST_F(EngineShaderDataTest, ScalarArrayGoesOutInRunsOfSixteen)
{
    RegisterEngineShaderData();
    const float values[3] = {1.5f, 2.5f, 3.5f};
    const ShaderScalarArray array{3, values};
    SetShaderData(512, &array);
    // 20 registers from 10 on go out as 16 from 10 and 4 from 26.
    Upload(512, 10, 20);
    const auto calls = compat::d3d9::CallsNamed("SetVertexShaderConstantF");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args[0], 10u);
    EXPECT_EQ(calls[0].args[2], 16u);
    EXPECT_EQ(calls[1].args[0], 26u);
    EXPECT_EQ(calls[1].args[2], 4u);
    // Each scalar takes the x of its own register. The three values fill 10 to 12, and the rest of
    // the request, up to register 29, is zeroed.
    ExpectRegister(10, 1.5f, 0, 0, 0);
    ExpectRegister(12, 3.5f, 0, 0, 0);
    ExpectRegister(13, 0, 0, 0, 0);
    ExpectRegister(29, 0, 0, 0, 0);
    Upload(512, 10, 0);
    EXPECT_EQ(compat::d3d9::CountCalls("SetVertexShaderConstantF"), 0u);
}

// Builds a value for id 559: frame count, rate and blend flag in 12 bytes, then frames of 68
// floats, 272 bytes each. The count in the header is separate from the number of frames stored, so
// a test can claim more or fewer than there are.
std::vector<uint8_t> AnimatedFrames(uint32_t count, float rate, bool interpolate, uint32_t stored)
{
    std::vector<uint8_t> bytes(12 + size_t(stored) * 272);
    std::memcpy(bytes.data(), &count, 4);
    std::memcpy(bytes.data() + 4, &rate, 4);
    const uint32_t flag = interpolate ? 1 : 0;
    std::memcpy(bytes.data() + 8, &flag, 4);
    for (uint32_t f = 0; f < stored; ++f)
        for (uint32_t i = 0; i < 68; ++i)
        {
            // Encodes frame and position in the number: float 5 of frame 2 is 205.
            const float v = float(100 * f + i);
            std::memcpy(bytes.data() + 12 + (size_t(f) * 68 + i) * 4, &v, 4);
        }
    return bytes;
}

TEST_F(EngineShaderDataTest, AnimatedFramesBlendNeighbours)
{
    RegisterEngineShaderData();
    const float time[4] = {1, 0, 0, 0};
    SetShaderData(584, time);
    struct Case
    {
        float rate;
        uint32_t a, b;
        float s;
    };
    // With a time of 1 the frame position equals the rate. At 2.25, float 5 is 205 * 0.75 + 305 *
    // 0.25 = 230. Position 3.5 blends the last frame with frame 0, and -0.5 wraps round to the
    // same place among four frames.
    for (const Case& c : {Case{2.25f, 2, 3, 0.25f}, Case{3.5f, 3, 0, 0.5f}, Case{-0.5f, 3, 0, 0.5f}})
    {
        SCOPED_TRACE(c.rate);
        std::vector<uint8_t> frames = AnimatedFrames(4, c.rate, true, 4);
        SetShaderData(559, frames.data());
        Upload(559, 0, 16);
        for (uint32_t i : {0u, 5u, 63u})
        {
            const float expected = float(100 * c.a + i) * (1 - c.s) + float(100 * c.b + i) * c.s;
            EXPECT_NEAR(Register(i / 4)[i % 4], expected, 1e-3f) << i;
        }
    }
}

TEST_F(EngineShaderDataTest, AnimatedFrameCountsOutsideTheValueAreMended)
{
    RegisterEngineShaderData();
    const float time[4] = {1, 0, 0, 0};
    SetShaderData(584, time);
    // A count of 0 uploads nothing, although one frame is stored behind the header.
    std::vector<uint8_t> none = AnimatedFrames(0, 2, false, 1);
    SetShaderData(559, none.data());
    Upload(559, 0, 17);
    EXPECT_EQ(compat::d3d9::CountCalls("SetVertexShaderConstantF"), 0u);
    // A count of 100 is cut to the 60 frames the value holds: frame 70 is frame 10.
    std::vector<uint8_t> many = AnimatedFrames(100, 70, false, kMaxAnimatedFrames);
    // 12 + 60 * 272 is 16332, the payload size registered for 559.
    ASSERT_EQ(many.size(), 12u + 60u * 272u);
    SetShaderData(559, many.data());
    Upload(559, 0, 17);
    // Frame 10 starts at 1000. Its 68 floats fill 17 registers, so register 16 begins with float
    // 64, which is 1064.
    ExpectRegister(0, 1000, 1001, 1002, 1003);
    ExpectRegister(16, 1064, 1065, 1066, 1067);
}

TEST_F(EngineShaderDataTest, MatrixIdsAgreeWithEigen)
{
    RegisterEngineShaderData();
    Eigen::Matrix4f w;
    // Written for row vectors: the translation 4, -2, 7 is in the last row, and products read from
    // left to right, world before view before projection.
    w << 2, 0.5f, 0, 0, -1, 3, 0.25f, 0, 0.5f, 0, 1.5f, 0, 4, -2, 7, 1;
    Eigen::Matrix4f v;
    v << 0.8f, 0, -0.6f, 0, 0, 1, 0, 0, 0.6f, 0, 0.8f, 0, 1, 2, 3, 1;
    Eigen::Matrix4f p;
    p << 1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.001f, 1, 0, 0, -0.1001f, 0;
    const Eigen::Matrix4f vp = v * p;
    SetMatrix(mWorld, w);
    Driver().shadow.ff.world = &mWorld;
    Driver().shadow.ff.matrixKind = 0;
    ForgetDerivedMatrices();
    // The four camera matrices are filled in by hand and have to agree with each other, since the
    // routines take them from here.
    SetMatrix(Driver().camera.view, v);
    SetMatrix(Driver().camera.projection, p);
    SetMatrix(Driver().camera.viewProjection, vp);
    SetMatrix(Driver().camera.viewProjectionTransposed, vp.transpose());

    struct Case
    {
        uint32_t id;
        Eigen::Matrix4f expected;
    };
    const Case cases[] = {
        {6, w * vp}, {7, w * v}, {8, w}, {12, vp}, {13, v.inverse()}, {14, v}, {18, p}, {42, w.inverse()},
        {551, (w * vp).inverse()}, {588, (w * v).inverse()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Upload(c.id, 0, 4);
        ExpectColumns(0, c.expected);
    }

    // The eye (the inverse view's translation) in object space, and the viewing direction.
    const Eigen::RowVector4f eye = v.inverse().row(3);
    Upload(31, 0, 1);
    ExpectRegister(0, eye[0], eye[1], eye[2], 1, 1e-5f);
    const Eigen::RowVector4f objectEye = eye * w.inverse();
    Upload(30, 0, 1);
    ExpectRegister(0, objectEye[0], objectEye[1], objectEye[2], objectEye[3], 1e-5f);
    // The third row of the inverse view is a direction with w = 0, and the inverse world keeps it
    // 0, so normalising all four components gives the same result as normalising x, y and z.
    const Eigen::RowVector4f axis = (v.inverse().row(2) * w.inverse()).normalized();
    Upload(32, 0, 1);
    ExpectRegister(0, axis[0], axis[1], axis[2], axis[3], 1e-5f);
    Upload(33, 0, 1);
    ExpectRegister(0, v(0, 2), v(1, 2), v(2, 2), 0);

    // The lazy inverse is made once, when the viewer flags it.
    ShaderLazyInverse lazy{};
    lazy.recompute = 1;
    SetShaderData(552, &lazy);
    Upload(552, 0, 4);
    ExpectColumns(0, vp.inverse());
    // The routine writes to the object in the slot: it clears the flag and keeps the inverse
    // there, so the object cannot be const.
    EXPECT_EQ(lazy.recompute, 0);
    // The flag is down now, so the second upload still sends the old inverse although the matrix
    // has changed.
    SetMatrix(Driver().camera.viewProjection, Eigen::Matrix4f::Identity());
    Upload(552, 0, 4);
    ExpectColumns(0, vp.inverse());

    // A singular world matrix uploads zeros.
    Eigen::Matrix4f singular = w;
    singular.row(2).setZero();
    SetMatrix(mWorld, singular);
    // The shadow state still points at the same mWorld, just with new contents, so the remembered
    // inverses have to be dropped by hand.
    ForgetDerivedMatrices();
    for (uint32_t id : {42u, 551u, 588u})
    {
        Upload(id, 0, 4);
        ExpectColumns(0, Eigen::Matrix4f::Zero(), 0);
    }
}

TEST_F(EngineShaderDataTest, RecordRoutines)
{
    RegisterEngineShaderData();
    // The first word is not uploaded. The other four are the bit patterns of the floats 1, 2, 3
    // and 4.
    const uint32_t words514[5] = {0xFFFFFFFF, 0x3F800000, 0x40000000, 0x40400000, 0x40800000};
    SetShaderData(514, words514);
    Upload(514, 0, 1);
    ExpectRegister(0, 1, 2, 3, 4);

    struct
    {
        float t;
        uint32_t k;
    } const timeFraction{2.75f, 9};
    SetShaderData(515, &timeFraction);
    Upload(515, 0, 1);
    // The integer is converted to a float, and w gets the fraction of t: 2.75 gives 0.75.
    ExpectRegister(0, 2.75f, 9, 0, 0.75f);

    // The x of slot 584 multiplies the fifth value of 517 below: 5 * 3 = 15.
    const float scale[4] = {3, 0, 0, 0};
    SetShaderData(584, scale);
    const float values517[5] = {1, 2, 3, 4, 5};
    SetShaderData(517, values517);
    Upload(517, 0, 2);
    ExpectRegister(0, 1, 2, 3, 4);
    ExpectRegister(1, 15, 0, 0, 0);

    struct
    {
        float x;
        uint32_t flag;
    } const flagged{0.5f, 2};
    SetShaderData(527, &flagged);
    Upload(527, 0, 1);
    // The flag 2 comes out as 1, so y is not the flag's number.
    ExpectRegister(0, 0.5f, 1, 0, 0);

    // Four tag bytes, then four floats from byte 4 on. With the tag zero, w is sent as 1. With the
    // tag bytes set further down, the fourth float, 9, goes out instead.
    uint8_t tagged[20] = {};
    const float abcw[4] = {6, 7, 8, 9};
    std::memcpy(tagged + 4, abcw, 16);
    SetShaderData(528, tagged);
    Upload(528, 0, 1);
    ExpectRegister(0, 6, 7, 8, 1);
    tagged[1] = 0x5C;
    tagged[2] = 0x44;
    tagged[3] = 0x26;
    Upload(528, 0, 1);
    ExpectRegister(0, 6, 7, 8, 9);

    const float position[4] = {1, 2, 3, 0};
    // Id 574 takes its position from slot 550 and builds a translation by its negative: register 0
    // dotted with (x, y, z, 1) gives x - 1.
    SetShaderData(550, position);
    Upload(574, 0, 3);
    ExpectRegister(0, 1, 0, 0, -1);
    ExpectRegister(2, 0, 0, 1, -3);

    // A plain value asked for more registers than it holds gives zeros past its end.
    const float one[4] = {1, 2, 3, 4};
    SetShaderData(542, one);
    Upload(542, 0, 3);
    ExpectRegister(0, 1, 2, 3, 4);
    ExpectRegister(1, 0, 0, 0, 0);
    ExpectRegister(2, 0, 0, 0, 0);
}

TEST_F(EngineShaderDataTest, LightsAndLightingCoefficients)
{
    RegisterEngineShaderData();
    alignas(16) float light[16] = {};
    light[4] = 0.5f; // colour at byte 16
    light[5] = 0.25f;
    light[6] = 1;
    light[8] = 0; // direction at byte 32
    light[9] = -1;
    light[10] = 0;
    // Slots 0 and 1 are empty, yet this light lands in the first registers: set lights are packed
    // together.
    Driver().shadow.ff.lights[2] = light;
    Upload(532, 0, 4); // room for two lights: one set, one zero
    // A light takes two registers. The direction comes first and is negated, 0, -1, 0 becoming 0,
    // 1, 0. The colour follows with w = 1.
    ExpectRegister(0, 0, 1, 0, 0);
    ExpectRegister(1, 0.5f, 0.25f, 1, 1);
    ExpectRegister(2, 0, 0, 0, 0);
    ExpectRegister(3, 0, 0, 0, 0);
    // The light is a local and teardown does not clear this slot, so it is emptied here.
    Driver().shadow.ff.lights[2] = nullptr;

    // A 48-byte header with the coefficient count in byte 1, then 16 bytes for each coefficient.
    uint8_t record[48 + 3 * 16] = {};
    record[1] = 3; // three coefficients
    for (int i = 0; i < 12; ++i)
    {
        const float v = float(i + 1);
        std::memcpy(record + 48 + 4 * i, &v, 4);
    }
    SetShaderData(537, record);
    // Id 538 reads the record set under 537. Three coefficients fill registers 0 to 2, and the
    // rest up to 19 become zeros.
    Upload(538, 0, 20);
    ExpectRegister(0, 1, 2, 3, 4);
    ExpectRegister(2, 9, 10, 11, 12);
    ExpectRegister(3, 0, 0, 0, 0);
    ExpectRegister(19, 0, 0, 0, 0);
}

// Copies the coefficients through unchanged, so a difference in the registers comes from the
// upload routine itself. The object serves as its own rotation handle, and a release counts only
// when that same handle comes back.
class RecordingRotation final : public ISphericalHarmonicsRotation
{
public:
    void* BuildRotation(const float matrix[9]) override
    {
        std::memcpy(mMatrix, matrix, sizeof mMatrix);
        ++mBuilt;
        return this;
    }
    void Rotate(void*, const float* in, float* out, uint32_t count) override
    {
        mCount = count;
        std::memcpy(out, in, size_t(count) * 16);
    }
    void ReleaseRotation(void* rotation) override { mReleased += rotation == this; }
    float mMatrix[9] = {};
    uint32_t mCount = 0;
    int mBuilt = 0, mReleased = 0;
};

TEST_F(EngineShaderDataTest, SphericalHarmonicsAreRotatedIntoObjectSpace)
{
    RegisterEngineShaderData();
    RecordingRotation rotation;
    uint8_t record[48 + 4 * 16] = {};
    record[1] = 4;
    for (int i = 0; i < 16; ++i)
    {
        const float v = 3.0f;
        std::memcpy(record + 48 + 4 * i, &v, 4);
    }
    SetShaderData(537, record);
    Upload(596, 0, 4);
    ExpectRegister(0, kMarker, kMarker, kMarker, kMarker); // no rotation available yet
    SetSphericalHarmonicsRotation(&rotation);
    Eigen::Matrix4f w = Eigen::Matrix4f::Identity();
    // A world scale of 2 along x makes the first entry of the inverse 0.5, which tells the inverse
    // from the world matrix itself.
    w(0, 0) = 2;
    SetMatrix(mWorld, w);
    Driver().shadow.ff.world = &mWorld;
    Driver().shadow.ff.matrixKind = 0;
    ForgetDerivedMatrices();
    Upload(596, 0, 4);
    EXPECT_EQ(rotation.mBuilt, 1);
    // Equal to the builds: the routine hands back the rotation it had made.
    EXPECT_EQ(rotation.mReleased, 1);
    EXPECT_EQ(rotation.mCount, 4u);
    EXPECT_FLOAT_EQ(rotation.mMatrix[0], 0.5f); // the inverse world's 3x3
    ExpectRegister(0, 3, 3, 3, 3);
    // Band 0 in register 0 stays at 3, while band 1 in registers 1 to 3 becomes 3 * 2 / 3 = 2.
    ExpectRegister(1, 2, 2, 2, 2, 1e-6f); // band 1 scaled by two thirds
    ExpectRegister(3, 2, 2, 2, 2, 1e-6f);
    // Bands 0 and 1 need 1 + 3 = 4 coefficients. With 3 the routine does not even build a
    // rotation.
    record[1] = 3;
    rotation.mBuilt = 0;
    Upload(596, 0, 4);
    EXPECT_EQ(rotation.mBuilt, 0);
}

} // namespace
