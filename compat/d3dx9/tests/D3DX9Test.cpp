#include "compat/d3dx9/D3DX9Control.h"
#include "compat/d3dx9/d3dx9.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class D3DX9Test : public ::testing::Test
{
protected:
    void SetUp() override { compat::d3dx9::Reset(); }
    void TearDown() override { compat::d3dx9::Reset(); }
};

TEST_F(D3DX9Test, VersionCheck)
{
    EXPECT_TRUE(D3DXCheckVersion(32, 27));
    EXPECT_FALSE(D3DXCheckVersion(31, 27));
    EXPECT_FALSE(D3DXCheckVersion(32, 26));
    compat::d3dx9::SetVersionCheckFails(true);
    EXPECT_FALSE(D3DXCheckVersion(32, 27));
}

TEST_F(D3DX9Test, CompileRecordsInputAndAnswersDeterministicCode)
{
    const char text[] = "float4 main() : COLOR0 { return 1; }\nGARBAGE";
    const uint32_t length = 36; // the text before the line feed
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ASSERT_EQ(D3DXCompileShader(text, length, nullptr, nullptr, "main", "ps_2_0", D3DXSHADER_SKIPVALIDATION, &code,
                                &errors, nullptr),
              S_OK);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(errors, nullptr);
    ASSERT_EQ(code->GetBufferSize(), 12u);
    uint32_t tokens[3];
    std::memcpy(tokens, code->GetBufferPointer(), 12);
    EXPECT_EQ(tokens[0], 0xFFFF0200u);
    EXPECT_EQ(tokens[1], compat::d3dx9::TextHash(text, length));
    EXPECT_EQ(tokens[2], 0x0000FFFFu);

    const auto& record = compat::d3dx9::Compiles().back();
    EXPECT_EQ(record.source, std::string(text, length));
    EXPECT_EQ(record.profile, "ps_2_0");
    EXPECT_EQ(record.function, "main");
    EXPECT_EQ(record.flags, D3DXSHADER_SKIPVALIDATION);
    EXPECT_TRUE(record.succeeded);

    // The same text gives the same code, another text another hash.
    EXPECT_EQ(compat::d3dx9::TextHash(text, length), compat::d3dx9::TextHash(text, length));
    EXPECT_NE(compat::d3dx9::TextHash(text, length), compat::d3dx9::TextHash(text, length - 1));
    EXPECT_EQ(code->Release(), 0u);
    EXPECT_EQ(compat::d3dx9::LiveBufferCount(), 0u);
}

TEST_F(D3DX9Test, FailuresAnswerAnErrorBuffer)
{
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
    EXPECT_EQ(D3DXCompileShader("x", 1, nullptr, nullptr, "main", "vs_1_1", 0, &code, nullptr, nullptr), S_OK);
    code->Release();
    EXPECT_EQ(compat::d3dx9::LiveBufferCount(), 0u);
}

TEST_F(D3DX9Test, MatrixHelpers)
{
    D3DXMATRIX m{};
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
    EXPECT_EQ(t.m[0][3], 1.0f);
    EXPECT_EQ(t.m[2][3], 3.0f);

    const D3DXVECTOR3 v{1, 1, 1};
    D3DXVECTOR3 n;
    D3DXVec3TransformNormal(&n, &v, &m);
    EXPECT_EQ(n.x, 2.0f);
    EXPECT_EQ(n.y, 3.0f);
    EXPECT_EQ(n.z, 4.0f);
    D3DXVECTOR4 p;
    D3DXVec3Transform(&p, &v, &m);
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.z, 7.0f);
    EXPECT_EQ(p.w, 1.0f);

    D3DXMATRIX singular{};
    EXPECT_EQ(D3DXMatrixInverse(&inv, nullptr, &singular), nullptr);
}

} // namespace
