/*
 * Drives the shader generator from hand-made fragments to finished text, compiled shaders, cache
 * entries and device state. The fixture fills a fragment table, a scripted selector returns the id
 * list a test sets, and the tests enter at different depths: the text writers, the cache lookup by
 * key, or a pipeline's prepare, which runs the whole path. Constant uploads arrive through plain
 * callbacks and are recorded in one global list. Much of the state is process-wide, so SetUp and
 * TearDown have to reset it around the tests.
 */
#include "graphics/core/materials/ShaderGenerator.h"

#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/GeneratedShader.h"
#include "graphics/core/materials/IFragmentSelector.h"
#include "graphics/core/textures/MITextureSet.h"
#include "graphics/core/materials/ShaderFragments.h"
#include "graphics/core/textures/Texture.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderText.h"
#include "graphics/core/materials/tests/GlslangCheck.h"
#include "platform/tests/ShaderCode.h"
#include "platform/tests/GraphicsDeviceFixture.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

using namespace Materials;

namespace {

// Hands out the fragment list it was given, whatever the rules.
class cScriptedSelector : public IFragmentSelector
{
public:
    std::vector<uint16_t> mIds;
    uint32_t mCalls = 0;
    // Writes just the listed ids and returns their number, leaving the rest of the caller's array
    // as it was. No array length is passed in, so a test's list must fit the key by itself.
    uint32_t SelectFragments(uint32_t, const cShaderRule*, uint16_t* ids) override
    {
        ++mCalls;
        std::copy(mIds.begin(), mIds.end(), ids);
        return uint32_t(mIds.size());
    }
};

// Gives a fragment something to bind without loading an image: the raster made by the test is put
// straight into the base class's mRaster.
class cTestTexture : public cTexture
{
public:
    explicit cTestTexture(tz::graphics::Raster* raster) { mRaster = raster; }
    ~cTestTexture() = default;
};

// The name holds the HLSL type as well, because the text writer puts it unchanged between "extern
// uniform" and the register: "float4 gTint" becomes "extern uniform float4 gTint : register(c0);".
cFragmentUniform Uniform(const char* name, uint16_t id, uint16_t count, uint32_t mask)
{
    cFragmentUniform u;
    u.mName = name;
    u.mBinding.mShaderDataId = id;
    // Using the id as the change bit lets a test mark a constant as changed from its id alone.
    u.mBinding.mChangeBit = id;
    u.mBinding.mRegisterCount = count;
    u.mBinding.mChangeMask = mask;
    return u;
}

// Pixel fragments: 1 and 2 share the uniform gTint, keep a current colour and ask for 5 + 5
// texture coordinates (the second gets 3); 3 writes colour without reading it.
void PixelFixture(cShaderFragments& f)
{
    cPixelFragment& a = f.mPixel[1];
    // The upper half is the number of texture coordinates asked for, 5 here.
    a.mInputFlags = 0x00050020;
    a.mStateFlags = 0x2;
    a.mSamplerCount = 1;
    a.mDeclares = 1;
    a.mUniforms = {Uniform("float4 gTint", 700, 1, 0x8)};
    a.mCode = "Current.color *= tex2D(Sampler<s0>, In.texcoord<t0>.xy) * gTint;\n";

    cPixelFragment& b = f.mPixel[2];
    b.mInputFlags = 0x00050000;
    b.mStateFlags = 0x2; // it reads and writes the current colour

    b.mSamplerCount = 2;
    b.mDeclares = 1;
    // gTint has id 701 here and 700 in fragment 1. Where both are selected the first declaration
    // wins, so the constant is uploaded through 700, and gMatrix follows at c1, covering c1 to c4.
    b.mUniforms = {Uniform("float4 gTint", 701, 1, 0x8), Uniform("float4x4 gMatrix", 702, 4, 0x1)};
    // The helper function goes here because the prelude is written before the structures and main,
    // while mCode lands inside main.
    b.mPrelude = "float4 Lift(float4 c) { return c + 0.1; }";
    // After fragment 1 the sampler base is 1 and the coordinate base 5, so s1 becomes Sampler2 and
    // t2 becomes texcoord7, the last of the eight.
    b.mCode = "Current.color = Lift(Current.color) + tex2D(Sampler<s1>, In.texcoord<t2>.xy);\n";

    cPixelFragment& c = f.mPixel[3];
    // With no input flags, samplers or coordinates, selecting this fragment alone gives a main
    // without parameters.
    c.mStateFlags = 0x2;
    c.mCode = "Current.color = float4(1, 0, 0, 1);\n";
}

// Vertex fragments: 1 transforms and colours (one 4-wide texture coordinate), 2 adds eight
// 3-wide ones (seven fit) and a prelude, 3 one more (none fit; its base is still 9).
void VertexFixture(cShaderFragments& f)
{
    cVertexFragment& a = f.mVertex[1];
    a.mInputFlags = 0x5F;
    a.mOutputFlags = 0x1C;
    a.mTexCoordCount = 1;
    a.mTexCoordWidth = 4;
    a.mDeclares = 1;
    a.mUniforms = {Uniform("float4x4 gWorldViewProj", 710, 4, 0x1)};
    a.mCode = "Current.position = mul(Current.position, gWorldViewProj);\nCurrent.color = Current.color * <u2>;\n";

    cVertexFragment& b = f.mVertex[2];
    b.mInputFlags = 0x80000;
    b.mOutputFlags = 0x80000;
    // One coordinate is already taken by fragment 1, so eight more would make nine; texcoord1 to
    // texcoord7 are declared and the ninth is dropped.
    b.mTexCoordCount = 8;
    b.mTexCoordWidth = 3;
    b.mPrelude = "float3 Bend(float3 v) { return v * 0.5; }";
    // The base is 1 after fragment 1, so t0 becomes texcoord1.
    b.mCode = "Current.texcoord<t0> = Bend(Current.tangent.xyz);\n";

    cVertexFragment& c = f.mVertex[3];
    c.mTexCoordCount = 1;
    c.mTexCoordWidth = 2;
    // The t base has moved on by the full counts, 1 + 8, so t0 becomes 9 although no such
    // coordinate is declared. The letter x has no base, so x1 stays 1 and the line reads "9 + 1".
    c.mCode = "Current.position.w = <t0> + <x1>;\n";
}

// The exact text for fragments 1 and 2. A fragment's samplers come before its uniforms, which is
// why gTint stands between Sampler0 and Sampler1, and a uniform already declared is left out. The
// coordinates end at texcoord7 because 5 + 5 is cut to 8.
const char kPixelGolden[] =
    "extern uniform sampler Sampler0 : register(s0);\n"
    "extern uniform float4 gTint : register(c0);\n"
    "extern uniform sampler Sampler1 : register(s1);\n"
    "extern uniform sampler Sampler2 : register(s2);\n"
    "extern uniform float4x4 gMatrix : register(c1);\n"
    "\nfloat4 Lift(float4 c) { return c + 0.1; }\n\n"
    "\nstruct cFragIn\n{\n"
    "float4 color : COLOR0;\n"
    "float4 texcoord0 : TEXCOORD0;\n"
    "float4 texcoord1 : TEXCOORD1;\n"
    "float4 texcoord2 : TEXCOORD2;\n"
    "float4 texcoord3 : TEXCOORD3;\n"
    "float4 texcoord4 : TEXCOORD4;\n"
    "float4 texcoord5 : TEXCOORD5;\n"
    "float4 texcoord6 : TEXCOORD6;\n"
    "float4 texcoord7 : TEXCOORD7;\n"
    "};\n\n"
    "struct cFragCurrent\n{\nfloat4 color;\n};\n\n"
    "struct cFragOut\n{\nfloat4 color :COLOR0;\n};\n\n"
    "cFragOut main( cFragIn In )\n{\ncFragCurrent Current;\ncFragOut Out;\n\n"
    "Current.color = In.color;\n"
    "Current.color *= tex2D(Sampler0, In.texcoord0.xy) * gTint;\n"
    "Current.color = Lift(Current.color) + tex2D(Sampler2, In.texcoord7.xy);\n"
    "\nOut.color = Current.color;\n"
    "\nreturn Out;\n}\n";

// A pixel stage that reads nothing has no input structure (an empty one is an input the
// device's pipelines refuse).
const char kPixelNoColourGolden[] =
    "\nstruct cFragCurrent\n{\nfloat4 color;\n};\n\n"
    "struct cFragOut\n{\nfloat4 color :COLOR0;\n};\n\n"
    "cFragOut main()\n{\ncFragCurrent Current;\ncFragOut Out;\n\n"
    "Current.color = float4(1, 0, 0, 1);\n"
    "\nOut.color = Current.color;\n"
    "\nreturn Out;\n}\n";

// The exact text for vertex fragments 1, 2 and 3. The setting affects the output structure and the
// final copies alone: normal and tangent are read and kept in Current either way, since a fragment
// may use them, as fragment 2 does with the tangent.
std::string VertexGolden(bool normals)
{
    std::string t =
        "extern uniform float4x4 gWorldViewProj : register(c0);\n"
        "\nfloat3 Bend(float3 v) { return v * 0.5; }\n\n"
        "\nstruct cVertIn\n{\n"
        "float4 position : POSITION0;\n"
        "float4 normal : NORMAL0;\n"
        "float4 color : COLOR0;\n"
        "float4 texcoord0 : TEXCOORD0;\n"
        "float4 tangent : TANGENT0;\n"
        "};\n\n"
        "struct cVertCurrent\n{\n"
        "float4 position;\n"
        "float4 normal;\n"
        "float4 color;\n"
        "float4 texcoord0;\n"
        "float3 texcoord1;\n"
        "float3 texcoord2;\n"
        "float3 texcoord3;\n"
        "float3 texcoord4;\n"
        "float3 texcoord5;\n"
        "float3 texcoord6;\n"
        "float3 texcoord7;\n"
        "float4 tangent;\n"
        "};\n\n"
        "struct cVertOut\n{\n"
        "float4 position : POSITION;\n"
        "float4 diffuse : COLOR0;\n";
    if (normals)
        t += "float4 normal : NORMAL;\n"
             "float4 tangent : TANGENT;\n";
    t += "float4 texcoord0 : TEXCOORD0;\n"
         "float3 texcoord1 : TEXCOORD1;\n"
         "float3 texcoord2 : TEXCOORD2;\n"
         "float3 texcoord3 : TEXCOORD3;\n"
         "float3 texcoord4 : TEXCOORD4;\n"
         "float3 texcoord5 : TEXCOORD5;\n"
         "float3 texcoord6 : TEXCOORD6;\n"
         "float3 texcoord7 : TEXCOORD7;\n"
         "};\n\n"
         "cVertOut main( cVertIn In )\n{\ncVertCurrent Current;\ncVertOut Out;\n\n"
         "Current.position = In.position;\n"
         "Current.normal = In.normal;\n"
         "Current.color = In.color;\n"
         "Current.texcoord0 = In.texcoord0;\n"
         "Current.tangent = In.tangent;\n"
         "Current.position = mul(Current.position, gWorldViewProj);\n"
         "Current.color = Current.color * 2;\n"
         "Current.texcoord1 = Bend(Current.tangent.xyz);\n"
         "Current.position.w = 9 + 1;\n"
         "\nOut.position = Current.position;\n"
         "Out.diffuse = Current.color;\n";
    // Has to match the members added to cVertOut above; a copy to an undeclared member would not
    // compile.
    if (normals)
        t += "Out.normal = Current.normal;\n"
             "Out.tangent = Current.tangent;\n";
    t += "Out.texcoord0 = Current.texcoord0;\n"
         "Out.texcoord1 = Current.texcoord1;\n"
         "Out.texcoord2 = Current.texcoord2;\n"
         "Out.texcoord3 = Current.texcoord3;\n"
         "Out.texcoord4 = Current.texcoord4;\n"
         "Out.texcoord5 = Current.texcoord5;\n"
         "Out.texcoord6 = Current.texcoord6;\n"
         "Out.texcoord7 = Current.texcoord7;\n"
         "\nreturn Out;\n}\n";
    return t;
}

// One constant upload: shader data id, first register, register count, and 1 for the vertex stage
// or 0 for the pixel stage. The expected lists initialise it by position, so the member order
// matters.
struct Upload
{
    uint32_t id, first, count, vertex;
    bool operator==(const Upload&) const = default;
};
// Global because the upload callbacks are plain functions with no room for a test object. Entries
// stay in call order, so comparing the list checks the order of uploads too.
std::vector<Upload> gUploads;

// The callback is not told which constant it serves, so the id is built into the function as a
// template argument.
template <uint32_t Id>
void Record(uint32_t first, uint32_t count, uint32_t vertex)
{
    gUploads.push_back({Id, first, count, vertex});
}

// Holds one generator with its fragments, selector and pipeline object for a test. The generator
// keeps raw pointers to the fragments and the selector; the members here own them, so they have to
// outlive it.
class ShaderGenerator : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        tz::graphics::InitPipelineRegistry();
        tz::graphics::InitShaderData();
        // A template argument must be a compile-time constant, so the callback for a run-time id
        // is picked by comparison. An id added to this list needs its own branch, or its uploads
        // would be recorded as 710.
        for (uint32_t id : {700u, 701u, 702u, 710u})
            tz::graphics::RegisterShaderData(id, nullptr, nullptr, nullptr,
                                             id == 700 ? &Record<700> : id == 701 ? &Record<701>
                                                                    : id == 702 ? &Record<702> : &Record<710>);
        gUploads.clear();
        mFragments = std::make_unique<cShaderFragments>();
        PixelFixture(*mFragments);
        VertexFixture(*mFragments);
        mGenerator = std::make_unique<cShaderGenerator>();
        mGenerator->mFragments = mFragments.get();
        mGenerator->mSelector = &mSelector;
        // These give the profiles vs_3_0 and ps_3_0 when the texts are compiled.
        mObject.vertexProfile = 0x0300;
        mObject.pixelProfile = 0x0300;
        // One rule per kind so the passes are not empty.
        mObject.mPasses[0].mVertexRules.resize(1);
        mObject.mPasses[0].mPixelRules.resize(1);
    }

    void TearDown() override
    {
        // These process-wide pointers can refer to objects of the test that is ending; left set,
        // they would dangle into the next one.
        SetShaderGenerator(nullptr);
        cCompiledShader::SetFallbackShaders(nullptr, nullptr);
        tz::graphics::link::SetCurrentPipeline(nullptr);
        tz::graphics::link::ShaderDataPointers()[kShaderDataPass] = nullptr;
        // The generator goes while the device fixture is still up, as its cache holds shaders made
        // on that device.
        mGenerator.reset();
        GraphicsDeviceFixture::TearDown();
    }

    // Builds a zero-filled key, writes the text and returns a copy, since the next text goes into
    // the same buffer. The list must stay shorter than kFragmentKeyLength so that a zero ends it.
    // A negative length means the text did not fit and gives a marker string that matches no
    // golden text.
    std::string PixelText(std::initializer_list<uint16_t> ids, std::vector<uint32_t>* registers = nullptr)
    {
        uint16_t key[kFragmentKeyLength] = {};
        std::copy(ids.begin(), ids.end(), key);
        std::vector<const cFragmentUniform*> uniforms;
        std::vector<uint32_t> regs;
        const int32_t length = mGenerator->WritePixelText(key, uniforms, regs);
        if (registers)
            *registers = regs;
        return length < 0 ? std::string("<overflow>") : std::string(tz::graphics::GetShaderText(), size_t(length));
    }

    // Works as PixelText does, for the vertex stage and without handing out the registers.
    std::string VertexText(std::initializer_list<uint16_t> ids)
    {
        uint16_t key[kFragmentKeyLength] = {};
        std::copy(ids.begin(), ids.end(), key);
        std::vector<const cFragmentUniform*> uniforms;
        std::vector<uint32_t> regs;
        const int32_t length = mGenerator->WriteVertexText(key, uniforms, regs);
        return length < 0 ? std::string("<overflow>") : std::string(tz::graphics::GetShaderText(), size_t(length));
    }

    // Makes mObject the current pipeline and returns what its prepare gives. A test that wants
    // shaders selected has to install the generator with SetShaderGenerator first, as prepare is
    // not handed one here.
    int Apply()
    {
        tz::graphics::link::SetCurrentPipeline(&mObject);
        return mObject.prepare(nullptr);
    }

    std::unique_ptr<cShaderFragments> mFragments;
    std::unique_ptr<cShaderGenerator> mGenerator;
    cScriptedSelector mSelector;
    cGeneratedShader mObject;
};

} // namespace

