/*
 * Builds shader records in memory, reads them into compiled shaders and checks what preparing a
 * draw binds and uploads. Apply publishes the pass number and the current pipeline through the
 * driver link's globals, then calls prepare. The results are read from the device mirror, the call
 * log and gUploads, which the registered upload callbacks fill. These globals outlive a single
 * test, so SetUp and TearDown reset them.
 */
#include "graphics/core/materials/CompiledShader.h"

#include "graphics/core/textures/MITextureSet.h"
#include "graphics/core/materials/ShaderLibrary.h"
#include "graphics/core/materials/tests/MaterialRecordBytes.h"
#include "platform/tests/ShaderCode.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/tests/GraphicsDeviceFixture.h"

#include <vector>

using namespace Materials;
using MaterialTest::cByteStream;
using MaterialTest::cBytes;

namespace {

// A body with the given passes; each pass has both shaders, one vertex binding of id 700
// (c<pass>, one register) and one pixel binding of id 701.
cBytes Body(std::initializer_list<uint8_t> passes)
{
    cBytes b;
    // The header comes once, before the passes; its fourth and fifth words are Direct3D's version
    // tokens for vertex and pixel shader 3.0.
    b.U32(0).U32(0).U32(0).U32(0xFFFE0300).U32(0xFFFF0300).U32(0);
    // The pass number also serves as the binding's first register, so an upload shows which pass
    // was chosen: pass 1 uploads to register 1.
    for (uint8_t p : passes)
        b.U8(p)
            .Text(TestShaders::ShaderCode(true))
            .Text(TestShaders::ShaderCode(false))
            .U32(1).U16(700).U16(0).U16(1).U16(p).U32(0)
            .U32(1).U16(701).U16(0).U16(1).U16(p).U32(0);
    // 255 in place of a pass number ends the list, so Body({}) is a valid shader without passes.
    return b.U8(255);
}

struct Upload
{
    // vertex is 1 for an upload to the vertex shader and 0 for the pixel shader.
    uint32_t id, first, count, vertex;
    bool operator==(const Upload&) const = default;
};
std::vector<Upload> gUploads;

// The upload callback is not told which id it serves, so each id is registered with its own
// instantiation.
template <uint32_t Id>
void Record(uint32_t first, uint32_t count, uint32_t vertex)
{
    gUploads.push_back({Id, first, count, vertex});
}

class CompiledShaderApply : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        tz::graphics::InitPipelineRegistry();
        tz::graphics::InitShaderData();
        tz::graphics::RegisterShaderData(700, nullptr, nullptr, nullptr, &Record<700>);
        tz::graphics::RegisterShaderData(701, nullptr, nullptr, nullptr, &Record<701>);
        tz::graphics::RegisterShaderData(kShaderDataFallbackVertex, nullptr, nullptr, nullptr,
                                         &Record<kShaderDataFallbackVertex>);
        tz::graphics::RegisterShaderData(kShaderDataFallbackPixel, nullptr, nullptr, nullptr,
                                         &Record<kShaderDataFallbackPixel>);
        // The log is a global, so entries of an earlier test would otherwise break the exact
        // comparisons.
        gUploads.clear();
    }

    void TearDown() override
    {
        // The test's local shaders are gone by now; the global fallbacks and current pipeline must
        // not keep pointing at them.
        cCompiledShader::SetFallbackShaders(nullptr, nullptr);
        tz::graphics::link::SetCurrentPipeline(nullptr);
        tz::graphics::link::ShaderDataPointers()[kShaderDataPass] = nullptr;
        GraphicsDeviceFixture::TearDown();
    }

    static void Read(cCompiledShader& shader, const cBytes& body, uint32_t id)
    {
        cByteStream in(body.mBytes);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(shader.Read(in.Get(), id));
    }

    static int Apply(cCompiledShader& shader, uint32_t pass)
    {
        // Static because the pointer table still holds its address after Apply returns.
        static uint32_t record[2];
        record[0] = pass;
        tz::graphics::link::ShaderDataPointers()[kShaderDataPass] = record;
        tz::graphics::link::SetCurrentPipeline(&shader);
        // Gives 1 when shaders were bound, and 0 when the shader has none and no fallbacks are
        // set.
        return shader.prepare(nullptr);
    }
};

} // namespace

