/*
 * Runs the game ids' upload callbacks on the fixture's device and checks the vertex shader
 * registers afterwards. A typical test sets a value with SetShaderData, calls Upload, which first
 * fills the registers with a marker, and then compares both what the callback wrote and what it
 * left alone. Values reach the callbacks through the shader-data table, so one id's upload can
 * depend on another id, on the driver's camera or on a bound texture. Some callbacks also keep
 * state from one upload to the next, which makes the order of uploads within a test matter.
 */
#include "graphics/renderers/shaderdata/GameShaderData.h"

#include "graphics/world/tests/GraphicsWorldFixture.h"

#include "app/kernel/DirectPropertyList.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/EngineShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace tz::graphics;

namespace {

// A register counts as untouched only when all four lanes hold this value, so an upload that
// really writes (7, 7, 7, 7) could not be told apart. A single 7 in one lane, as in the 676 case,
// does no harm.
constexpr float kMarker = 7.0f;

class GameShaderDataTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        RegisterEngineShaderData();
        GameShaderData::RegisterGameShaderData();
        // The timing block remembers the previous upload, so without this reset the first ratio
        // would depend on which test ran before.
        GameShaderData::ResetGameShaderDataState();
    }
    void TearDown() override
    {
        Driver().shadow.ff.world = nullptr;
        GraphicsWorldFixture::TearDown();
    }
    // Marks registers 0-199, then runs id's callback for count registers from 0.
    void Upload(uint32_t id, uint32_t count)
    {
        // 200 registers cover the largest upload here, the 192 of id 720, and leave marked ones
        // behind it.
        std::vector<float> marks(200 * 4, kMarker);
        mDevice->SetVertexShaderConstantF(0, marks.data(), 200);
        ShaderDataUploadFn upload = GetShaderDataEntry(id)->upload;
        // A failed ASSERT in a helper leaves only the helper: the calling test goes on and its
        // register checks then see the markers.
        ASSERT_NE(upload, nullptr) << id;
        upload(0, count, 1);
    }
    void ExpectRegister(uint32_t index, float x, float y, float z, float w, float tolerance = 1e-6f)
    {
        const float* r = Register(index);
        EXPECT_NEAR(r[0], x, tolerance) << "register " << index;
        EXPECT_NEAR(r[1], y, tolerance) << "register " << index;
        EXPECT_NEAR(r[2], z, tolerance) << "register " << index;
        EXPECT_NEAR(r[3], w, tolerance) << "register " << index;
    }
    bool Untouched(uint32_t index) const
    {
        const float* r = Register(index);
        return r[0] == kMarker && r[1] == kMarker && r[2] == kMarker && r[3] == kMarker;
    }
    // Taking the array by reference keeps its length in the type, so sizeof m is 64 bytes and not
    // the size of a pointer.
    static void SetMatrix(D3DMATRIX& out, const float (&m)[16]) { std::memcpy(&out.m[0][0], m, sizeof m); }
};

} // namespace

TEST_F(GameShaderDataTest, SixtySevenIdsWithTheirSizes)
{
    uint32_t registered = 0;
    // The range holds 69 ids; 683 and 723 report size 0, which leaves 67.
    for (uint32_t id = 672; id <= 740; ++id)
        registered += GetShaderDataPayloadSize(id) != 0 ? 1 : 0;
    EXPECT_EQ(registered, 67u);
    struct
    {
        uint32_t mId, mSize;
        bool mUpload;
    } const kCases[] = {{672, 1, true},    {675, 320, true}, {676, 92, true},  {683, 0, false}, {686, 1, false},
                        {716, 112, true},  {720, 3072, true}, {723, 0, false}, {730, 24, false}, {736, 4, false},
                        {740, 1, false}};
    for (const auto& c : kCases)
    {
        EXPECT_EQ(GetShaderDataPayloadSize(c.mId), c.mSize) << c.mId;
        // Ids without a callback still have an entry to read: 686 has a size but a null upload,
        // and the unused 683 has neither.
        EXPECT_EQ(GetShaderDataEntry(c.mId)->upload != nullptr, c.mUpload) << c.mId;
    }
}

