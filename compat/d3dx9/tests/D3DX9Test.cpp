/*
 * Exercises the D3DX9 layer through its public calls: the version check, shader compiles with
 * their error buffers and constant tables, and the matrix helpers. The shader tests compile small
 * HLSL texts, read the answered buffer back as a ShaderRecord and, where code is produced for
 * inspection, hand its SPIR-V to an external validator. The layer keeps state between calls, such
 * as the list of compiles, the scripted failures and the count of live buffers, so the fixture
 * resets it around each test. Several tests end by expecting a live buffer count of zero, which
 * makes a forgotten Release fail them.
 */
#include "compat/d3d9/ShaderRecord.h"
#include "compat/d3dx9/D3DX9Control.h"
#include "compat/d3dx9/d3dx9.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Resets on both sides of a test, because some leave the layer altered: VersionCheck ends with the
// forced version failure still switched on.
class D3DX9Test : public ::testing::Test
{
protected:
    void SetUp() override { compat::d3dx9::Reset(); }
    void TearDown() override { compat::d3dx9::Reset(); }
};

TEST_F(D3DX9Test, VersionCheck)
{
    // The expected answer is true just for the pair 32 and 27; each of the next two lines changes
    // one number, so both arguments are shown to count.
    EXPECT_TRUE(D3DXCheckVersion(32, 27));
    EXPECT_FALSE(D3DXCheckVersion(31, 27));
    EXPECT_FALSE(D3DXCheckVersion(32, 26));
    compat::d3dx9::SetVersionCheckFails(true);
    EXPECT_FALSE(D3DXCheckVersion(32, 27));
}

// The SPIR-V words of a compiled record, checked by the SPIR-V tools' validator.
bool ValidSpirv(const compat::d3d9::ShaderRecord& record)
{
    // The file lies in this process's scratch directory under a fixed name, so calls within one
    // process must follow each other, not overlap.
    const std::string path = Zo::Test::ProcessScratchDirectory() / "d3dx9.spv";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // The element size is 4 because SPIR-V is a stream of 32-bit words; the count is in words, not
    // bytes.
    std::fwrite(record.spirv.data(), 4, record.spirv.size(), f);
    std::fclose(f);
    // Must come after fclose, which flushes the buffered words for the tool to read. A machine
    // without spirv-val gives a nonzero status too, so the tests that call this need the tool on
    // the path.
    const int status = std::system(("spirv-val --target-env vulkan1.1 " + path).c_str());
    std::remove(path.c_str());
    return status == 0;
}

// Turns the buffer's byte size into the word count the reader wants. It uses EXPECT because the
// ASSERT macros cannot be used in a function that returns a value; after a failed read the caller
// goes on with whatever the record holds.
compat::d3d9::ShaderRecord RecordOf(ID3DXBuffer* code)
{
    compat::d3d9::ShaderRecord record;
    EXPECT_TRUE(compat::d3d9::ReadShaderRecord(static_cast<const uint32_t*>(code->GetBufferPointer()),
                                               code->GetBufferSize() / 4, record));
    return record;
}

