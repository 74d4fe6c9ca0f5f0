#include "GraphicsDeviceFixture.h"

#include "platform/src/graphics/core/device/target/dx9/BuiltinShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/InvertTransformMatrix.h"
#include "platform/src/graphics/core/device/target/dx9/Light.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <cmath>
#include <vector>

using namespace tz::graphics;

namespace {

D3DMATRIX Matrix(std::initializer_list<float> v)
{
    D3DMATRIX m{};
    std::copy(v.begin(), v.end(), &m.m[0][0]);
    return m;
}

const D3DMATRIX kIdentity = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

class ShaderDataTableTest : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        InitPipelineRegistry();
        InitShaderData();
        SetWorld(kIdentity, 4);
    }

    void SetWorld(const D3DMATRIX& m, uint32_t kind)
    {
        mWorld = m;
        Driver().shadow.ff.world = &mWorld;
        Driver().shadow.ff.matrixKind = kind;
    }

    void Upload(uint32_t id, uint32_t first, uint32_t count, uint32_t vertex = 1)
    {
        GetShaderDataEntry(id)->upload(first, count, vertex);
    }

    const float* VC(uint32_t r) const { return Mirror().vertexConstants[r]; }
    const float* PC(uint32_t r) const { return Mirror().pixelConstants[r]; }

    D3DMATRIX mWorld{};
};

void ExpectVec(const float* got, std::initializer_list<float> want, float tolerance = 1e-5f)
{
    int i = 0;
    for (float w : want)
    {
        EXPECT_NEAR(got[i], w, tolerance) << "component " << i;
        ++i;
    }
}

TEST_F(ShaderDataTableTest, InvertTransformMatrixByKind)
{
    const D3DMATRIX rigid = Matrix({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});
    const D3DMATRIX scaled = Matrix({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 2, 4, 8, 1});
    float out[16];
    InvertTransformMatrix(out, &scaled.m[0][0], 4); // identity kind: copied
    EXPECT_EQ(std::memcmp(out, &scaled, 64), 0);
    InvertTransformMatrix(out, &rigid.m[0][0], 3);
    // Transposed rotation and -(t.r0, t.r1, t.r2) = -(6, -5, 7).
    ExpectVec(out, {0, -1, 0, 0});
    ExpectVec(out + 12, {-6, 5, -7, 1});
    InvertTransformMatrix(out, &scaled.m[0][0], 0);
    ExpectVec(out, {0.5f, 0, 0, 0});
    ExpectVec(out + 8, {0, 0, 0.125f, 0});
    ExpectVec(out + 12, {-1, -1, -1, 1});
    // A determinant of magnitude 1e-8 is not divided by.
    const D3DMATRIX tiny = Matrix({1e-3f, 0, 0, 0, 0, 1e-3f, 0, 0, 0, 0, 1e-2f, 0, 0, 0, 0, 1});
    InvertTransformMatrix(out, &tiny.m[0][0], 0);
    EXPECT_NEAR(out[0], 1e-5f, 1e-9f); // the adjugate entry itself
}

