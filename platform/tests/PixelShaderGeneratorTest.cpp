/*
 * Generates pixel shaders from a key of opcodes and stage bytes, using two fragments that the
 * fixture puts into the global fragment tables. The key selects the fragments, register assignment
 * gives each its constants, and the writer joins their declarations and bodies into one text.
 * Selection looks the key up in a sorted cache and compiles only on a miss. The last test takes
 * the whole path from a pipeline's list to the constant uploads. Key, tables and driver state are
 * global, so the order of the steps matters.
 */
#include "GraphicsDeviceFixture.h"

#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderText.h"

#include <string>
#include <vector>

using namespace tz::graphics;

namespace {

// Two pixel fragments: one sampling two stages with one constant register, one that
// declares two coordinates of its own and writes depth.
constexpr uint8_t kSample = 3, kDepth = 4;

char* SampleDecl(char* t, uint32_t, uint32_t reg, uint32_t fs)
{
    // Declares two consecutive samplers from the first stage on, matching the stage count of 2 in
    // the fixture. The returned pointer is where the next fragment goes on writing.
    return AppendFormat(t, "sampler2D Stage%d : register(s%d);\nsampler2D Stage%d : register(s%d);\nfloat4 Factor : register(c%d);\n",
                        int(fs), int(fs), int(fs + 1), int(fs + 1), int(reg));
}
char* SampleBody(char* t, const PixelBodyContext* c)
{
    const uint32_t s = c->firstStage;
    // Stage coordinates count from one, with zero meaning not set, while the input names count
    // from zero; coordinate 1 therefore reads texcoord0.
    return AppendFormat(t, "Current.color = In.color * tex2D(Stage%d, In.texcoord%d.xy) * tex2D(Stage%d, In.texcoord%d.xy) * Factor;\n",
                        int(s), int(c->stageCoordinates[s]) - 1, int(s + 1), int(c->stageCoordinates[s + 1]) - 1);
}
char* DepthDecl(char* t, uint32_t, uint32_t reg, uint32_t) { return AppendFormat(t, "float4 Depth : register(c%d);\n", int(reg)); }
char* DepthBody(char* t, const PixelBodyContext* c)
{
    // Unlike the stage coordinates, firstCoordinate is already zero-based and is used as it
    // stands.
    return AppendFormat(t, "Current.depth = In.texcoord%d.z + In.texcoord%d.w;\n", int(c->firstCoordinate),
                        int(c->firstCoordinate + 1));
}

std::vector<uint32_t> gUploadRegisters;
// Keeps only the register, in call order, so a test can check both which fragments uploaded and
// where.
void RecordUpload(uint32_t, uint32_t, uint32_t reg) { gUploadRegisters.push_back(reg); }

class PixelShaderGeneratorTest : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        gUploadRegisters.clear();
        PixelFragmentTables& t = GetPixelFragmentTables();
        t.fragments[kSample] = {0x20, 0x2, SampleDecl, SampleBody};
        t.stageCount[kSample] = 2;
        // One constant here moves the next fragment on by one register: with the sampling fragment
        // first, the depth fragment gets c1.
        t.constantCount[kSample] = 1;
        t.constantGroups[kSample] = 0x10;
        t.upload[kSample] = RecordUpload;
        t.fragments[kDepth] = {0x20000 | 0x4, 0x20, DepthDecl, DepthBody};
        t.constantCount[kDepth] = 1;
        t.constantGroups[kDepth] = 0x20;
        t.upload[kDepth] = RecordUpload;
        InitPipelineRegistry();
        InitPipeline(&mPipeline, 78, 0, 0, 0, 0, 0x0300, 0, 0x0200);
        SetPipeline(&mPipeline);
    }

    void SetKey(std::initializer_list<uint8_t> ops, std::initializer_list<uint8_t> stages)
    {
        PixelShaderKey& key = GetPixelShaderKey();
        // The key is global and keeps earlier opcodes and stage bytes, so both arrays are cleared
        // in full before the shorter lists are written.
        std::memset(key.opcodes, 0, sizeof key.opcodes);
        std::memset(key.stageCoordinates, 0, sizeof key.stageCoordinates);
        uint32_t i = 0;
        for (uint8_t op : ops)
            key.opcodes[i++] = op;
        i = 0;
        for (uint8_t s : stages)
            key.stageCoordinates[i++] = s;
        // Must follow the opcodes, since each fragment's first register depends on the constants
        // of those before it.
        AssignPixelRegisters(&key);
    }

    // A member and not a local of SetUp, because SetPipeline is given its address and the tests go
    // on changing it.
    Pipeline mPipeline{};
};