TEST_F(ShaderGenerator, PixelTextIsAssembledFromTheFragments)
{
    std::vector<uint32_t> registers;
    EXPECT_EQ(PixelText({1, 2}, &registers), kPixelGolden);
    // gTint is declared once; the second fragment shares its register.
    EXPECT_EQ(registers, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(PixelText({3}), kPixelNoColourGolden);
}

TEST_F(ShaderGenerator, VertexTextFollowsTheNormalOutputsSetting)
{
    for (bool normals : {false, true})
    {
        // The setting is handed over with the cache reset, so the reset has to come before the
        // text is written.
        mGenerator->ResetVertexCache(normals);
        EXPECT_EQ(VertexText({1, 2, 3}), VertexGolden(normals)) << normals;
    }
}

// Checks the golden texts rather than fresh ones. The two tests above tie those to the generator's
// output, so together they show that the output is valid HLSL.
TEST_F(ShaderGenerator, GlslangAcceptsTheGeneratedTexts)
{
    // The validator is an external tool, so a machine without it skips the test instead of
    // failing.
    if (!MaterialTest::HaveHlslValidator())
        GTEST_SKIP() << "glslangValidator (glslang-tools) is not installed";
    const struct
    {
        std::string text;
        bool pixel;
    } cases[] = {
        {kPixelGolden, true},
        {kPixelNoColourGolden, true},
        {VertexGolden(false), false},
        {VertexGolden(true), false},
    };
    for (const auto& c : cases)
    {
        std::string messages;
        EXPECT_EQ(MaterialTest::ValidateHlsl(c.text, c.pixel, messages), 0) << messages << c.text;
    }
}

// A placeholder is one letter and a digit in angle brackets; the result is the digit plus the
// letter's base, so v3 with base 7 gives 10. A letter without a base, such as x, gives its digit
// alone. Text of another shape, with no digit, two letters or the digit first, is copied as it
// stands.
TEST(ShaderPlaceholders, AddTheBaseOfTheirLetter)
{
    const struct
    {
        const char* text;
        int32_t v, t, s, u;
        const char* expected;
    } cases[] = {
        {"<t1>", 0, 2, 0, 0, "3"},
        {"<s0>", 0, 0, 10, 0, "10"},
        {"<u2>", 0, 0, 0, 0, "2"},
        {"<u2>", 0, 0, 0, -5, "2"}, // a negative u base adds nothing
        {"<u2>", 0, 0, 0, 4, "6"},
        {"<v3>", 7, 0, 0, 0, "10"},
        {"<x1>", 5, 5, 5, 5, "1"},
        {"a<t>b<tt>c<1t>", 0, 9, 0, 0, "a<t>b<tt>c<1t>"},
        {"x = In.texcoord<t0> + <t1>;", 0, 3, 0, 0, "x = In.texcoord3 + 4;"},
        {"", 0, 0, 0, 0, ""},
    };
    for (const auto& c : cases)
    {
        char* end = tz::graphics::BeginShaderText();
        // Appends at the given end and returns the new one, which FinishShaderText needs to close
        // the text. A negative result there stops the test before the buffer is read.
        end = SubstitutePlaceholders(end, c.text, c.v, c.t, c.s, c.u);
        ASSERT_GE(tz::graphics::FinishShaderText(end), 0);
        EXPECT_STREQ(tz::graphics::GetShaderText(), c.expected) << c.text;
    }
}

TEST_F(ShaderGenerator, TheLimitEvictsTheLeastRecentlyUsedEntry)
{
    mGenerator->mCacheLimit = 2;
    const uint16_t a[kFragmentKeyLength] = {1};
    const uint16_t b[kFragmentKeyLength] = {2};
    const uint16_t c[kFragmentKeyLength] = {3};
    // The frame numbers go 5, 3, 6 so that age in the cache and last use disagree: a went in
    // first, but b has the older stamp.
    tz::graphics::link::FrameCounter() = 5;
    ASSERT_NE(mGenerator->FindPixelShader(a, mObject), nullptr);
    tz::graphics::link::FrameCounter() = 3;
    ASSERT_NE(mGenerator->FindPixelShader(b, mObject), nullptr);
    tz::graphics::link::FrameCounter() = 6;
    // A third key exceeds the limit of 2, so the entry stamped 3 goes and a stays.
    mGenerator->FindPixelShader(c, mObject);

    const auto& entries = mGenerator->mPixelCache.mEntries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mKey[0], 1u);
    EXPECT_EQ(entries[0].mLastUse, 5u);
    EXPECT_EQ(entries[1].mKey[0], 3u);
    // mCurrent is the index of the entry just looked up. Key 3 sorts after key 1, so with b gone
    // it sits at index 1.
    EXPECT_EQ(mGenerator->mPixelCache.mCurrent, 1);
}

