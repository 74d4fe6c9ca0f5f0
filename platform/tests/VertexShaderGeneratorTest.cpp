/*
 * Checks how a list of one-byte opcodes becomes a Direct3D 9 vertex shader: the generated HLSL,
 * its compilation, the cache of results and the upload of constants. SetUp fills the shared
 * fragment tables with three small fragments and binds a pipeline. Tests then either write the key
 * themselves and call the writer, compiler or cache, or set the changed mask and let
 * PrepareGeneratedPipeline run the whole path. The compat layer records compiles and gUploads
 * records upload callbacks, so both can be compared with exact expectations.
 */
#include "GraphicsDeviceFixture.h"

#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderText.h"

#include <string>
#include <vector>

using namespace tz::graphics;

namespace {

// Three vertex fragments: a transform with four constant registers, a fragment adding two
// float2 coordinates, and a tint adding one float3 coordinate and specular and fog.
constexpr uint8_t kTransform = 5, kCoords = 7, kTint = 9;

// Writers append at t and return the new end of the text, which is where the next writer
// continues. The last argument is the first constant register here; body writers get their first
// texture coordinate in that place.
char* TransformDecl(char* t, uint32_t, uint32_t reg) { return AppendFormat(t, "float4x4 Transform : register(c%d);\n", int(reg)); }
char* TransformBody(char* t, uint32_t, uint32_t) { return AppendText(t, "Current.position = mul(Current.position, Transform);\n"); }
// Takes two coordinates from c on, which must agree with coordinateCount in SetUp. As the first
// fragment with coordinates it gets c = 0 and writes texcoord0 and texcoord1, so the tint after it
// gets c = 2.
char* CoordsBody(char* t, uint32_t, uint32_t c)
{
    return AppendFormat(t, "Current.texcoord%d = In.texcoord0.xy;\nCurrent.texcoord%d = Current.normal.xy;\n", int(c), int(c + 1));
}
char* TintDecl(char* t, uint32_t, uint32_t reg) { return AppendFormat(t, "float4 Tint : register(c%d);\n", int(reg)); }
char* TintBody(char* t, uint32_t, uint32_t c)
{
    t = AppendText(t, "Current.color *= Tint;\nCurrent.specular = Current.color.rgb;\nCurrent.fog = 1;\n");
    return AppendFormat(t, "Current.texcoord%d = Current.position.xyz;\n", int(c));
}

struct Upload
{
    uint32_t opcode, changed, reg;
};
// Global because the upload table holds plain function pointers, which can't carry a reference to
// the fixture. SetUp empties it so that no test sees the uploads of another.
std::vector<Upload> gUploads;
void RecordUpload(uint32_t op, uint32_t changed, uint32_t reg) { gUploads.push_back({op, changed, reg}); }

class VertexShaderGeneratorTest : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        gUploads.clear();
        // The tables outlive a test, so these entries are written again each time. That also
        // undoes the HugeDecl writer that one test puts into the transform's entry.
        VertexFragmentTables& t = GetVertexFragmentTables();
        t.fragments[kTransform] = {0x1, 0, TransformDecl, TransformBody};
        t.constantCount[kTransform] = 4;
        // Group bits are compared with the driver's changed mask: a mask of 0x10 shares no bit
        // with 0x4001, so it resends the tint but not the transform.
        t.constantGroups[kTransform] = 0x4001;
        t.upload[kTransform] = RecordUpload;
        // Has no constants, hence no declaration writer, constant count or upload callback.
        t.fragments[kCoords] = {0x40 | 0x4, 0, nullptr, CoordsBody};
        t.coordinateCount[kCoords] = 2;
        // The width sets the declared type of each coordinate: 2 gives float2 and 3, as for the
        // tint, gives float3.
        t.coordinateWidth[kCoords] = 2;
        t.fragments[kTint] = {0x8, 0x8 | 0x20 | 0x200000, TintDecl, TintBody};
        t.coordinateCount[kTint] = 1;
        t.coordinateWidth[kTint] = 3;
        t.constantCount[kTint] = 1;
        t.constantGroups[kTint] = 0x10;
        t.upload[kTint] = RecordUpload;
        InitPipelineRegistry();
        InitPipeline(&mPipeline, 77, 0, 0, 0, 0, 0x0300, 0, 0x0300);
        SetPipeline(&mPipeline);
    }

    // Writes a key directly, without a pipeline's fragment list. Clearing all the opcodes first
    // leaves a zero after the last one, which ends the key, and registers are assigned last
    // because they depend on the order and constant counts of the opcodes.
    void SetKey(std::initializer_list<uint8_t> ops)
    {
        VertexShaderKey& key = GetVertexShaderKey();
        std::memset(key.opcodes, 0, sizeof key.opcodes);
        uint32_t i = 0;
        for (uint8_t op : ops)
            key.opcodes[i++] = op;
        AssignVertexRegisters(&key);
    }

    // SetPipeline receives its address, so tests can change versions, lists and triggers here
    // after SetUp and the generator sees them.
    Pipeline mPipeline{};
};