TEST_F(ShaderDataTableTest, InitRegistersBuiltInItemsAndReturnsTheDefaultPipeline)
{
    Pipeline* p = InitShaderData();
    EXPECT_EQ(p, FindPipeline(kDefaultPipelineId));
    EXPECT_EQ(GetShaderDataEntry(3)->id, 3);
    EXPECT_EQ(GetShaderDataEntry(3)->upload, nullptr);
    EXPECT_NE(GetShaderDataEntry(3)->fixup, nullptr);
    EXPECT_EQ(GetShaderDataEntry(45)->id, 0);

    // Each matrix and vector item reads its own source: distinct matrices for the view
    // (1..16), the projection (101..116), the view-projection (301..316, and its
    // transpose), the camera frame (201..216) and a world that doubles the first three
    // rows; the first register of each upload shows which source and which form it sent.
    auto counting = [](float from) {
        D3DMATRIX m{};
        for (int i = 0; i < 16; ++i)
            (&m.m[0][0])[i] = from + float(i);
        return m;
    };
    Driver().camera.view = counting(1);
    Driver().camera.projection = counting(101);
    Driver().camera.viewProjection = counting(301);
    Driver().camera.viewProjectionTransposed = Matrix({301, 305, 309, 313, 302, 306, 310, 314, 303, 307, 311, 315,
                                                       304, 308, 312, 316});
    Camera camera{};
    camera.frame = counting(201);
    Driver().camera.current = &camera;
    SetWorld(Matrix({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}), 0);
    const float colour[4] = {0.5f, 0.25f, 0.125f, 1};
    std::copy(colour, colour + 4, Driver().shadow.ff.colour);
    const float vector[3] = {7, 8, 9};
    std::copy(vector, vector + 3, Driver().shadow.ff.vector);
    Driver().camera.viewport.Height = 100;
    struct Case
    {
        uint32_t id;
        std::initializer_list<float> first; // the first register uploaded
    };
    const Case cases[] = {
        {7, {2, 10, 18, 13}},        // (world x view) transposed: its first column
        {8, {2, 0, 0, 0}},           // world transposed
        {10, {2, 4, 6, 8}},          // world x view
        {11, {2, 0, 0, 0}},          // world
        {12, {301, 305, 309, 313}},  // view-projection transposed
        {13, {201, 205, 209, 213}},  // camera frame transposed
        {14, {1, 5, 9, 13}},         // view transposed
        {15, {301, 302, 303, 304}},  // view-projection
        {16, {201, 202, 203, 204}},  // camera frame
        {17, {1, 2, 3, 4}},          // view
        {18, {101, 105, 109, 113}},  // projection transposed
        {19, {101, 102, 103, 104}},  // projection
        {31, {213, 214, 215, 216}},  // camera position: the frame's fourth row
        {33, {209, 210, 211, 212}},  // camera axis: the frame's third row
        {34, {0.5f, 0.25f, 0.125f, 1}},
        {35, {7, 8, 9, 1}},
        {38, {141.42135f, 0, 0, 1}}, // viewport height x sqrt 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(GetShaderDataEntry(c.id)->upload, nullptr);
        Upload(c.id, 100, 4);
        ExpectVec(VC(100), c.first, 1e-3f);
    }
    // The transposed view and frame end in (0, 0, 0, 1).
    Upload(13, 100, 4);
    ExpectVec(VC(103), {0, 0, 0, 1});
    Upload(14, 100, 4);
    ExpectVec(VC(103), {0, 0, 0, 1});
    Driver().camera.current = nullptr;
    EXPECT_EQ(MapShaderDataId(44, nullptr), 44u);
    EXPECT_EQ(MapShaderDataId(2048, nullptr), 2048u);
}

TEST_F(ShaderDataTableTest, LightItemsReadTheFirstSetSlot)
{
    Light a{}, b{};
    InitLight(&a, 1);
    a.range = 10.0f;
    const float pos[4] = {1, 2, 3, 1}, dir[4] = {0, 0, 1, 0}, colour[4] = {0.5f, 0.25f, 1, 0};
    std::memcpy(a.position, pos, 16);
    std::memcpy(a.direction, dir, 16);
    std::memcpy(a.colour, colour, 16);
    InitLight(&b, 0);
    Driver().shadow.ff.lights[2] = &a;
    Driver().shadow.ff.lights[6] = &b;
    Upload(21, 10, 1);
    Upload(24, 11, 1);
    Upload(27, 12, 1);
    Upload(29, 13, 1, 0);
    Upload(20, 14, 1); // identity world: untransformed
    ExpectVec(VC(10), {1, 2, 3, 1});
    ExpectVec(VC(11), {0, 0, 0, 0}); // a point light has no direction
    ExpectVec(VC(12), {10, 0, 0, 1});
    ExpectVec(PC(13), {0.5f, 0.25f, 1, 0});
    ExpectVec(VC(14), {1, 2, 3, 1});

    // A uniformly scaled world of scale 2 doubles the object-space range and halves the position.
    SetWorld(Matrix({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}), 0);
    Upload(26, 15, 1);
    Upload(20, 16, 1);
    ExpectVec(VC(15), {20, 0, 0, 1});
    ExpectVec(VC(16), {0.5f, 1, 1.5f});

    // No light: the largest float as range.
    std::memset(Driver().shadow.ff.lights, 0, sizeof Driver().shadow.ff.lights);
    Upload(26, 17, 1);
    Upload(28, 18, 1);
    ExpectVec(VC(17), {3.4028235e38f, 0, 0, 1}, 1e30f);
    ExpectVec(VC(18), {3.4028235e38f, 0, 0, 1}, 1e30f);
}

TEST_F(ShaderDataTableTest, ObjectSpaceCameraAndInverseWorld)
{
    Camera camera{};
    camera.frame = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1});
    Driver().camera.current = &camera;
    SetWorld(Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}), 3);
    Upload(30, 20, 1);
    ExpectVec(VC(20), {9, 18, 27, 1});
    Upload(32, 21, 1);
    ExpectVec(VC(21), {0, 0, 1, 1});
    Upload(41, 22, 4);
    ExpectVec(VC(25), {-1, -2, -3, 1});
    Upload(42, 26, 4);
    ExpectVec(VC(26), {1, 0, 0, -1});
    ExpectVec(VC(29), {0, 0, 0, 1});
    Driver().camera.current = nullptr;
}