// Ids are compared one by one, and the zero that ends a key is smaller than any id: 4, 9 comes
// before 4, 9, 1, and 5 comes after both because the first id decides.
TEST_F(ShaderGenerator, KeysSortLikeZeroEndedStrings)
{
    const uint16_t shortKey[kFragmentKeyLength] = {4, 9};
    const uint16_t longKey[kFragmentKeyLength] = {4, 9, 1};
    const uint16_t later[kFragmentKeyLength] = {5};
    EXPECT_LT(CompareFragmentKeys(shortKey, longKey), 0);
    EXPECT_GT(CompareFragmentKeys(later, longKey), 0);
    EXPECT_EQ(CompareFragmentKeys(longKey, longKey), 0);

    // The keys go in from largest to smallest, so the order found below must come from sorting.
    // The fixture fills no fragment 4, 5 or 9, but the entries are made all the same, and their
    // order is what counts here.
    for (const uint16_t* key : {later, longKey, shortKey})
        mGenerator->FindPixelShader(key, mObject);
    const auto& entries = mGenerator->mPixelCache.mEntries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(CompareFragmentKeys(entries[0].mKey, shortKey), 0);
    EXPECT_EQ(CompareFragmentKeys(entries[2].mKey, later), 0);
}

TEST_F(ShaderGenerator, TextPastTheBufferLeavesTheEntryWithoutShader)
{
    mFragments->mPixel[4].mStateFlags = 0x2;
    // One long comment line, so its length is the only thing that can stop it.
    mFragments->mPixel[4].mCode = "// " + std::string(20000, 'x') + "\n";
    const uint16_t key[kFragmentKeyLength] = {4};
    EXPECT_EQ(mGenerator->FindPixelShader(key, mObject), nullptr);
    // The compiler is not called for a text that did not fit.
    EXPECT_TRUE(compat::d3dx9::Compiles().empty());
    // The entry stays, so the text is not tried again.
    ASSERT_EQ(mGenerator->mPixelCache.mEntries.size(), 1u);
    EXPECT_EQ(mGenerator->FindPixelShader(key, mObject), nullptr);
    EXPECT_EQ(mGenerator->mPixelCache.mEntries.size(), 1u);
}