// Stops inside VS_OUT, because the specular and fog members that follow depend on whether pixel
// shaders are present. The tests insert that part between kHeader and kMain.
const char kHeader[] =
    "float4x4 Transform : register(c4);\n"
    "float4 Tint : register(c8);\n"
    "\nstruct VS_IN\n{\n"
    "float4 position :POSITION0;\n"
    "float4 normal :NORMAL0;\n"
    "float4 color :COLOR0;\n"
    "float4 texcoord0 :TEXCOORD0;\n"
    "};\n\n"
    "struct VS_CURRENT\n{\n"
    "float4 position;\n"
    "float4 normal;\n"
    "float4 color;\n"
    "float2 texcoord0;\n"
    "float2 texcoord1;\n"
    "float3 texcoord2;\n"
    "float3 specular;\n"
    "float fog;\n"
    "};\n\n"
    "struct VS_OUT\n{\n"
    "float4 position :POSITION;\n"
    "float4 diffuse :COLOR0;\n"
    "float2 texcoord0 :TEXCOORD0;\n"
    "float2 texcoord1 :TEXCOORD1;\n"
    "float3 texcoord2 :TEXCOORD2;\n";

// Closes VS_OUT and runs up to the last output common to both variants. Inputs are copied to
// Current first, then the bodies follow in key order, so a later fragment works on what an earlier
// one left there.
const char kMain[] =
    "};\n\n"
    "VS_OUT main( VS_IN In )\n{\nVS_CURRENT Current;\nVS_OUT Out;\n\n"
    "Current.position = In.position;\n"
    "Current.normal = In.normal;\n"
    "Current.color = In.color;\n"
    "Current.texcoord0 = In.texcoord0;\n"
    "Current.position = mul(Current.position, Transform);\n"
    "Current.texcoord0 = In.texcoord0.xy;\n"
    "Current.texcoord1 = Current.normal.xy;\n"
    "Current.color *= Tint;\n"
    "Current.specular = Current.color.rgb;\n"
    "Current.fog = 1;\n"
    "Current.texcoord2 = Current.position.xyz;\n"
    "\n"
    "Out.position = Current.position;\n"
    "Out.diffuse = Current.color;\n"
    "Out.texcoord0 = Current.texcoord0;\n"
    "Out.texcoord1 = Current.texcoord1;\n"
    "Out.texcoord2 = Current.texcoord2;\n";