TEST_F(GameShaderDataTest, AnUnsetIdUploadsItsDefaultAgainAfterBeingSetBack)
{
    Upload(677, 1);
    ExpectRegister(0, 0.25f, 0, 0.25f, 0);
    const float value[4] = {1, 2, 3, 4};
    SetShaderData(677, value);
    Upload(677, 1);
    ExpectRegister(0, 1, 2, 3, 4);
    // Null takes the value away, so the next upload must fall back to the default and not repeat
    // 1, 2, 3, 4.
    SetShaderData(677, nullptr);
    Upload(677, 1);
    ExpectRegister(0, 0.25f, 0, 0.25f, 0);
    Upload(682, 1);
    ExpectRegister(0, 1.0f / 255.0f, 0, 0.5f, 1);
}

TEST_F(GameShaderDataTest, ACountPastThePayloadGetsZerosNotWhatLiesBehindIt)
{
    const float value[4] = {1, 2, 3, 4};
    SetShaderData(677, value); // one register
    // Three registers are 12 floats but the value has 4, so a plain copy would read past the
    // array; the other 8 must come out as zeros.
    Upload(677, 3);
    ExpectRegister(0, 1, 2, 3, 4);
    ExpectRegister(1, 0, 0, 0, 0);
    ExpectRegister(2, 0, 0, 0, 0);
    // 676: a 16-byte header, then 19 floats.
    float shadow[23];
    for (int i = 0; i < 23; ++i)
        shadow[i] = float(i);
    SetShaderData(676, shadow);
    Upload(676, 6);
    // The upload skips the header's four floats, so register r starts at float 4 + 4r. Register 4
    // starts at float 20 and finds only 20, 21 and 22; its last lane is filled with zero.
    ExpectRegister(0, 4, 5, 6, 7);
    ExpectRegister(4, 20, 21, 22, 0);
    ExpectRegister(5, 0, 0, 0, 0);
    SetShaderData(676, nullptr);
    Upload(676, 5); // the default is the 19 floats after the header
    ExpectRegister(0, 0.61f, 0, -0.92f, 1);
    ExpectRegister(3, 240, 0, 0, 0);
    ExpectRegister(4, 0, 0, 0, 0);
}

// Id 685 is the shadow matrix, 16 floats transposed for upload: a lit shader that asks for its
// four registers gets the whole matrix (rows as registers), and nothing while it is unset.
TEST_F(GameShaderDataTest, TheShadowMatrixUploadsAllFourRegisters)
{
    // With no value there is no default to fall back on, so the markers must survive, unlike the
    // ids that upload a default or zeros.
    Upload(685, 4);
    for (uint32_t r = 0; r < 4; ++r)
        EXPECT_TRUE(Untouched(r)) << r;
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i + 1);
    SetShaderData(685, matrix);
    Upload(685, 4);
    ExpectRegister(0, 1, 2, 3, 4);
    ExpectRegister(1, 5, 6, 7, 8);
    ExpectRegister(2, 9, 10, 11, 12);
    ExpectRegister(3, 13, 14, 15, 16);
    Upload(685, 5); // past the matrix: zeros
    ExpectRegister(4, 0, 0, 0, 0);
    SetShaderData(685, nullptr);
}

TEST_F(GameShaderDataTest, Id687FollowsId716WhenSet)
{
    const float own[8] = {9, 9, 9, 9, 8, 8, 8, 8};
    SetShaderData(687, own);
    Upload(687, 2);
    ExpectRegister(0, 9, 9, 9, 9);
    float material[28];
    for (int i = 0; i < 28; ++i)
        material[i] = float(i);
    SetShaderData(716, material);
    // Id 716 wins although 687 still has its own value. Its 112 bytes are seven registers;
    // starting at the fifth means float 16, which leaves floats 16 to 27 for three registers and
    // zeros for the fourth.
    Upload(687, 4); // from its fifth register on: three registers, then zeros
    ExpectRegister(0, 16, 17, 18, 19);
    ExpectRegister(2, 24, 25, 26, 27);
    ExpectRegister(3, 0, 0, 0, 0);
    SetShaderData(716, nullptr);
    SetShaderData(687, nullptr);
    // With both ids unset, 687 uploads its own default.
    Upload(687, 2);
    ExpectRegister(0, 1, 1, 1, 1);
    ExpectRegister(1, 0, 0, 0, 0);
}