TEST_F(ShaderGenerator, AFailedCompileIsNotTriedAgain)
{
    // Just one compile is set to fail, so a second try would succeed. The null from the second
    // lookup and the single compile record therefore show that the entry remembers the failure.
    compat::d3dx9::FailNextCompiles(1);
    const uint16_t key[kFragmentKeyLength] = {1, 2};
    EXPECT_EQ(mGenerator->FindPixelShader(key, mObject), nullptr);
    EXPECT_EQ(mGenerator->FindPixelShader(key, mObject), nullptr);
    EXPECT_EQ(compat::d3dx9::Compiles().size(), 1u);
    // A failed entry keeps no bindings, so there is nothing to upload for it.
    EXPECT_TRUE(mGenerator->mPixelCache.mEntries[0].mBindings.empty());
}

TEST_F(ShaderGenerator, ApplySelectsOnceAndUploadsTheDeclaredConstants)
{
    SetShaderGenerator(mGenerator.get());
    // The selector gives the same list to both stages, which look the ids up in their own tables:
    // vertex fragments 1 and 2, pixel fragments 1 and 2.
    mSelector.mIds = {1, 2};
    // Of the constants uploaded here gTint alone has mask 0x8. The two matrices have 0x1 and go up
    // in the first call because their shaders are new.
    tz::graphics::link::ChangedMask() = 0x8;
    EXPECT_EQ(Apply(), 1);
    ASSERT_NE(Mirror().vertexShader, nullptr);
    ASSERT_NE(Mirror().pixelShader, nullptr);
    // The vertex stage is compiled before the pixel stage, and the indexes below depend on that
    // order.
    ASSERT_EQ(compat::d3dx9::Compiles().size(), 2u);
    EXPECT_EQ(compat::d3dx9::Compiles()[0].profile, "vs_3_0");
    EXPECT_EQ(compat::d3dx9::Compiles()[1].profile, "ps_3_0");
    EXPECT_EQ(compat::d3dx9::Compiles()[1].source, kPixelGolden);
    // New shaders upload every binding: vertex gWorldViewProj, then pixel gTint and gMatrix.
    EXPECT_EQ(gUploads, (std::vector<Upload>{{710, 0, 4, 1}, {700, 0, 1, 0}, {702, 1, 4, 0}}));

    // The same list again: no new set-shader call; a shader-data change (0x8) uploads only the
    // bindings whose change bit is pending.
    compat::d3d9::ClearCallLog();
    gUploads.clear();
    // Bit 700 of the pending set is bit 28 of word 21, as 21 * 32 + 28 = 700.
    tz::graphics::link::ShaderDataPending()[700 >> 5] |= 1u << (700 & 31);
    EXPECT_EQ(Apply(), 1);
    EXPECT_EQ(compat::d3d9::CountCalls("SetVertexShader"), 0u);
    EXPECT_EQ(compat::d3d9::CountCalls("SetPixelShader"), 0u);
    EXPECT_EQ(gUploads, (std::vector<Upload>{{700, 0, 1, 0}}));
    // The upload consumes the pending bit; otherwise the constant would still count as changed at
    // the next call.
    EXPECT_EQ(tz::graphics::link::ShaderDataPending()[700 >> 5], 0u);
    EXPECT_EQ(compat::d3dx9::Compiles().size(), 2u);
}