TEST_F(CompiledShaderApply, APassTheShaderLacksUsesPassZero)
{
    cCompiledShader shader;
    Read(shader, Body({0, 1}), 0x300);
    EXPECT_EQ(tz::graphics::FindPipeline(0x300), &shader);
    ASSERT_NE(shader.mPasses[1].mVertexShader, nullptr);

    // Only passes 0 and 1 were read, so pass 3 takes pass 0's shaders and its bindings too, hence
    // the uploads to register 0.
    EXPECT_EQ(Apply(shader, 3), 1);
    EXPECT_EQ(Mirror().vertexShader, shader.mPasses[0].mVertexShader);
    EXPECT_EQ(Mirror().pixelShader, shader.mPasses[0].mPixelShader);
    EXPECT_EQ(gUploads, (std::vector<Upload>{{700, 0, 1, 1}, {701, 0, 1, 0}}));

    gUploads.clear();
    EXPECT_EQ(Apply(shader, 1), 1);
    EXPECT_EQ(Mirror().vertexShader, shader.mPasses[1].mVertexShader);
    EXPECT_EQ(gUploads, (std::vector<Upload>{{700, 1, 1, 1}, {701, 1, 1, 0}}));
}

TEST_F(CompiledShaderApply, NoShadersBindTheFallbacks)
{
    cCompiledShader fallbacks, empty;
    Read(fallbacks, Body({0}), 256);
    Read(empty, Body({}), 0x301);
    cCompiledShader::SetFallbackShaders(fallbacks.mPasses[0].mVertexShader, fallbacks.mPasses[0].mPixelShader);
    // Leaves a change pending, to check that prepare clears it on the fallback path as well.
    tz::graphics::link::ShaderDataPending()[3] = 0x10;

    EXPECT_EQ(Apply(empty, 0), 1);
    EXPECT_EQ(Mirror().vertexShader, fallbacks.mPasses[0].mVertexShader);
    EXPECT_EQ(Mirror().pixelShader, fallbacks.mPasses[0].mPixelShader);
    // The fallbacks upload their own data, four vertex registers and one pixel register from
    // register 0, not the bindings 700 and 701 read with their shader.
    EXPECT_EQ(gUploads, (std::vector<Upload>{{6, 0, 4, 1}, {40, 0, 1, 0}}));
    EXPECT_EQ(tz::graphics::link::ShaderDataPending()[3], 0u);

    cCompiledShader::SetFallbackShaders(nullptr, nullptr);
    EXPECT_EQ(Apply(empty, 0), 0);
}

TEST_F(CompiledShaderApply, TheSameShadersAreSetOnce)
{
    cCompiledShader shader;
    Read(shader, Body({0}), 0x302);
    // Cleared after Read, so that only the calls made by the two Apply calls are counted.
    compat::d3d9::ClearCallLog();
    Apply(shader, 0);
    Apply(shader, 0);
    EXPECT_EQ(compat::d3d9::CountCalls("SetVertexShader"), 1u);
    EXPECT_EQ(compat::d3d9::CountCalls("SetPixelShader"), 1u);
}

TEST_F(CompiledShaderApply, ReadingUnderATakenIdReplacesTheRegisteredObject)
{
    cCompiledShader first, second;
    Read(first, Body({0}), 0x303);
    // Taken before the second Read, because the check is on the change that read makes: the
    // replaced object's count goes up by one.
    const uint32_t firstCount = first.references;
    Read(second, Body({0}), 0x303);
    EXPECT_EQ(tz::graphics::FindPipeline(0x303), &second);
    EXPECT_EQ(first.references, firstCount + 1);
    EXPECT_EQ(second.references, 2u);
}