TEST_F(GameShaderDataTest, FixedRegisterCountsWhateverIsAsked)
{
    const float target[4] = {0, 0, 0.5f, -0.5f};
    // Id 698 is worked out from 516 and writes nothing without it, so the loop below needs this
    // value in place.
    SetShaderData(516, target);
    struct
    {
        uint32_t mId, mRegisters;
    } const kCases[] = {{682, 1}, {689, 1}, {696, 1}, {697, 1}, {698, 1}, {714, 1}, {707, 2}};
    for (const auto& c : kCases)
    {
        Upload(c.mId, 8);
        // Eight registers are asked for each time. Checking the last expected register and the one
        // after it pins the count: 707 must write register 1 and leave register 2 marked.
        EXPECT_FALSE(Untouched(c.mRegisters - 1)) << c.mId;
        EXPECT_TRUE(Untouched(c.mRegisters)) << c.mId;
    }
    Upload(698, 1);
    // The last two lanes are half of 0.5 and of -0.5, each plus a half: 0.75 and 0.25.
    ExpectRegister(0, 0.5f, -0.5f, 0.75f, 0.25f);
    Upload(707, 2);
    ExpectRegister(1, 0.7f, 3, 5, 0);
    SetShaderData(516, nullptr);
    Upload(698, 1);
    EXPECT_TRUE(Untouched(0)); // nothing while 516 is unset
}

TEST_F(GameShaderDataTest, TimingBlockStartsWithAZeroRatio)
{
    float clock[4] = {2.0f, 5.0f, 0, 0};
    SetShaderData(584, clock);
    Upload(679, 2);
    // On the first upload the previous time and the previous step are both 0, so the step is 2 and
    // the ratio is given as 0 instead of dividing by zero.
    ExpectRegister(0, 2.0f, 0.0f, 0.0f, 2.0f);
    ExpectRegister(1, 0.0f, 5.0f, std::sin(2.0f), std::cos(2.0f));
    // The clock is changed in place without another SetShaderData: the upload reads the caller's
    // array, which must therefore stay alive while it is set.
    clock[0] = 2.5f;
    Upload(679, 2);
    // (t - p, q, (t - p) / q, t), (p, second clock, sin t, cos t) with p = 2, q = 2.
    ExpectRegister(0, 0.5f, 2.0f, 0.25f, 2.5f);
    ExpectRegister(1, 2.0f, 5.0f, std::sin(2.5f), std::cos(2.5f));
}

TEST_F(GameShaderDataTest, SpotLightsGetTheirConeCosines)
{
    float light[16];
    for (int i = 0; i < 16; ++i)
        light[i] = float(i + 1);
    light[3] = 2;  // spot
    light[7] = 3;  // distance to the target
    light[11] = 4; // radius
    light[15] = 0; // inner radius
    SetShaderData(674, light);
    Upload(674, 4);
    ExpectRegister(0, 1, 2, 3, 2);
    ExpectRegister(1, 5, 6, 7, 3);
    ExpectRegister(2, 9, 10, 11, 0.6f);  // 3 / sqrt(9 + 16)
    ExpectRegister(3, 13, 14, 15, 1.0f); // 3 / sqrt(9 + 0)
    // Only the type lane changes, and the radii then come through as plain 4 and 0, so the cosines
    // above were never written back into the array.
    light[3] = 1; // point: as it is
    Upload(674, 4);
    ExpectRegister(2, 9, 10, 11, 4);
    ExpectRegister(3, 13, 14, 15, 0);
    SetShaderData(674, nullptr);
    Upload(674, 4);
    EXPECT_TRUE(Untouched(0));
}

TEST_F(GameShaderDataTest, BoneMatricesDefaultToIdentity)
{
    // 192 registers are 64 bones of three registers each; the last bone, 63, fills 189 to 191.
    Upload(720, 192);
    for (uint32_t bone : {0u, 31u, 63u})
    {
        ExpectRegister(3 * bone, 1, 0, 0, 0);
        ExpectRegister(3 * bone + 1, 0, 1, 0, 0);
        ExpectRegister(3 * bone + 2, 0, 0, 1, 0);
    }
}