TEST_F(ShaderGenerator, WithoutRuntimeGenerationTheFallbacksDraw)
{
    cCompiledShader fallbacks;
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    const std::string vsCode = TestShaders::ShaderCode(true), psCode = TestShaders::ShaderCode(false);
    ASSERT_FALSE(vsCode.empty() || psCode.empty());
    ASSERT_EQ(mDevice->CreateVertexShader(reinterpret_cast<const uint32_t*>(vsCode.data()), &vs), D3D_OK);
    ASSERT_EQ(mDevice->CreatePixelShader(reinterpret_cast<const uint32_t*>(psCode.data()), &ps), D3D_OK);
    cCompiledShader::SetFallbackShaders(vs, ps);
    compat::d3dx9::ClearCompiles(); // the fallbacks' own
    SetShaderGenerator(mGenerator.get());
    // With generation off, a key that is not in the cache is not compiled, and prepare still
    // returns 1 with the fallback pair set.
    mGenerator->mRuntimeGeneration = false;
    mSelector.mIds = {1};
    tz::graphics::link::ChangedMask() = 0x8;
    EXPECT_EQ(Apply(), 1);
    EXPECT_TRUE(compat::d3dx9::Compiles().empty());
    EXPECT_EQ(Mirror().vertexShader, vs);
    EXPECT_EQ(Mirror().pixelShader, ps);
    // The fallback and shadow pointers are cleared before the releases, so that none of them is
    // left pointing at a freed shader.
    cCompiledShader::SetFallbackShaders(nullptr, nullptr);
    tz::graphics::link::ShadowVertexShader() = nullptr;
    tz::graphics::link::ShadowPixelShader() = nullptr;
    vs->Release();
    ps->Release();
}

