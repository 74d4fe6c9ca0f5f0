/*
 * Runs a one-line shader and a few constant uploads through the shader helpers, and checks what
 * reached the other side. Compiles are judged by the records in compat::d3dx9::Compiles(), which
 * hold the profile, entry point, flags and macros. Constants are judged by the fixture's Mirror()
 * of the device registers. The profile names need no device, so that test stands outside the
 * fixture.
 */
#include "graphics/core/system/ShaderHelpers.h"

#include "platform/tests/GraphicsDeviceFixture.h"

#include <utility>
#include <vector>

using namespace GraphicsCore;

namespace {

class ShaderHelpers : public GraphicsDeviceFixture
{
};

const char kSource[] = "float4 main() : POSITION { return 0; }";

} // namespace

// The high byte of the version is the major number and the low byte the minor. 0x0201 gives 2 and
// 1, while 0x61 is the character code of 'a', so 0x0261 ends in "2_a".
TEST(ShaderProfile, NamesTheTargetFromTheVersion)
{
    const struct
    {
        const char* prefix;
        uint16_t version;
        const char* profile;
    } cases[] = {
        {"vs", 0x0300, "vs_3_0"},
        {"ps", 0x0201, "ps_2_1"},
        {"vs", 0x0261, "vs_2_a"}, // a minor of 10 or more is written as its own value
        {"ps", 0x0104, "ps_1_4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShaderProfile(c.prefix, c.version), c.profile) << c.profile;
}

TEST_F(ShaderHelpers, VertexCompilesGiveTheMacrosAndFlags)
{
    ID3DXBuffer* code = nullptr;
    IDirect3DVertexShader9* shader = nullptr;
    // The length leaves out the array's closing zero, so only the source text is passed.
    ASSERT_TRUE(CompileVertexShader(kSource, sizeof kSource - 1, 0x0300, 0, &code, &shader));
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(code, nullptr);
    ASSERT_EQ(compat::d3dx9::Compiles().size(), 1u);
    const compat::d3dx9::CompileRecord& record = compat::d3dx9::Compiles()[0];
    EXPECT_EQ(record.profile, "vs_3_0");
    EXPECT_EQ(record.function, "main");
    EXPECT_EQ(record.flags, 0x12u);
    EXPECT_EQ(record.defines, (std::vector<std::pair<std::string, std::string>>{{"WINDOWS", "1"}, {"D3D9", "1"}}));

    // The byte code read back from the device shader is the compiled code.
    const uint32_t size = GetShaderFunctionSize(shader);
    ASSERT_EQ(size, code->GetBufferSize());
    std::vector<uint8_t> back(size);
    // A buffer four bytes too small has to be refused before the full-sized read is tried.
    EXPECT_FALSE(GetShaderFunction(shader, back.data(), size - 4));
    ASSERT_TRUE(GetShaderFunction(shader, back.data(), size));
    EXPECT_EQ(std::memcmp(back.data(), code->GetBufferPointer(), size), 0);
    code->Release();
    shader->Release();

    // The byte code pointer may be null when the caller wants only the shader. Against the first
    // compile's 0x12, partial precision adds 0x20, which gives 0x32.
    ASSERT_TRUE(CompileVertexShader(kSource, sizeof kSource - 1, 0x0200, kShaderOptionPartialPrecision, nullptr,
                                    &shader));
    EXPECT_EQ(compat::d3dx9::Compiles()[1].flags, 0x32u);
    shader->Release();
}

TEST_F(ShaderHelpers, PixelCompilesHaveNoMacros)
{
    IDirect3DPixelShader9* shader = nullptr;
    ASSERT_TRUE(CompilePixelShader(kSource, sizeof kSource - 1, 0x0200, kShaderOptionPartialPrecision, &shader));
    const compat::d3dx9::CompileRecord& record = compat::d3dx9::Compiles()[0];
    EXPECT_EQ(record.profile, "ps_2_0");
    EXPECT_EQ(record.flags, 0x30u);
    EXPECT_FALSE(record.hadDefines);
    shader->Release();
    // No buffer is handed to the caller here, so a count above zero would mean the helper kept the
    // byte code alive.
    EXPECT_EQ(compat::d3dx9::LiveBufferCount(), 0u);
}

TEST_F(ShaderHelpers, AFailedCompileLeavesTheShaderUnset)
{
    // One failure is armed for each of the two compiles below.
    compat::d3dx9::FailNextCompiles(2);
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    ID3DXBuffer* code = nullptr;
    EXPECT_FALSE(CompileVertexShader(kSource, sizeof kSource - 1, 0x0300, 0, &code, &vertex));
    EXPECT_FALSE(CompilePixelShader(kSource, sizeof kSource - 1, 0x0300, 0, &pixel));
    EXPECT_EQ(vertex, nullptr);
    EXPECT_EQ(pixel, nullptr);
    EXPECT_EQ(code, nullptr);
    EXPECT_EQ(compat::d3dx9::LiveBufferCount(), 0u);
}

TEST_F(ShaderHelpers, NullConstantsAreZeros)
{
    std::vector<float> ones(4 * 10, 1.0f);
    // The last argument picks the register set: 1 writes vertex constants, 0 pixel constants. Ten
    // registers become ones and the null upload then clears registers 0 to 7, so register 8 must
    // still hold 1.
    SetShaderConstants(ones.data(), 0, 10, 1);
    SetShaderConstants(nullptr, 0, 8, 1);
    for (uint32_t r = 0; r < 8; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Mirror().vertexConstants[r][c], 0.0f) << r;
    EXPECT_EQ(Mirror().vertexConstants[8][0], 1.0f);

    SetShaderConstants(ones.data(), 3, 1, 0);
    EXPECT_EQ(Mirror().pixelConstants[3][2], 1.0f);
    // Vertex register 3 keeps the zero of the null upload, which shows that the pixel upload went
    // to its own set.
    EXPECT_EQ(Mirror().vertexConstants[3][2], 0.0f);
}