TEST_F(PixelShaderGeneratorTest, TextIsByteExact)
{
    SetKey({kSample, kDepth}, {1});
    const PixelShaderKey& key = GetPixelShaderKey();
    EXPECT_EQ(key.registers[0], 0u);
    EXPECT_EQ(key.registers[1], 1u);
    const std::string expected =
        "sampler2D Stage0 : register(s0);\nsampler2D Stage1 : register(s1);\nfloat4 Factor : register(c0);\n"
        "float4 Depth : register(c1);\n"
        "\nstruct PS_IN\n{\n"
        "float3 normal :NORMAL0;\n"
        "float4 color :COLOR0;\n"
        "float4 texcoord0 :TEXCOORD0;\n"
        "float4 texcoord1 :TEXCOORD1;\n"
        "float4 texcoord2 :TEXCOORD2;\n"
        "float4 texcoord3 :TEXCOORD3;\n"
        "};\n\n"
        "struct PS_CURRENT\n{\n"
        "float4 color;\n"
        "float depth;\n"
        "};\n\n"
        "struct PS_OUT\n{\n"
        "float4 color :COLOR0;\n"
        "float depth :DEPTH;\n"
        "};\n\n"
        "PS_OUT main( PS_IN In )\n{\nPS_CURRENT Current;\nPS_OUT Out;\n"
        "Current.color = In.color * tex2D(Stage0, In.texcoord0.xy) * tex2D(Stage1, In.texcoord1.xy) * Factor;\n"
        "Current.depth = In.texcoord2.z + In.texcoord3.w;\n"
        "\n"
        "Out.color = Current.color;\n"
        "Out.depth = Current.depth;\n"
        "\nreturn Out;\n}\n";
    // The returned length leaves out the terminator, as std::string::size does.
    EXPECT_EQ(WritePixelShaderText(&key), int32_t(expected.size()));
    EXPECT_EQ(std::string(GetShaderText()), expected);
    // The key's own stage bytes are untouched by the assignment.
    EXPECT_EQ(key.stageCoordinates[1], 0);
}

TEST_F(PixelShaderGeneratorTest, StageCoordinatesSkipGapsInTheMask)
{
    // Stage 0 samples coordinate 3 only: coordinates 1 and 2 are not declared.
    SetKey({kDepth}, {3});
    WritePixelShaderText(&GetPixelShaderKey());
    const std::string text = GetShaderText();
    // Coordinate 3 is texcoord2 in the text, so the two names below it must be missing and the
    // depth fragment goes on with texcoord3 and texcoord4.
    EXPECT_EQ(text.find("texcoord0 :"), std::string::npos);
    EXPECT_EQ(text.find("texcoord1 :"), std::string::npos);
    EXPECT_NE(text.find("float4 texcoord2 :TEXCOORD2;\n"), std::string::npos);
    // The depth fragment's own coordinates come after the highest used one.
    EXPECT_NE(text.find("float4 texcoord3 :TEXCOORD3;\nfloat4 texcoord4 :TEXCOORD4;\n"), std::string::npos);
    EXPECT_NE(text.find("Current.depth = In.texcoord3.z + In.texcoord4.w;\n"), std::string::npos);
}

TEST_F(PixelShaderGeneratorTest, CacheOrdersByOpcodesThenStageBytes)
{
    PixelShaderKey& key = GetPixelShaderKey();
    SetKey({kSample}, {2});
    SelectPixelShader();
    IDirect3DPixelShader9* a = Driver().shadow.pixelShader;
    SetKey({kSample}, {1});
    SelectPixelShader();
    IDirect3DPixelShader9* b = Driver().shadow.pixelShader;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    ASSERT_EQ(key.cacheCount, 2u);
    // The key with stage byte 1 was added second but stands first: the cache is kept in key order,
    // not in order of arrival.
    EXPECT_EQ(GetPixelShaderCache()[0].stageCoordinates[0], 1);
    EXPECT_EQ(GetPixelShaderCache()[1].stageCoordinates[0], 2);
    EXPECT_EQ(compat::d3dx9::Compiles().back().profile, "ps_2_0");
    // Back to the first key: found in the cache, no compile.
    const size_t compiles = compat::d3dx9::Compiles().size();
    SetKey({kSample}, {2});
    SelectPixelShader();
    EXPECT_EQ(Driver().shadow.pixelShader, a);
    EXPECT_EQ(Mirror().pixelShader, a);
    EXPECT_EQ(compat::d3dx9::Compiles().size(), compiles);
}

// Stands in a pipeline's pixel list beside the opcodes and changes the stage bytes of the key it
// is given.
void SetStageTwo(PixelShaderKey* key)
{
    std::memset(key->stageCoordinates, 0, sizeof key->stageCoordinates);
    key->stageCoordinates[0] = 2;
}

TEST_F(PixelShaderGeneratorTest, PrepareUploadsFromRegisterZeroAndStageChangeKeepsGroups)
{
    // The pipeline refers to the list by pointer, so the array has static storage.
    static const uintptr_t kList[] = {kSample, kDepth};
    mPipeline.pixelTrigger = 0x400000;
    mPipeline.pixelList = kList;
    mPipeline.pixelCount = 2;
    ResetPixelKey();
    // Raises the same bit as pixelTrigger, so that the prepare call acts on the pixel list.
    Driver().changed = 0x400000;
    PrepareGeneratedPipeline(nullptr);
    // One constant each puts the sampling fragment at register 0 and the depth fragment at 1,
    // uploaded in list order.
    EXPECT_EQ(gUploadRegisters, (std::vector<uint32_t>{0, 1}));
    ASSERT_NE(Mirror().pixelShader, nullptr);
    IDirect3DPixelShader9* first = Mirror().pixelShader;

    // Only the stage bytes change: another shader, no group marked changed.
    static const uintptr_t kList2[] = {reinterpret_cast<uintptr_t>(&SetStageTwo), kSample, kDepth};
    mPipeline.pixelList = kList2;
    mPipeline.pixelCount = 3;
    gUploadRegisters.clear();
    // Raised again so that the second list is run as well.
    Driver().changed = 0x400000;
    PrepareGeneratedPipeline(nullptr);
    EXPECT_NE(Mirror().pixelShader, first);
    EXPECT_TRUE(gUploadRegisters.empty());
    // The opcodes and thus the registers are the same as before, so neither 0x10 nor 0x20, the
    // fragments' constant groups, is added to the word.
    EXPECT_EQ(Driver().changed, 0x400000u);
}

} // namespace
