// Shader records handed to the device: well-formed ones are taken on both back ends, anything
// malformed is refused with D3DERR_INVALIDCALL; bare Direct3D tokens only record.
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/ShaderRecord.h"
#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using compat::d3d9::eRenderer;

std::vector<uint32_t> CompileCode(const char* text, const char* profile)
{
    ID3DXBuffer* code = nullptr;
    EXPECT_EQ(D3DXCompileShader(text, uint32_t(std::strlen(text)), nullptr, nullptr, "main", profile, 0, &code,
                                nullptr, nullptr),
              S_OK);
    std::vector<uint32_t> words;
    if (code) {
        words.resize(code->GetBufferSize() / 4);
        std::memcpy(words.data(), code->GetBufferPointer(), words.size() * 4);
        code->Release();
    }
    return words;
}

class ShaderRecordTest : public ::testing::TestWithParam<eRenderer>
{
protected:
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        compat::d3d9::GetConfig().renderer = GetParam();
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = pp.BackBufferHeight = 4;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.Windowed = 1;
        ASSERT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &mDevice), D3D_OK);
    }
    void TearDown() override
    {
        if (mDevice)
            mDevice->Release();
        if (mD3D)
            mD3D->Release();
        compat::d3d9::ResetConfig();
    }
    HRESULT MakeVertex(const std::vector<uint32_t>& code)
    {
        IDirect3DVertexShader9* vs = nullptr;
        const HRESULT hr = mDevice->CreateVertexShader(code.data(), &vs);
        if (vs)
            vs->Release();
        return hr;
    }

    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
};

TEST_P(ShaderRecordTest, WellFormedRecordsAreTakenAndMalformedOnesRefused)
{
    const std::vector<uint32_t> good = CompileCode(
        "float4x4 M : register(c2);\nfloat4 main(float4 p : POSITION) : POSITION { return mul(p, M); }", "vs_3_0");
    ASSERT_GT(good.size(), 20u);
    IDirect3DVertexShader9* vs = nullptr;
    ASSERT_EQ(mDevice->CreateVertexShader(good.data(), &vs), D3D_OK);
    uint32_t size = 0;
    ASSERT_EQ(vs->GetFunction(nullptr, &size), D3D_OK);
    EXPECT_EQ(size, good.size() * 4);
    vs->Release();

    // The words of the record: the version token, the comment token, then the record itself
    // (magic at 2, version 3, profile 4, record words 5, SPIR-V words 6, entries 7, SPIR-V at 8).
    const uint32_t spirvWords = good[6];
    const size_t firstEntry = 8 + spirvWords;
    struct Corruption
    {
        const char* what;
        std::function<void(std::vector<uint32_t>&)> apply;
    };
    const Corruption corruptions[] = {
        {"magic", [](auto& w) { w[2] ^= 1; }},
        {"version", [](auto& w) { w[3] = 2; }},
        {"profile of another stage", [](auto& w) { w[4] = 0xFFFF0300u; }},
        {"record longer than its block", [](auto& w) { w[5] += 1; }},
        {"SPIR-V past the record", [](auto& w) { w[6] = w[5]; }},
        {"too many entries", [](auto& w) { w[7] = 0x10000; }},
        {"SPIR-V magic", [](auto& w) { w[8] = 0; }},
        {"register past the file", [=](auto& w) { w[firstEntry + 1] = 254; }},
        {"unknown register set", [=](auto& w) { w[firstEntry] |= 0x0900; }},
        {"name past the record", [=](auto& w) { w[firstEntry + 3] = 200; }},
        {"no end token", [](auto& w) { w.back() = 0; }},
        {"comment block past the end", [](auto& w) { w[1] += 0x10000; }},
        {"pixel code for the vertex stage", [](auto& w) { w[0] = 0xFFFF0300u; }},
    };
    for (const Corruption& c : corruptions) {
        std::vector<uint32_t> bad = good;
        c.apply(bad);
        bad.insert(bad.end(), 64, 0); // readable words after the code, as a caller's buffer might hold
        EXPECT_EQ(MakeVertex(bad), D3DERR_INVALIDCALL) << c.what;
    }
    // Bare tokens: kept by the recording back end, refused by one that must run them.
    const std::vector<uint32_t> tokens = {0xFFFE0300u, 0x12345678u, 0x0000FFFFu};
    EXPECT_EQ(MakeVertex(tokens), GetParam() == eRenderer::kRecord ? D3D_OK : D3DERR_INVALIDCALL);
}

// Vertex inputs the shader reads as integers (int4 blend indices) are marked so in the record's
// register map, and the mark survives the record's round trip; float inputs stay vectors.
TEST(ShaderRecordInputs, IntegerInputsAreMarkedInTheRegisterMap)
{
    const char* text = "float4 rows[6] : register(c0);\n"
                       "float4 main(float4 p : POSITION0, int4 i : BLENDINDICES0, float4 w : BLENDWEIGHT0) : POSITION\n"
                       "{\n"
                       "    return p + rows[i.x] * w.x;\n"
                       "}\n";
    const std::vector<uint32_t> code = CompileCode(text, "vs_2_0");
    ASSERT_FALSE(code.empty());
    compat::d3d9::ShaderRecord record;
    ASSERT_TRUE(compat::d3d9::ReadShaderRecord(code.data(), code.size(), record));
    int seen = 0;
    for (const compat::d3d9::ShaderRegister& r : record.registers) {
        if (r.set != compat::d3d9::eRegisterSet::kInput)
            continue;
        ++seen;
        const bool indices = r.name == "BLENDINDICES0";
        EXPECT_EQ(r.kind, indices ? compat::d3d9::eRegisterKind::kIntegerInput : compat::d3d9::eRegisterKind::kVector)
            << r.name;
    }
    EXPECT_EQ(seen, 3);
}

TEST(ShaderRecordWriting, ARegisterWithoutANameIsWrittenAndReadBack)
{
    // A vs_3_0 record of five SPIR-V words (the magic number first) and one float register
    // c2 of no name: its entry is four words and no name words.
    compat::d3d9::ShaderRecord record;
    record.profile = 0xFFFE0300u;
    record.spirv = {0x07230203u, 0, 0, 0, 0};
    compat::d3d9::ShaderRegister r;
    r.index = 2;
    record.registers.push_back(r);
    const std::vector<uint32_t> code = compat::d3d9::WriteShaderRecord(record);
    // The version token, a comment token, six header words, five SPIR-V words, four of the
    // entry and the end token.
    ASSERT_EQ(code.size(), 1u + 1u + 6u + 5u + 4u + 1u);
    compat::d3d9::ShaderRecord back;
    ASSERT_TRUE(compat::d3d9::ReadShaderRecord(code.data(), code.size(), back));
    ASSERT_EQ(back.registers.size(), 1u);
    EXPECT_EQ(back.registers[0].index, 2u);
    EXPECT_EQ(back.registers[0].name, "");
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, ShaderRecordTest, ::testing::Values(eRenderer::kRecord, eRenderer::kVulkan),
                         [](const auto& info) { return info.param == eRenderer::kRecord ? "Record" : "Vulkan"; });

} // namespace