TEST_F(ShaderGenerator, StoredCachesMakeTheirShadersAgain)
{
    const uint16_t key[kFragmentKeyLength] = {1, 2};
    ASSERT_NE(mGenerator->FindPixelShader(key, mObject), nullptr);
    std::vector<cShaderCacheEntry> stored;
    mGenerator->StorePixelCache(stored);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0].mCode.empty());
    EXPECT_EQ(stored[0].mRegisters, (std::vector<uint32_t>{0, 1}));
    // The masks of gTint and gMatrix combined: 0x8 | 0x1.
    EXPECT_EQ(stored[0].mMask, 0x9u);

    // No selector is set, because the lookup below is given its key directly.
    cShaderGenerator other;
    other.mFragments = mFragments.get();
    ASSERT_TRUE(other.LoadPixelCache(stored));
    ASSERT_EQ(other.mPixelCache.mEntries.size(), 1u);
    EXPECT_NE(other.mPixelCache.mEntries[0].mShader, nullptr);
    EXPECT_EQ(other.FindPixelShader(key, mObject), other.mPixelCache.mEntries[0].mShader);
    EXPECT_EQ(compat::d3dx9::Compiles().size(), 1u); // found, not generated again
}

// Every selection the fixture's rules can make (each set of its fragments, in key order) gives
// text the D3DX layer compiles, for both stages, into a shader the device takes.
TEST_F(ShaderGenerator, EverySelectionCompilesThroughTheD3DXLayer)
{
    for (bool vertex : {true, false})
        for (uint32_t set = 1; set < 8; ++set)
        {
            uint16_t key[kFragmentKeyLength] = {};
            uint32_t n = 0;
            for (uint16_t id = 1; id <= 3; ++id)
                if (set & (1u << (id - 1)))
                    key[n++] = id;
            // The compile list grows through the whole test, so each round measures from its own
            // start. The key is new to its stage's cache, so exactly one compile is expected.
            const size_t before = compat::d3dx9::Compiles().size();
            const bool made = vertex ? mGenerator->FindVertexShader(key, mObject) != nullptr
                                     : mGenerator->FindPixelShader(key, mObject) != nullptr;
            ASSERT_EQ(compat::d3dx9::Compiles().size(), before + 1) << vertex << " " << set;
            const compat::d3dx9::CompileRecord& compile = compat::d3dx9::Compiles().back();
            EXPECT_TRUE(compile.succeeded) << compile.source;
            EXPECT_EQ(compile.profile, vertex ? "vs_3_0" : "ps_3_0");
            EXPECT_TRUE(made) << vertex << " " << set;
        }
}