TEST_F(ShaderDataTableTest, FogAndLightFlags)
{
    struct Case
    {
        uint32_t w;
        float y, z;
        std::initializer_list<float> expected;
    };
    const Case cases[] = {{3, 10, 30, {-0.05f, 1.5f, 0, 1}}, {1, 2, 0, {2.8853900f, 0, 0, 1}},
                          {2, 0.5f, 0, {0.7213475f, 0, 0, 1}}};
    for (const Case& c : cases)
    {
        Driver().shadow.ff.valueW = c.w;
        Driver().shadow.ff.valueY = c.y;
        Driver().shadow.ff.valueZ = c.z;
        Upload(37, 30, 1);
        ExpectVec(VC(30), c.expected);
    }
    // Item 43: item 3's count 3 with 2 registers gives two registers of (1, 0, 0, 0).
    const uint32_t count = 3;
    Driver().shaderData[3] = &count;
    Upload(43, 40, 2, 0);
    ExpectVec(VC(40), {1, 0, 0, 0});
    ExpectVec(VC(41), {1, 0, 0, 0});
    ExpectVec(VC(42), {0, 0, 0, 0});
    const uint32_t one = 1;
    Driver().shaderData[3] = &one;
    Upload(43, 40, 3);
    ExpectVec(VC(41), {0, 0, 0, 0});
}

TEST_F(ShaderDataTableTest, BuiltInMatrixItemsLandInTheirRegisters)
{
    Driver().camera.viewProjection = Matrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    Driver().camera.viewProjectionTransposed = Matrix({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16});
    Upload(9, 50, 4); // identity world: VP unchanged
    ExpectVec(VC(50), {1, 2, 3, 4});
    ExpectVec(VC(53), {13, 14, 15, 16});
    Upload(12, 60, 4);
    ExpectVec(VC(60), {1, 5, 9, 13});
    SetWorld(Matrix({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}), 0);
    Upload(6, 70, 4); // (W x VP) transposed
    ExpectVec(VC(70), {2, 10, 18, 13});
    ExpectVec(VC(73), {8, 16, 24, 16});
}

TEST_F(ShaderDataTableTest, BonePaletteRunsAndFade)
{
    std::vector<float> bones(4 * 12);
    for (size_t i = 0; i < bones.size(); ++i)
        bones[i] = float(i);
    const uint8_t runs[6] = {1, 2, 3, /* */ 2, 5, 0};
    BonePalette palette{0, 4, 6, AcquireSlot(runs), AcquireSlot(bones.data())};
    Driver().shaderData[4] = &palette;
    compat::d3d9::ClearCallLog();
    Upload(4, 100, 0, 0);
    EXPECT_EQ(compat::d3d9::CountCalls("SetVertexShaderConstantF"), 2u);
    ExpectVec(VC(106), {36, 37, 38, 39}); // bone 3 to destination 2
    ExpectVec(VC(115), {0, 1, 2, 3});     // bone 0 to destination 5
    ExpectVec(VC(118), {12, 13, 14, 15}); // bone 1 to destination 6
    // Without a run list: the bones from the first.
    palette.firstBone = 1;
    palette.boneCount = 2;
    ReleaseSlot(palette.runList);
    palette.runList = 0;
    Upload(4, 150, 0);
    ExpectVec(VC(153), {12, 13, 14, 15});
    ReleaseSlot(palette.matrices);

    const float fade = 0.25f;
    Driver().shaderData[5] = &fade;
    Upload(5, 200, 1, 0); // always vertex constants
    ExpectVec(VC(200), {0.25f, 0.75f, 0, 1});
}

TEST_F(ShaderDataTableTest, BooleanCountAndTime)
{
    // The first `count` of the vertex booleans are set, the rest of the range cleared (the
    // registers start set so that the clearing shows); always the vertex stage.
    const BOOL ones[5] = {1, 1, 1, 1, 1};
    ASSERT_EQ(mDevice->SetVertexShaderConstantB(0, ones, 5), D3D_OK);
    const uint32_t two = 2;
    Driver().shaderData[3] = &two;
    Upload(44, 0, 4, 0);
    const BOOL* vb = Mirror().vertexBooleans;
    EXPECT_EQ(std::vector<BOOL>(vb, vb + 5), (std::vector<BOOL>{1, 1, 0, 0, 1}));
    for (BOOL p : Mirror().pixelBooleans)
        EXPECT_EQ(p, 0);

    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scoped(clock);
    SetShaderTimeOrigin(Zo::Time::GetPerformanceCounter());
    clock.AdvanceMilliseconds(2500);
    Upload(39, 210, 1);
    Upload(40, 211, 1);
    ExpectVec(VC(210), {2.5f, 0, 0, 1});
    ExpectVec(VC(211), {0.5f, 0, 0, 1});
}

} // namespace