TEST_F(GameShaderDataTest, FrustumCornersAndCameraRays)
{
    // Camera to clip (row vectors): x 2, y 1, near 1, far 10: z' = z f / (f - n) - n f / (f - n), w = z.
    const float f = 10, n = 1;
    // Depth check: z = 1 gives 10/9 - 10/9 = 0, and z = 10 gives (100/9 - 10/9) / 10 = 1.
    const float projection[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, f / (f - n), 1, 0, 0, -n * f / (f - n), 0};
    SetMatrix(Driver().camera.projection, projection);
    // One register is asked for, yet all four corners are written. Their order is (-x, -y), (-x,
    // +y), (+x, -y), (+x, +y).
    Upload(672, 1);
    // Near corners (x_ndc z / 2, y_ndc z, z) at z = 1, far ones at z = 10.
    ExpectRegister(0, -0.5f, -1, 1, 1, 1e-5f);
    ExpectRegister(3, 0.5f, 1, 1, 1, 1e-5f);
    EXPECT_FALSE(Untouched(3));
    Upload(673, 1);
    ExpectRegister(1, -5, 10, 10, 1, 1e-4f);
    ExpectRegister(2, 5, -10, 10, 1, 1e-4f);

    // The camera at (1, 2, 3): view = translation by -c; the rays to the far corners do not
    // depend on where it stands.
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1};
    float viewProjection[16] = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                viewProjection[r * 4 + c] += view[r * 4 + k] * projection[k * 4 + c];
    SetMatrix(Driver().camera.view, view);
    SetMatrix(Driver().camera.viewProjection, viewProjection);
    Upload(706, 1);
    // The far corner lies at (-4, -8, 13) in the world; less the camera's (1, 2, 3) that is (-5,
    // -10, 10), the same as in camera space.
    ExpectRegister(0, -5, -10, 10, 1, 1e-4f);
    ExpectRegister(3, 5, 10, 10, 1, 1e-4f);

    const float singular[16] = {};
    SetMatrix(Driver().camera.projection, singular);
    Upload(672, 1);
    // The tolerance is 0 here: the registers must be exactly zero, not merely small.
    for (uint32_t r = 0; r < 4; ++r)
        ExpectRegister(r, 0, 0, 0, 0, 0);
}

TEST_F(GameShaderDataTest, ColourTransformAndTargetSizes)
{
    const float m[16] = {1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1};
    const float v[4] = {1, 1, 1, 1};
    Upload(693, 1);
    ExpectRegister(0, 1, 1, 0, 16);
    SetShaderData(681, m);
    SetShaderData(684, v);
    Upload(693, 1);
    // Each lane is one row of m times v; with v all ones these are the row sums 10, 1, 2 and 4.
    ExpectRegister(0, 10, 1, 2, 4);

    Upload(718, 1); // the headless back buffer, 640 x 480
    ExpectRegister(0, 640, 480, 1.0f / 640, 1.0f / 480);
    Upload(735, 1);
    ExpectRegister(0, 0, 0, 0, 0);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(8, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // Id 735 takes its size from the texture on stage 13, and gave zeros above while that stage
    // was empty.
    mDevice->SetTexture(13, texture);
    Upload(735, 2);
    ExpectRegister(0, 8, 4, 0.125f, 0.25f);
    ExpectRegister(1, 0, 0, 0, 0);
    // The stage holds its own reference, so it is cleared before the test gives up the texture.
    mDevice->SetTexture(13, nullptr);
    texture->Release();
}

TEST_F(GameShaderDataTest, Id714TakesItsValueOrTheAppProperties)
{
    // This needs the buffer's starting contents, so it comes before any value or property is
    // uploaded.
    Upload(714, 1);
    ExpectRegister(0, 1, 0, 0, 0);
    ASSERT_TRUE(AppPropertyList().SetProperty(0x41E0F30Du, ZoVariant(0.5f)));
    ASSERT_TRUE(AppPropertyList().SetProperty(0x22B32684u, ZoVariant(0.25f)));
    Upload(714, 1);
    ExpectRegister(0, 0.5f, 0.25f, 0, 0);
    const float value[4] = {3, 4, 5, 6};
    SetShaderData(714, value);
    // The value wins over the two properties, which are still set at this point.
    Upload(714, 1);
    ExpectRegister(0, 3, 4, 0, 0); // only the first two floats are taken
    SetShaderData(714, nullptr);
    AppPropertyList().RemoveProperty(0x41E0F30Du);
    AppPropertyList().RemoveProperty(0x22B32684u);
    Upload(714, 1);
    ExpectRegister(0, 3, 4, 0, 0); // the buffer keeps its last contents
}