// A stored entry whose code is refused is dropped without failing the load, so the lookup finds no
// entry and generates the shader again.
TEST_F(ShaderGenerator, StoredCodeThatIsNoShaderRecordIsMadeAgain)
{
    const uint16_t key[kFragmentKeyLength] = {1, 2};
    ASSERT_NE(mGenerator->FindPixelShader(key, mObject), nullptr);
    std::vector<cShaderCacheEntry> good;
    mGenerator->StorePixelCache(good);
    ASSERT_EQ(good.size(), 1u);
    const std::string record = good[0].mCode;
    // Packs 32-bit words into a string in the machine's own byte order, four bytes for each.
    auto words = [](std::initializer_list<uint32_t> w) {
        return std::string(reinterpret_cast<const char*>(std::data(w)), w.size() * 4);
    };
    // What older builds stored (a version token, one word, the end token), a record cut short,
    // a record of the other stage, a length that is no whole number of words.
    std::string otherStage = record;
    // In little-endian order byte 2 is the low byte of the first word's high half, so this one
    // change turns 0xFFFF into 0xFFFE.
    otherStage[2] = char(0xFE); // the profile token's high half: 0xFFFF pixel, 0xFFFE vertex
    const std::string cases[] = {words({0xFFFF0300u, 0x12345678u, 0x0000FFFFu}), record.substr(0, record.size() / 2),
                                 otherStage, record.substr(0, record.size() - 1)};
    for (const std::string& code : cases)
    {
        std::vector<cShaderCacheEntry> stored = good;
        stored[0].mCode = code;
        // A fresh generator for each case, so a shader made for one cannot satisfy the next.
        cShaderGenerator other;
        other.mFragments = mFragments.get();
        const size_t before = compat::d3dx9::Compiles().size();
        ASSERT_TRUE(other.LoadPixelCache(stored));
        EXPECT_TRUE(other.mPixelCache.mEntries.empty());
        EXPECT_NE(other.FindPixelShader(key, mObject), nullptr);
        EXPECT_EQ(compat::d3dx9::Compiles().size(), before + 1); // generated again
    }
}