TEST_F(VertexShaderGeneratorTest, TextIsByteExactWithAndWithoutPixelShaders)
{
    SetKey({kTransform, kCoords, kTint});
    const VertexShaderKey& key = GetVertexShaderKey();
    // Constants are packed from c4 in key order: the transform takes c4 to c7, the coordinates
    // need none and keep 0, and the tint starts at 4 + 4 = 8.
    EXPECT_EQ(key.registers[0], 4u);
    EXPECT_EQ(key.registers[1], 0u);
    EXPECT_EQ(key.registers[2], 8u);

    const std::string withPixel = std::string(kHeader) + "float4 specularAndFog :COLOR1;\n" + kMain +
                                  "Out.specularAndFog.xyz = Current.specular;\n"
                                  "Out.specularAndFog.w = Current.fog;\n"
                                  "\nreturn Out;\n}\n";
    const int32_t n = WriteVertexShaderText(&key, true);
    EXPECT_EQ(std::string(GetShaderText()), withPixel);
    // The result is the length without the terminating zero.
    EXPECT_EQ(n, int32_t(withPixel.size()));

    const std::string withoutPixel = std::string(kHeader) + "float3 specular :COLOR1;\nfloat fog :FOG;\n" + kMain +
                                     "Out.specular = Current.specular;\n"
                                     "Out.fog = Current.fog;\n"
                                     "\nreturn Out;\n}\n";
    // Writing again replaces the earlier text in the shared buffer, so the first result had to be
    // compared before this call.
    WriteVertexShaderText(&key, false);
    EXPECT_EQ(std::string(GetShaderText()), withoutPixel);
}

TEST_F(VertexShaderGeneratorTest, CompileSendsTextAndProfileAndCreatesShader)
{
    SetKey({kTransform, kCoords, kTint});
    struct Case
    {
        uint16_t version;
        const char* profile;
    };
    // The first, second and last versions map by their bytes, 0x0101 to vs_1_1 for instance, while
    // 0x0261 has to select the named profile vs_2_a.
    for (const Case c : {Case{0x0101, "vs_1_1"}, Case{0x0200, "vs_2_0"}, Case{0x0261, "vs_2_a"}, Case{0x0300, "vs_3_0"}})
    {
        mPipeline.vertexProfile = c.version;
        IDirect3DVertexShader9* shader = CompileVertexShader(&GetVertexShaderKey());
        ASSERT_NE(shader, nullptr) << c.profile;
        const auto& record = compat::d3dx9::Compiles().back();
        EXPECT_EQ(record.profile, c.profile);
        EXPECT_EQ(record.function, "main");
        EXPECT_EQ(record.flags, D3DXSHADER_SKIPVALIDATION);
        EXPECT_EQ(record.source, std::string(GetShaderText()));
        // The caller holds the reference returned by CompileVertexShader; these direct compiles
        // don't pass through the cache.
        shader->Release();
    }
    // The device's pixel-shader version decides the specular and fog outputs.
    EXPECT_NE(compat::d3dx9::Compiles().back().source.find("float4 specularAndFog :COLOR1;"), std::string::npos);
    link::SetPixelShaderVersion(0xFFFF0000u); // no pixel shaders
    IDirect3DVertexShader9* fixed = CompileVertexShader(&GetVertexShaderKey());
    ASSERT_NE(fixed, nullptr);
    fixed->Release();
    EXPECT_NE(compat::d3dx9::Compiles().back().source.find("float fog :FOG;"), std::string::npos);

    // No profile, or a compile error: no shader, nothing left over.
    mPipeline.vertexProfile = 0;
    EXPECT_EQ(CompileVertexShader(&GetVertexShaderKey()), nullptr);
    mPipeline.vertexProfile = 0x0300;
    compat::d3dx9::FailNextCompiles(1);
    EXPECT_EQ(CompileVertexShader(&GetVertexShaderKey()), nullptr);
    // Counts compiler buffers after both failures and the successes before them, so a buffer kept
    // on either path would show up here.
    EXPECT_EQ(compat::d3dx9::LiveBufferCount(), 0u);
}