TEST_F(D3DX9Test, CompileRecordsInputAndAnswersAShaderRecord)
{
    const char text[] = "float4 main() : COLOR0 { return 1; }\nGARBAGE";
    // Ends right after the closing brace. The word behind the line feed would not compile, so S_OK
    // shows that the length is obeyed and the terminator is not searched for.
    const uint32_t length = 36; // the text before the line feed
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ASSERT_EQ(D3DXCompileShader(text, length, nullptr, nullptr, "main", "ps_2_0", D3DXSHADER_SKIPVALIDATION, &code,
                                &errors, nullptr),
              S_OK);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(errors, nullptr);
    // Shaped as Direct3D code: the version token, a comment block holding the record (magic
    // "QMSR", version 1, the profile, its length), the end token.
    const auto* words = static_cast<const uint32_t*>(code->GetBufferPointer());
    const uint32_t size = code->GetBufferSize() / 4;
    EXPECT_EQ(words[0], 0xFFFF0200u);
    // The comment token has 0xFFFE in its low half and the count of words that follow in its high
    // half. The 3 words left out are the version, this token and the end token: with a size of 100
    // words the count is 97 and the token 0x0061FFFE.
    EXPECT_EQ(words[1], 0xFFFEu | (size - 3) << 16);
    // The four letters in memory order, read as one little-endian word: 'Q' is the lowest byte,
    // 0x51.
    EXPECT_EQ(words[2], 0x52534D51u);
    EXPECT_EQ(words[3], 1u);
    EXPECT_EQ(words[4], 0xFFFF0200u);
    // The record's own length starts at the magic word, so it equals the comment's count.
    EXPECT_EQ(words[5], size - 3);
    EXPECT_EQ(words[size - 1], 0x0000FFFFu);
    const compat::d3d9::ShaderRecord record = RecordOf(code);
    EXPECT_FALSE(record.IsVertex());
    EXPECT_TRUE(ValidSpirv(record));

    const auto& compile = compat::d3dx9::Compiles().back();
    EXPECT_EQ(compile.source, std::string(text, length));
    EXPECT_EQ(compile.profile, "ps_2_0");
    EXPECT_EQ(compile.function, "main");
    EXPECT_EQ(compile.flags, D3DXSHADER_SKIPVALIDATION);
    EXPECT_TRUE(compile.succeeded);
    // A count of 0 shows that the caller held the sole reference, so the record kept in Compiles()
    // does not hold the buffer.
    EXPECT_EQ(code->Release(), 0u);
    EXPECT_EQ(compat::d3dx9::LiveBufferCount(), 0u);
}

TEST_F(D3DX9Test, TheConstantTableSaysWhereEachConstantLives)
{
    // Registers as HLSL's default packing gives them: a float4x4 or float3x4 takes one register
    // a column (4), a float4x3 three, a row_major float4x3 four (one a row); arrays a register
    // an element.
    const char text[] = R"(
float4x4 World : register(c4);
float4x3 Bones : register(c8);
row_major float4x3 Rows : register(c12);
float4 Tint : register(c20);
float4 Lights[3] : register(c30);
int4 Loops : register(i2);
bool Fast : register(b3);
float4 main(float4 p : POSITION, float3 n : NORMAL) : POSITION
{
    float4 r = mul(p, World) + float4(mul(p, Bones), 0) + float4(mul(p, Rows), 0) + Tint + Lights[2] * n.x;
    if (Fast)
        r.x += Loops.x;
    return r;
}
)";
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ID3DXConstantTable* table = nullptr;
    // The length leaves out the array's terminating zero.
    const HRESULT hr = D3DXCompileShader(text, uint32_t(sizeof text - 1), nullptr, nullptr, "main", "vs_3_0", 0,
                                         &code, &errors, &table);
    ASSERT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    ASSERT_NE(table, nullptr);
    struct Expected
    {
        const char* name;
        D3DXREGISTER_SET set;
        uint32_t index, count;
        D3DXPARAMETER_CLASS kind;
    };
    // The registers are spaced so that no two ranges overlap: World takes c4 to c7, Bones c8 to
    // c10, Rows c12 to c15. main reads all seven constants, but just element 2 of Lights, and the
    // table must still report the full 3 registers of that array.
    const Expected expected[] = {
        {"World", D3DXRS_FLOAT4, 4, 4, D3DXPC_MATRIX_COLUMNS}, {"Bones", D3DXRS_FLOAT4, 8, 3, D3DXPC_MATRIX_COLUMNS},
        {"Rows", D3DXRS_FLOAT4, 12, 4, D3DXPC_MATRIX_ROWS},    {"Tint", D3DXRS_FLOAT4, 20, 1, D3DXPC_VECTOR},
        {"Lights", D3DXRS_FLOAT4, 30, 3, D3DXPC_VECTOR},       {"Loops", D3DXRS_INT4, 2, 1, D3DXPC_VECTOR},
        {"Fast", D3DXRS_BOOL, 3, 1, D3DXPC_SCALAR},
    };
    for (const Expected& e : expected) {
        D3DXHANDLE h = table->GetConstantByName(nullptr, e.name);
        ASSERT_NE(h, nullptr) << e.name;
        D3DXCONSTANT_DESC desc{};
        // On input this is the number of descriptions there is room for, so it is set to 1 before
        // each call.
        uint32_t count = 1;
        ASSERT_EQ(table->GetConstantDesc(h, &desc, &count), D3D_OK);
        EXPECT_STREQ(desc.Name, e.name);
        EXPECT_EQ(desc.RegisterSet, e.set) << e.name;
        EXPECT_EQ(desc.RegisterIndex, e.index) << e.name;
        EXPECT_EQ(desc.RegisterCount, e.count) << e.name;
        EXPECT_EQ(desc.Class, e.kind) << e.name;
    }
    EXPECT_EQ(table->GetConstantByName(nullptr, "Missing"), nullptr);
    D3DXCONSTANTTABLE_DESC desc{};
    ASSERT_EQ(table->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Constants, 7u);
    // The high half 0xFFFE marks a vertex shader, the low half is version 3.0.
    EXPECT_EQ(desc.Version, 0xFFFE0300u);
    // The table read back from the code answers the same.
    ID3DXConstantTable* again = nullptr;
    // The call gets a pointer and no length, so the table has to be found from the tokens in the
    // code itself.
    ASSERT_EQ(D3DXGetShaderConstantTable(static_cast<const uint32_t*>(code->GetBufferPointer()), &again), D3D_OK);
    D3DXCONSTANT_DESC bones{};
    uint32_t count = 1;
    ASSERT_EQ(again->GetConstantDesc(again->GetConstantByName(nullptr, "Bones"), &bones, &count), D3D_OK);
    EXPECT_EQ(bones.RegisterIndex, 8u);
    EXPECT_TRUE(ValidSpirv(RecordOf(code)));
    again->Release();
    table->Release();
    code->Release();
    // A successful compile may still answer an error buffer, for warnings, and then it is owned
    // here.
    if (errors)
        errors->Release();

    // Samplers of a pixel shader by their register.
    const char pixel[] = R"(
