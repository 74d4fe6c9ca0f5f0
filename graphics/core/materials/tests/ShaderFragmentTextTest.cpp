// The text source of shader fragments and generated shaders: every field into its slot, and a
// clear line-numbered error, leaving the result untouched, for what does not parse.
#include "graphics/core/materials/ShaderFragmentText.h"

#include "graphics/core/materials/GeneratedShader.h"
#include "graphics/core/materials/ShaderFragments.h"

#include <gtest/gtest.h>

#include <string>

using namespace Materials;

namespace {

// One source that uses every field. Order matters: a field belongs to the latest "vertex", "pixel"
// or "shader" line, and a rule to the latest "pass" line, or to pass 0 if there was none. One line
// ends in a carriage return and line feed, so that ending must parse like a plain line feed.
constexpr const char* kText = "# comment\n"
                              "vertex 7\n"
                              "inputs 0x43\n"
                              "outputs 24\n"
                              "texcoords 2 3\n"
                              "flags 0x10\n"
                              "uniform 6 6 4 0x4001 float4x4 worldViewProjection\n"
                              "prelude\n"
                              "float4 Tint(float4 c) { return c; }\n"
                              "end\n"
                              "code\n"
                              "  Current.position = mul(Current.position, worldViewProjection);\n"
                              "\n"
                              "end\n"
                              "pixel 0\n"
                              "inputs 0x20020\r\n"
                              "states 0x2\n"
                              "samplers 2\n"
                              "texture 0x1234 0x5678\n"
                              "filters 2 2 1\n"
                              "address 3 1\n"
                              "shader 0x101\n"
                              "versions 0x0200 0x0300\n"
                              "pixel-rule 0 fragment=5\n"
                              "pass 15\n"
                              "vertex-rule 13 a=0 b=2 c=65535 fragment=1023 level=3 state=0x18 requires=1 "
                              "excludes=0x2 provides=0xFFFFFFFF\n";

// Parses kText once and looks up each value where it should land. Most numbers differ from their
// neighbours, so a value stored in the wrong field shows up.
TEST(ShaderFragmentText, EveryFieldLandsInItsSlot)
{
    cShaderFragmentSource source;
    std::string error;
    ASSERT_TRUE(ParseShaderFragmentText(kText, source, error)) << error;

    const cVertexFragment& v = source.mFragments->mVertex[7];
    EXPECT_EQ(v.mInputFlags, 0x43u);
    EXPECT_EQ(v.mOutputFlags, 24u);
    EXPECT_EQ(v.mTexCoordCount, 2u);
    EXPECT_EQ(v.mTexCoordWidth, 3u);
    EXPECT_EQ(v.mFlags, 0x10u);
    EXPECT_EQ(v.mDeclares, 1u);
    EXPECT_EQ(v.mPrelude, "float4 Tint(float4 c) { return c; }\n");
    // A block is kept word for word up to its "end" line: the indent stays, and the blank line
    // inside it gives the second line feed.
    EXPECT_EQ(v.mCode, "  Current.position = mul(Current.position, worldViewProjection);\n\n");
    ASSERT_EQ(v.mUniforms.size(), 1u);
    // Everything after the four numbers is the declaration, kept as one string with type and name
    // together.
    EXPECT_EQ(v.mUniforms[0].mName, "float4x4 worldViewProjection");
    EXPECT_EQ(v.mUniforms[0].mBinding.mShaderDataId, 6u);
    EXPECT_EQ(v.mUniforms[0].mBinding.mChangeBit, 6u);
    EXPECT_EQ(v.mUniforms[0].mBinding.mRegisterCount, 4u);
    EXPECT_EQ(v.mUniforms[0].mBinding.mChangeMask, 0x4001u);

    const cPixelFragment& p = source.mFragments->mPixel[0];
    EXPECT_EQ(p.mInputFlags, 0x20020u);
    EXPECT_EQ(p.mStateFlags, 2u);
    EXPECT_EQ(p.mSamplerCount, 2u);
    EXPECT_EQ(p.mDeclares, 0u); // samplers alone do not make a declaring fragment
    EXPECT_EQ(p.mTextureInstance, 0x1234u);
    EXPECT_EQ(p.mTextureGroup, 0x5678u);
    EXPECT_EQ(p.mFilters[0], 2u);
    EXPECT_EQ(p.mFilters[2], 1u);
    // The count follows from how many address states the line gives, here two of at most three.
    EXPECT_EQ(p.mAddressCount, 2);
    EXPECT_EQ(p.mAddress[0], 3u);
    EXPECT_EQ(p.mAddress[1], 1u);
    // A slot the text never mentions keeps its default, which says that there is no texture.
    EXPECT_EQ(source.mFragments->mPixel[1].mTextureInstance, kNoTexture);

    ASSERT_EQ(source.mShaders.size(), 1u);
    const cGeneratedShader& shader = *source.mShaders[0];
    EXPECT_EQ(shader.id, 0x101u);
    // The vertex version comes first on the "versions" line, the pixel version second.
    EXPECT_EQ(shader.vertexProfile, 0x0200u);
    EXPECT_EQ(shader.pixelProfile, 0x0300u);
    // This rule stands before any "pass" line and so goes to pass 0; the vertex rule after "pass
    // 15" goes to the last pass.
    ASSERT_EQ(shader.mPasses[0].mPixelRules.size(), 1u);
    EXPECT_EQ(shader.mPasses[0].mPixelRules[0].mFragmentId, 5u);
    EXPECT_EQ(shader.mPasses[0].mPixelRules[0].mMinimumLevel, 255u); // no limit unless given
    ASSERT_EQ(shader.mPasses[15].mVertexRules.size(), 1u);
    // Several values sit at the top of their range: kind 13, argument 65535, fragment 1023 and all
    // 32 provided bits. Each must be stored without being cut short.
    const cShaderRule& rule = shader.mPasses[15].mVertexRules[0];
    EXPECT_EQ(rule.mKind, 13u);
    EXPECT_EQ(rule.mArguments[0], 0u);
    EXPECT_EQ(rule.mArguments[1], 2u);
    EXPECT_EQ(rule.mArguments[2], 65535u);
    EXPECT_EQ(rule.mFragmentId, 1023u);
    EXPECT_EQ(rule.mMinimumLevel, 3u);
    EXPECT_EQ(rule.mRequiredStateMask, 0x18u);
    EXPECT_EQ(rule.mRequiredBits, 1u);
    EXPECT_EQ(rule.mExcludedBits, 2u);
    EXPECT_EQ(rule.mProvidedBits, 0xFFFFFFFFu);
}

// Each text breaks one rule, and the message must match exactly, with lines counted from 1. Limits
// are tested just past their edge: slot 1024, pass 16, kind 14, 256 samplers, and 0x100000000,
// which needs 33 bits. Slot 0 is refused for a vertex fragment, though kText uses it for a pixel
// fragment. A block without its "end" is reported at the line that opened it, not where the text
// runs out.
TEST(ShaderFragmentText, BadTextFailsWithItsLineAndChangesNothing)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"inputs 3\n", "line 1: 'inputs' before any fragment or shader"},
        {"vertex 0\n", "line 1: vertex slot 0 is out of range"},
        {"pixel 1024\n", "line 1: pixel slot 1024 is out of range"},
        {"pixel 2\npixel 2\n", "line 2: pixel slot 2 is given twice"},
        {"vertex\n", "line 1: a fragment needs its slot"},
        {"vertex -1\n", "line 1: a fragment needs its slot"},
        {"vertex 1\nstates 2\n", "line 2: unknown fragment field 'states'"},
        {"pixel 1\noutputs 2\n", "line 2: unknown fragment field 'outputs'"},
        {"pixel 1\ninputs 0x100000000\n", "line 2: bad value of inputs"},
        {"pixel 1\nsamplers 256\n", "line 2: bad value of samplers"},
        {"pixel 1\ninputs 3 4\n", "line 2: bad value of inputs"},
        {"pixel 1\ninputs 3x\n", "line 2: bad value of inputs"},
        {"vertex 1\ntexcoords 1 5\n", "line 2: texcoords needs a count and a width from 1 to 4"},
        {"pixel 1\naddress 1 2 3 4\n", "line 2: address needs one to three address states"},
        {"pixel 1\naddress\n", "line 2: address needs one to three address states"},
        {"pixel 1\nuniform 6 6 4 0x1\n",
         "line 2: uniform needs a data id, change bit, register count, change mask and declaration"},
        {"pixel 1\nuniform 6 6 0 0x1 float4 c\n", "line 2: a uniform takes at least one register"},
        {"pixel 1\ncode\nx\n", "line 2: the block has no \"end\""},
        {"pixel 1\ncode now\n", "line 2: code takes its lines up to a line \"end\""},
        {"shader 0\n", "line 1: a generated shader needs a non-zero id"},
        {"shader 5\nshader 5\n", "line 2: shader 5 is given twice"},
        {"shader 5\npass 16\n", "line 2: pass needs a number from 0 to 15"},
        {"shader 5\nversions 0x200\n", "line 2: versions needs the vertex and pixel shader versions"},
        {"shader 5\npixel-rule 14 fragment=1\n", "line 2: a rule needs a condition kind from 0 to 13"},
        {"shader 5\npixel-rule 0 fragment=1024\n", "line 2: bad rule field 'fragment=1024'"},
        {"shader 5\npixel-rule 0 fragment=1 d=3\n", "line 2: bad rule field 'd=3'"},
        {"shader 5\npixel-rule 0 fragment\n", "line 2: bad rule field 'fragment'"},
        {"shader 5\nvertex-rule 0\n", "line 2: a rule needs a fragment or provided bits"},
        {"shader 5\ninputs 3\n", "line 2: unknown shader field 'inputs'"},
    };
    for (const auto& c : cases)
    {
        cShaderFragmentSource source;
        // A marker in a slot that none of the texts touch. A parser that replaced or cleared the
        // fragment set before failing would lose it.
        source.mFragments->mPixel[9].mCode = "kept";
        std::string error;
        EXPECT_FALSE(ParseShaderFragmentText(c.text, source, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(source.mFragments->mPixel[9].mCode, "kept") << c.text;
        // Several cases fail after a valid "shader 5" line, so this shows that a half-read shader
        // is not left in the result.
        EXPECT_TRUE(source.mShaders.empty()) << c.text;
    }
}

} // namespace