TEST_F(VertexShaderGeneratorTest, PrepareBuildsSelectsAndUploadsByGroups)
{
    // List entries are pointer-sized because each holds either an opcode or the address of a
    // function that appends opcodes, as the test with AppendMany shows.
    static const uintptr_t kList[] = {kTransform, kTint};
    mPipeline.vertexTrigger = 0x100000;
    mPipeline.vertexList = kList;
    mPipeline.vertexCount = 2;
    ResetVertexKey();

    // Shares a bit with vertexTrigger, which makes the pipeline build its key from the list.
    Driver().changed = 0x100000;
    PrepareGeneratedPipeline(nullptr);
    ASSERT_NE(Mirror().vertexShader, nullptr);
    EXPECT_EQ(Driver().shadow.vertexShader, Mirror().vertexShader);
    // First build: every group counts as changed; registers 4 and 8.
    ASSERT_EQ(gUploads.size(), 2u);
    EXPECT_EQ(gUploads[0].opcode, kTransform);
    EXPECT_EQ(gUploads[0].reg, 4u);
    EXPECT_EQ(gUploads[1].opcode, kTint);
    EXPECT_EQ(gUploads[1].reg, 8u);
    // The groups of both fragments are added to the mask, so the first upload can't be skipped for
    // lack of a changed bit.
    EXPECT_EQ(Driver().changed, 0x100000u | 0x4001u | 0x10u);

    // No trigger: the key stays, only fragments whose groups meet the mask upload.
    gUploads.clear();
    const size_t compiles = compat::d3dx9::Compiles().size();
    // Meets the tint's group only: it is neither the trigger 0x100000 nor part of the transform's
    // 0x4001.
    Driver().changed = 0x10;
    PrepareGeneratedPipeline(nullptr);
    ASSERT_EQ(gUploads.size(), 1u);
    EXPECT_EQ(gUploads[0].opcode, kTint);
    EXPECT_EQ(compat::d3dx9::Compiles().size(), compiles);

    // Rebuilt with the same key: nothing resent unless the mask meets it.
    gUploads.clear();
    Driver().changed = 0x100000;
    PrepareGeneratedPipeline(nullptr);
    EXPECT_TRUE(gUploads.empty());
    EXPECT_EQ(compat::d3dx9::Compiles().size(), compiles);

    // The tint moves to another register (a fragment with constants goes before it): resent.
    static const uintptr_t kMoved[] = {kTint, kTransform};
    mPipeline.vertexList = kMoved;
    Driver().changed = 0x100000;
    PrepareGeneratedPipeline(nullptr);
    // Key order now gives the tint's single constant c4 and the transform c5 to c8. Both starts
    // differ from the earlier 8 and 4, so both are uploaded although the mask meets neither group.
    EXPECT_EQ(GetVertexShaderKey().registers[0], 4u);
    EXPECT_EQ(GetVertexShaderKey().registers[1], 5u);
    EXPECT_EQ(gUploads.size(), 2u);
}

// Ignores the result of each append on purpose: after the transform there is room for 30 tints,
// and the refusal of the others must still reach the caller through the key.
void AppendMany(VertexShaderKey* key)
{
    for (int i = 0; i < 40; ++i)
        AppendVertexOpcode(key, kTint);
}

TEST_F(VertexShaderGeneratorTest, KeyOfMoreThan31OpcodesIsRefused)
{
    static const uintptr_t kList[] = {kTransform, reinterpret_cast<uintptr_t>(&AppendMany)};
    mPipeline.vertexTrigger = 1;
    mPipeline.vertexList = kList;
    mPipeline.vertexCount = 2;
    Driver().changed = 1;
    PrepareGeneratedPipeline(nullptr);
    // An overlong key is dropped whole rather than cut to 31 opcodes, so nothing is compiled,
    // bound or cached for it.
    EXPECT_EQ(GetVertexShaderKey().opcodes[0], 0);
    EXPECT_EQ(Mirror().vertexShader, nullptr);
    EXPECT_TRUE(compat::d3dx9::Compiles().empty());
    EXPECT_EQ(GetVertexShaderKey().cacheCount, 0u);

    // Exactly 31 opcodes is accepted.
    VertexShaderKey& key = GetVertexShaderKey();
    // Starts an empty key, so the appends below count from zero. 31 opcodes and the terminating
    // zero fill the 32 bytes of a key.
    BeginVertexKey();
    for (int i = 0; i < 31; ++i)
        EXPECT_TRUE(AppendVertexOpcode(&key, kTransform));
    EXPECT_FALSE(AppendVertexOpcode(&key, kTransform));
}

// Produces roughly 9600 characters, well past the limit of 8192, and goes on appending after the
// buffer is full.
char* HugeDecl(char* t, uint32_t, uint32_t)
{
    for (int i = 0; i < 300; ++i)
        t = AppendText(t, "float4 Padding________________;\n");
    return t;
}