sampler2D Diffuse : register(s3);
samplerCUBE Sky : register(s5);
float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(Diffuse, uv) + texCUBE(Sky, float3(uv, 1)); }
)";
    ASSERT_EQ(D3DXCompileShader(pixel, uint32_t(sizeof pixel - 1), nullptr, nullptr, "main", "ps_3_0", 0, &code,
                                nullptr, &table),
              S_OK);
    // The index is the s register alone, 3 for s3, without regard to the order of declaration.
    EXPECT_EQ(table->GetSamplerIndex(table->GetConstantByName(nullptr, "Diffuse")), 3u);
    EXPECT_EQ(table->GetSamplerIndex(table->GetConstantByName(nullptr, "Sky")), 5u);
    // A null handle gives all bits set, which cannot be taken for sampler 0.
    EXPECT_EQ(table->GetSamplerIndex(nullptr), ~0u);
    EXPECT_TRUE(ValidSpirv(RecordOf(code)));
    table->Release();
    code->Release();
}

TEST_F(D3DX9Test, CompileErrorsNameTheirSourceLine)
{
    const char text[] = "float4 main() : COLOR0\n{\n    return missing;\n}\n";
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXCompileShader(text, uint32_t(sizeof text - 1), nullptr, nullptr, "main", "ps_3_0", 0, &code,
                                &errors, nullptr),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    const std::string message = static_cast<const char*>(errors->GetBufferPointer());
    // rfind with position 0 can match at the start alone, so this tests for a prefix.
    EXPECT_EQ(message.rfind("memory(3): error X", 0), 0u) << message;
    EXPECT_NE(message.find("missing"), std::string::npos) << message;
    errors->Release();
    // Macros reach the text.
    const char macro[] = "float4 main() : COLOR0 { return VALUE; }";
    // The pair of null pointers ends the list. Without the definition VALUE would be an unknown
    // name and the compile would fail.
    const D3DXMACRO defines[] = {{"VALUE", "float4(1, 0, 0, 1)"}, {nullptr, nullptr}};
    ASSERT_EQ(D3DXCompileShader(macro, uint32_t(sizeof macro - 1), defines, nullptr, "main", "ps_3_0", 0, &code,
                                nullptr, nullptr),
              S_OK);
    code->Release();
    EXPECT_EQ(compat::d3dx9::LiveBufferCount(), 0u);
}