TEST_F(CompiledShaderApply, TextureSetOptionsChooseTheSamplerStates)
{
    cCompiledShader shader;
    Read(shader, Body({0}), 0x304);
    // A copy of the state before the draw, to compare the untouched stages with afterwards.
    const auto before = Mirror();

    // Direct3D's values: address clamp 3 and mirror 2, filters point 1 and linear 2.
    constexpr uint8_t kClamp = 3, kMirror = 2, kPoint = 1, kLinear = 2;
    cMITextureSet set;
    set.mCount = 2;
    // No option flags, so stage 2 must ignore the clamp and point values given here.
    set.mSlots[0] = {2, nullptr, 0, kClamp, kPoint, kPoint, 0};
    set.mSlots[1] = {1, nullptr, cMITextureSet::kSetAddress | cMITextureSet::kSetFilter | cMITextureSet::kSetMipFilter,
                     kClamp, kLinear, kPoint, 0};
    set.mSlots[2] = {3, nullptr, cMITextureSet::kSetAddress, kMirror, 0, 0, 0}; // past the count
    tz::graphics::link::ShaderDataPointers()[kShaderDataTextureSet] = &set;
    Apply(shader, 0);
    // The set is a local, so its address must not stay in the global table.
    tz::graphics::link::ShaderDataPointers()[kShaderDataTextureSet] = nullptr;

    // Runs over Direct3D's sampler state types 1 to 13, for stage 2 (no flags) and stage 3 (slot
    // past the count).
    for (uint32_t type = 1; type < 14; ++type)
    {
        EXPECT_EQ(Mirror().samplerStates[2][type], before.samplerStates[2][type]) << type;
        EXPECT_EQ(Mirror().samplerStates[3][type], before.samplerStates[3][type]) << type;
    }
    // One address value in the slot sets all three axes; likewise one filter value sets both
    // minification and magnification, while the mip filter has its own.
    for (uint32_t type : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW})
        EXPECT_EQ(Mirror().samplerStates[1][type], uint32_t(kClamp));
    EXPECT_EQ(Mirror().samplerStates[1][D3DSAMP_MINFILTER], uint32_t(kLinear));
    EXPECT_EQ(Mirror().samplerStates[1][D3DSAMP_MAGFILTER], uint32_t(kLinear));
    EXPECT_EQ(Mirror().samplerStates[1][D3DSAMP_MIPFILTER], uint32_t(kPoint));
    // The state cache asks for the same values, so the next flush keeps them.
    EXPECT_EQ(tz::graphics::Driver().requested.samplerStates[1][D3DSAMP_MINFILTER], uint32_t(kLinear));
}

TEST_F(CompiledShaderApply, DeviceLossKeepsTheByteCode)
{
    cCompiledShader shader;
    Read(shader, Body({0}), 0x305);
    Apply(shader, 0);
    shader.ReleaseDeviceShaders();
    EXPECT_EQ(shader.mPasses[0].mVertexShader, nullptr);
    EXPECT_EQ(Mirror().vertexShader, nullptr); // not left bound
    // The record is not read again: the device shaders are made anew from the byte code the object
    // kept.
    shader.RestoreDeviceShaders();
    ASSERT_NE(shader.mPasses[0].mPixelShader, nullptr);
    EXPECT_EQ(Apply(shader, 0), 1);
    EXPECT_EQ(Mirror().pixelShader, shader.mPasses[0].mPixelShader);
}

TEST_F(CompiledShaderApply, TheLibraryTakesItsFallbacksFromShader256)
{
    cBytes record;
    // Each id precedes its body: 256 has pass 0, while 0x306 has no pass and so can draw only with
    // the fallbacks.
    record.U32(7).U32(2).U32(256).Append(Body({0})).U32(0x306).Append(Body({})).U32(0);
    record.U32(0).U32(0).U32(0).U32(0).U32(0);
    cByteStream in(record.mBytes);
    cShaderLibrary library;
    ASSERT_TRUE(library.Read(in.Get()));
    library.TakeFallbackShaders();
    cCompiledShader* empty = library.FindCompiled(0x306);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(Apply(*empty, 0), 1);
    EXPECT_EQ(Mirror().vertexShader, library.FindCompiled(256)->mPasses[0].mVertexShader);

    // Across a device loss the fallbacks are the remade shaders.
    library.ReleaseDeviceShaders();
    // Between release and restore there is no fallback to bind, so prepare gives 0.
    EXPECT_EQ(Apply(*empty, 0), 0);
    // Restoring is enough to set the remade fallbacks; TakeFallbackShaders is not called a second
    // time.
    library.RestoreDeviceShaders();
    EXPECT_EQ(Apply(*empty, 0), 1);
    EXPECT_EQ(Mirror().pixelShader, library.FindCompiled(256)->mPasses[0].mPixelShader);
}