TEST_F(VertexShaderGeneratorTest, TextOver8192BytesIsRefused)
{
    GetVertexFragmentTables().fragments[kTransform].writeDeclarations = HugeDecl;
    SetKey({kTransform});
    EXPECT_EQ(WriteVertexShaderText(&GetVertexShaderKey(), true), -1);
    EXPECT_TRUE(ShaderTextOverflowed());
    EXPECT_EQ(CompileVertexShader(&GetVertexShaderKey()), nullptr);
    EXPECT_TRUE(compat::d3dx9::Compiles().empty());
    // Even after an overflow the text must end with a zero inside the buffer, otherwise strlen
    // would run beyond it.
    EXPECT_LT(std::strlen(GetShaderText()), kShaderTextSize);
}

TEST_F(VertexShaderGeneratorTest, CacheEvictsTheLeastRecentlyUsedEarliestFirst)
{
    VertexShaderKey& key = GetVertexShaderKey();
    std::vector<IDirect3DVertexShader9*> shaders;
    // 256 keys: the single opcodes 1..255 and {1, 1}; inserted in an unsorted order.
    for (uint32_t i = 0; i < 256; ++i)
    {
        // 97 is odd and so shares no factor with 256, which makes every value occur once: 0, 97,
        // 194, 35 and so on. The value 0 would be an empty key, so {1, 1} stands in for it.
        const uint32_t op = (i * 97) % 256; // a permutation of 0..255
        std::memset(key.opcodes, 0, 32);
        if (op == 0)
        {
            key.opcodes[0] = 1;
            key.opcodes[1] = 1;
        }
        else
            key.opcodes[0] = uint8_t(op);
        // Gives two entries the oldest frame, 3, to test the tie; the others get 10 or more.
        link::FrameCounter() = (op == 50 || op == 100) ? 3 : 10 + op;
        // With no current entry there is nothing to reuse but the cache itself.
        key.currentEntry = nullptr;
        SelectVertexShader();
        ASSERT_NE(Driver().shadow.vertexShader, nullptr);
    }
    ASSERT_EQ(key.cacheCount, 256u);
    const VertexShaderCacheEntry* cache = GetVertexShaderCache();
    // The cache stays sorted as zero-terminated byte strings, which the binary search relies on:
    // {1} comes before {1, 1}, and that before {2}.
    for (uint32_t i = 1; i < 256; ++i)
        ASSERT_LT(std::strcmp(reinterpret_cast<const char*>(cache[i - 1].key), reinterpret_cast<const char*>(cache[i].key)), 0);
    const size_t liveBefore = compat::d3d9::LiveObjectCount(mDevice);

    // A new key evicts op 50 (frame 3, and sorted before op 100 with the same frame).
    std::memset(key.opcodes, 0, 32);
    // {2, 7} belongs at index 3, right after {2}, while the evicted {50} was at index 50. Opcodes
    // 3 to 49 therefore end up one place higher, and the lookups below show that none was lost.
    key.opcodes[0] = 2;
    key.opcodes[1] = 7;
    link::FrameCounter() = 500;
    SelectVertexShader();
    EXPECT_EQ(key.cacheCount, 256u);
    const uint8_t k50[32] = {50};
    const uint8_t k100[32] = {100};
    // A negative result means absent; a found key gives its index, which may be 0.
    EXPECT_LT(SearchVertexShaderCache(key.cacheCount, k50, cache), 0);
    EXPECT_GE(SearchVertexShaderCache(key.cacheCount, k100, cache), 0);
    // Every remaining key is still found, and the evicted shader was released.
    for (uint32_t op = 1; op < 256; ++op)
    {
        const uint8_t k[32] = {uint8_t(op)};
        EXPECT_EQ(SearchVertexShaderCache(key.cacheCount, k, cache) >= 0, op != 50) << op;
    }
    const uint8_t k11[32] = {1, 1};
    const uint8_t k27[32] = {2, 7};
    EXPECT_GE(SearchVertexShaderCache(key.cacheCount, k11, cache), 0);
    EXPECT_GE(SearchVertexShaderCache(key.cacheCount, k27, cache), 0);
    // One shader released (bound nowhere else) and one created.
    EXPECT_EQ(compat::d3d9::LiveObjectCount(mDevice), liveBefore);
}