TEST_F(D3DX9Test, FailuresAnswerAnErrorBuffer)
{
    // The scripted flag asks for a forced failure before the compile; the other cases must fail
    // through their profile.
    struct Case
    {
        const char* profile;
        bool scripted;
        const char* expected;
    };
    const Case cases[] = {
        {"vs_3_0", true, "error X1234: scripted"},
        {"xx_9_9", false, "error X3501: invalid profile 'xx_9_9'"},
        {nullptr, false, "error X3501: invalid profile ''"},
    };
    for (const Case& c : cases)
    {
        if (c.scripted)
            compat::d3dx9::FailNextCompiles(1, "error X1234: scripted");
        // A pointer that is neither null nor usable, so the later check for null proves that a
        // failing compile writes to the output.
        ID3DXBuffer* code = reinterpret_cast<ID3DXBuffer*>(1);
        ID3DXBuffer* errors = nullptr;
        EXPECT_EQ(D3DXCompileShader("x", 1, nullptr, nullptr, "main", c.profile, 0, &code, &errors, nullptr),
                  D3DXERR_INVALIDDATA);
        EXPECT_EQ(code, nullptr);
        ASSERT_NE(errors, nullptr);
        EXPECT_STREQ(static_cast<const char*>(errors->GetBufferPointer()), c.expected);
        errors->Release();
        EXPECT_FALSE(compat::d3dx9::Compiles().back().succeeded);
    }
    // A scripted failure is used up.
    ID3DXBuffer* code = nullptr;
    // This text is valid for its profile, so it can fail here just through a script that is still
    // waiting.
    const char text[] = "float4 main() : POSITION { return 0; }";
    EXPECT_EQ(D3DXCompileShader(text, sizeof text - 1, nullptr, nullptr, "main", "vs_1_1", 0, &code, nullptr, nullptr),
              S_OK);
    code->Release();
    EXPECT_EQ(compat::d3dx9::LiveBufferCount(), 0u);
}

TEST_F(D3DX9Test, MatrixHelpers)
{
    D3DXMATRIX m{};
    // Scales by 2, 3 and 4 with the translation 1, 2, 3 in the last row, as fits row vectors. The
    // determinant is 2 * 3 * 4 = 24.
    const float values[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    std::memcpy(&m, values, sizeof values);
    D3DXMATRIX inv;
    float det = 0;
    ASSERT_NE(D3DXMatrixInverse(&inv, &det, &m), nullptr);
    EXPECT_FLOAT_EQ(det, 24.0f);
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, &m, &inv);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-6f);

    D3DXMATRIX t;
    D3DXMatrixTranspose(&t, &m);
    // The translation moves from the last row to the last column: element [3][0], which is 1,
    // arrives at [0][3].
    EXPECT_EQ(t.m[0][3], 1.0f);
    EXPECT_EQ(t.m[2][3], 3.0f);

    const D3DXVECTOR3 v{1, 1, 1};
    D3DXVECTOR3 n;
    // A normal is a direction, so the translation row is left out and only the scales 2, 3 and 4
    // show.
    D3DXVec3TransformNormal(&n, &v, &m);
    EXPECT_EQ(n.x, 2.0f);
    EXPECT_EQ(n.y, 3.0f);
    EXPECT_EQ(n.z, 4.0f);
    D3DXVECTOR4 p;
    // A point takes w as 1, so the translation is added: x is 1 * 2 + 1 = 3 and z is 1 * 4 + 3 =
    // 7.
    D3DXVec3Transform(&p, &v, &m);
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.z, 7.0f);
    EXPECT_EQ(p.w, 1.0f);

    D3DXMATRIX singular{};
    // A matrix of zeros has no inverse, which the null return tells. The determinant output is
    // optional.
    EXPECT_EQ(D3DXMatrixInverse(&inv, nullptr, &singular), nullptr);
}

} // namespace