TEST_F(ShaderGenerator, PixelSelectionBindsFragmentTextures)
{
    tz::graphics::Raster raster{};
    cTestTexture texture(&raster);
    cPixelFragment& f = mFragments->mPixel[2];
    f.mTexture = &texture;
    // Two address modes cover U and V; W must keep its value, as checked below.
    f.mAddressCount = 2;
    f.mAddress[0] = 3; // clamp
    f.mAddress[1] = 2; // mirror
    f.mFilters[0] = 2; // linear minification; magnification and mip left alone
    // A copy, not a reference, because it is compared with the mirror after the selection has
    // changed it.
    const auto before = Mirror();
    mSelector.mIds = {1, 2};
    mGenerator->SelectPixelShader(mObject);

    // Fragment 1 declares one sampler, so fragment 2's texture goes to sampler 1.
    EXPECT_EQ(tz::graphics::Driver().shadow.textures[1], &raster);
    EXPECT_EQ(Mirror().samplerStates[1][D3DSAMP_ADDRESSU], 3u);
    EXPECT_EQ(Mirror().samplerStates[1][D3DSAMP_ADDRESSV], 2u);
    EXPECT_EQ(Mirror().samplerStates[1][D3DSAMP_ADDRESSW], before.samplerStates[1][D3DSAMP_ADDRESSW]);
    EXPECT_EQ(Mirror().samplerStates[1][D3DSAMP_MINFILTER], 2u);
    EXPECT_EQ(Mirror().samplerStates[1][D3DSAMP_MAGFILTER], before.samplerStates[1][D3DSAMP_MAGFILTER]);
}

TEST_F(ShaderGenerator, TheExtraSamplerOptionMarksTheChangeWord)
{
    SetShaderGenerator(mGenerator.get());
    cMITextureSet set;
    set.mCount = 1;
    // The slot names sampler 4 and, through kSetExtraOption, asks for option value 3.
    set.mSlots[0] = {4, nullptr, cMITextureSet::kSetExtraOption, 0, 0, 0, 3};
    tz::graphics::link::ShaderDataPointers()[kShaderDataTextureSet] = &set;
    // Starts from an empty mask, so the bits found afterwards were set by this call.
    tz::graphics::link::ChangedMask() = 0;
    Apply();
    EXPECT_EQ(GetSamplerOption(4), 3u);
    EXPECT_EQ(tz::graphics::link::ChangedMask() & 0x108000u, 0x108000u);
    // The same option again changes nothing.
    tz::graphics::link::ChangedMask() = 0;
    Apply();
    EXPECT_EQ(tz::graphics::link::ChangedMask() & 0x108000u, 0u);
    // Sampler options are kept outside the fixture, so option 0 is applied while the set is still
    // installed. The pointer to this local set is then cleared here, as TearDown does not do it.
    set.mSlots[0].mExtraOption = 0;
    Apply();
    tz::graphics::link::ShaderDataPointers()[kShaderDataTextureSet] = nullptr;
}