TEST_F(VertexShaderGeneratorTest, KeysEqualUpToTheTerminatorShareAnEntry)
{
    VertexShaderKey& key = GetVertexShaderKey();
    SetKey({kTransform});
    SelectVertexShader();
    IDirect3DVertexShader9* first = Driver().shadow.vertexShader;
    key.opcodes[2] = 99; // after the terminator
    // Leaves the cache as the only source of the same shader, so the lookup itself must stop
    // comparing at the zero in opcodes[1].
    key.currentEntry = nullptr;
    SelectVertexShader();
    EXPECT_EQ(Driver().shadow.vertexShader, first);
    EXPECT_EQ(key.cacheCount, 1u);
    EXPECT_EQ(compat::d3dx9::Compiles().size(), 1u);
}

TEST_F(VertexShaderGeneratorTest, SearchProbesTheLowerMiddleThenTheHalfTheKeyLiesIn)
{
    VertexShaderCacheEntry entries[8] = {};
    struct Case
    {
        uint8_t key;
        int32_t expected;
    };
    // Overwrites the first key byte of the leading entries and compares results. A missing key
    // gives the complement of its insertion index: 25 among 10 to 50 belongs before index 2, hence
    // ~2. The complement keeps index 0 distinct from a hit, as ~0 is -1.
    auto check = [&](uint32_t count, std::initializer_list<uint8_t> keys, std::initializer_list<Case> cases) {
        uint32_t i = 0;
        for (uint8_t k : keys)
            entries[i++].key[0] = k;
        for (const Case& c : cases) {
            const uint8_t k[32] = {c.key};
            EXPECT_EQ(SearchVertexShaderCache(count, k, entries), c.expected) << int(c.key);
        }
    };
    // In order: what any binary search returns.
    check(5, {10, 20, 30, 40, 50}, {{10, 0}, {30, 2}, {50, 4}, {5, ~0}, {25, ~2}, {55, ~5}, {45, ~4}});
    // Out of order on purpose: what the search returns then shows which entries it probed
    // (lo + ceil(n / 2) - 1 of the range [lo, hi] of n entries), in which order, and how a
    // range of one entry ends. Entries 0 and 2 are never probed for these keys.
    check(7, {60, 10, 70, 20, 50, 30, 40},
          {
              {20, 3},  // 3
              {10, 1},  // 3, then 1 in [0, 2]
              {30, 5},  // 3, then 5 in [4, 6]
              {40, 6},  // 3, 5, then 6 alone
              {60, ~7}, // 3, 5, 6: never entry 0
              {70, ~7}, // the same: never entry 2
              {5, ~0},  // 3, 1, then 0 alone, which is larger
              {25, ~4}, // 3, 5, then 4 alone, which is larger
          });
    // Equal keys: the first probe already matches.
    check(8, {30, 30, 30, 30, 30, 30, 30, 30}, {{30, 3}});
    // With two entries the lower one is probed first: 0 + ceil(2 / 2) - 1 = 0.
    check(2, {30, 30}, {{30, 0}});
    const uint8_t k[32] = {1};
    // The array still holds keys from the checks above, so the count alone must keep the search
    // from reading them.
    EXPECT_EQ(SearchVertexShaderCache(0, k, entries), ~0);
}

TEST_F(VertexShaderGeneratorTest, SuspendAndResumeAroundAReset)
{
    SetKey({kTransform});
    SelectVertexShader();
    IDirect3DVertexShader9* bound = Driver().shadow.vertexShader;
    ASSERT_NE(bound, nullptr);
    // Unbinds the shader, and resuming must bring back the same pointer without another selection
    // in between.
    SuspendVertexShader();
    EXPECT_EQ(Mirror().vertexShader, nullptr);
    ResumeVertexShader();
    EXPECT_EQ(Mirror().vertexShader, bound);
    EXPECT_EQ(Driver().shadow.vertexShader, bound);
}

} // namespace
