/*
 * Turns a key of fragment opcodes into a bound HLSL pixel shader and its constants.
 * PrepareGeneratedPixelPart drives the work: when a trigger bit has changed it rebuilds the global
 * key, assigns registers, finds the constant groups and selects a shader, and then it uploads the
 * constants whose groups changed. Selection runs through templates shared by shader kinds;
 * PixelKind gives them the pixel-specific steps, and its Compile leads back to
 * WritePixelShaderText. The tables, key and cache are single global objects, and the fragment
 * tables must be filled before a key is turned into text.
 */
#include "platform/src/graphics/core/device/target/dx9/PixelShaderGenerator.h"

#include "platform/src/graphics/core/device/target/dx9/ShaderGeneratorCommon.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"

#include <bitset>
#include <cstring>

namespace tz::graphics {
namespace {

PixelFragmentTables gTables;
PixelShaderKey gKey;
PixelShaderCacheEntry gCache[kShaderCacheSize];

// The pixel shader kind the shared cache and binding templates work with.
struct PixelKind
{
    using Shader = IDirect3DPixelShader9;
    using Entry = PixelShaderCacheEntry;
    using Key = PixelShaderKey;

    // Opcode strings first, then the 17 stage bytes as unsigned bytes in order.
    static int Compare(const Entry& e, const Key* key)
    {
        // This order is the one the cache is searched by, so a change here must also hold for the
        // way entries are sorted in.
        const int c = CompareShaderOpcodes(e.opcodes, key->opcodes);
        if (c != 0)
            return c;
        const int s = std::memcmp(e.stageCoordinates, key->stageCoordinates, kTextureStages);
        return s < 0 ? -1 : s > 0 ? 1 : 0;
    }
    static Entry MakeEntry(const Key* key)
    {
        // Value-initialised, so the shader pointer and the usage fields start at zero.
        Entry entry{};
        std::memcpy(entry.stageCoordinates, key->stageCoordinates, kTextureStages);
        std::memcpy(entry.opcodes, key->opcodes, 32);
        return entry;
    }
    static Shader* Compile(Key* key) { return CompilePixelShader(key); }
    static HRESULT Create(IDirect3DDevice9* device, const uint32_t* code, Shader** shader)
    {
        return device->CreatePixelShader(code, shader);
    }
    static void Set(IDirect3DDevice9* device, Shader* shader) { device->SetPixelShader(shader); }
    // Returned by reference so that the templates can both compare and replace the shader recorded
    // as bound.
    static Shader*& Bound() { return link::ShadowPixelShader(); }
};

// The high byte is the major version and the low byte the minor one; 0x0261 ends in the character
// code of 'a', hence ps_2_a. An unknown version, including 0, gives null.
const char* PixelProfile(uint32_t version)
{
    switch (version)
    {
    case 0x0101: return "ps_1_1";
    case 0x0102: return "ps_1_2";
    case 0x0103: return "ps_1_3";
    case 0x0104: return "ps_1_4";
    case 0x0200: return "ps_2_0";
    case 0x0261: return "ps_2_a";
    case 0x0300: return "ps_3_0";
    default: return nullptr;
    }
}

// The outputs: declared in PS_OUT and PS_CURRENT, copied from Current to Out.
constexpr ShaderMember kOutputs[] = {
    {0x2, "float4 color :COLOR0;\n", "float4 color;\n", "Out.color = Current.color;\n"},
    {0x4, "float4 color1 :COLOR1;\n", "float4 color1;\n", "Out.color1 = Current.color1;\n"},
    {0x8, "float4 color2 :COLOR2;\n", "float4 color2;\n", "Out.color2 = Current.color2;\n"},
    {0x10, "float4 color3 :COLOR3;\n", "float4 color3;\n", "Out.color3 = Current.color3;\n"},
    {0x20, "float depth :DEPTH;\n", "float depth;\n", "Out.depth = Current.depth;\n"},
};

} // namespace

PixelFragmentTables& GetPixelFragmentTables() { return gTables; }
PixelShaderKey& GetPixelShaderKey() { return gKey; }
PixelShaderCacheEntry* GetPixelShaderCache() { return gCache; }

bool AppendPixelOpcode(PixelShaderKey* key, uint8_t opcode) { return AppendShaderOpcode(key, opcode); }

uint32_t BeginPixelKey() { return BeginShaderKey(gKey); }

void AssignPixelRegisters(PixelShaderKey* key) { AssignShaderRegisters(key, gTables, 0); }

uint32_t ComputePixelConstantGroups(PixelShaderKey* key, const void* previous)
{
    return ComputeShaderConstantGroups(key, gTables, *static_cast<const ShaderKeyRecord*>(previous));
}

int32_t SearchPixelShaderCache(uint32_t count, const PixelShaderKey* key, const PixelShaderCacheEntry* entries)
{
    return SearchShaderCache(count, key, entries, &PixelKind::Compare);
}

// Works in two passes over the opcodes. The first gathers inputs and outputs, hands out texture
// coordinates and writes the declarations; the second writes the bodies with the coordinates and
// stages found before. Running out of coordinate numbers also returns -1.
int32_t WritePixelShaderText(const PixelShaderKey* key)
{
    const uint32_t count = ShaderOpcodeCount(key->opcodes);
    uint8_t working[kTextureStages];
    // Coordinates are handed out in a copy, because the key's own bytes are part of what the cache
    // compares.
    std::memcpy(working, key->stageCoordinates, kTextureStages);

    // The coordinate mask: bit v + 5 for coordinate v (numbers up to 255 plus added ones).
    std::bitset<1024> mask;
    // Coordinate numbers start at 1, and 0 means none. This finds the highest number the key
    // names, so that added ones follow it.
    uint32_t coordinates = 0;
    for (uint32_t s = 0; s < kTextureStages; ++s)
        if (working[s])
        {
            mask.set(working[s] + 5u);
            if (working[s] > coordinates)
                coordinates = working[s];
        }

    uint32_t inputs = 0;
    uint32_t outputs = 0;
    uint32_t firstCoordinate[32] = {};
    uint32_t firstStage = 0;
    char* t = BeginShaderText();
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t op = key->opcodes[i];
        const PixelFragment& f = gTables.fragments[op];
        // Taken before this fragment adds its own. With 2 coordinates so far, the next is number
        // 3, declared as texcoord2, so the stored 2 is already the index in the name.
        firstCoordinate[i] = coordinates;
        inputs |= f.inputs;
        outputs |= f.outputs;
        if (f.inputs & 0xFFFF0000u)
        {
            // The fragment asks for k coordinates of its own, not tied to stages. With 2 in use
            // and k = 2, bits 8 and 9 are set, which declares texcoord2 and texcoord3, and the
            // count becomes 4.
            const uint32_t k = (f.inputs >> 16) & 0xFF;
            for (uint32_t b = coordinates + 6; b <= coordinates + k + 5; ++b)
                mask.set(b);
            coordinates += k;
        }
        else
        {
            for (uint32_t j = 0; j < gTables.stageCount[op]; ++j)
            {
                const uint32_t s = firstStage + j;
                if (s >= kTextureStages)
                    break; // stages beyond the 17 are not sampled
                // A stage that already names a coordinate keeps it, so several stages can share
                // one; the rest get the next number.
                if (working[s] == 0)
                {
                    // A stage stores its number in one byte, so 255 is the last that fits.
                    if (coordinates >= 255)
                        return -1;
                    ++coordinates;
                    working[s] = uint8_t(coordinates);
                    mask.set(coordinates + 5);
                }
            }
        }
        if (f.writeDeclarations)
            t = f.writeDeclarations(t, op, key->registers[i], firstStage);
        // Advances even when the fragment declared its own coordinates, to keep later fragments on
        // their stages.
        firstStage += gTables.stageCount[op];
    }

    t = AppendText(t, "\nstruct PS_IN\n{\n");
    if (inputs & 0x2)
        t = AppendText(t, "float4 position :POSITION0;\n");
    if (inputs & 0x4)
        t = AppendText(t, "float3 normal :NORMAL0;\n");
    if (inputs & 0x8)
        t = AppendText(t, "float3 tangent :TANGENT0;\n");
    if (inputs & 0x10)
        t = AppendText(t, "float3 binormal :BINORMAL0;\n");
    if (inputs & 0x20)
        t = AppendText(t, "float4 color :COLOR0;\n");
    // Bits 0x40 and 0x100 share one member, tested together so that it is declared once.
    if (inputs & 0x140)
        t = AppendText(t, "float4 specularAndFog :COLOR1;\n");
    // Unused numbers are skipped: with numbers 1 and 3 in use, texcoord0 and texcoord2 are
    // declared.
    for (uint32_t i = 0; i < coordinates; ++i)
        if (mask.test(i + 6))
            t = AppendFormat(t, "float4 texcoord%d :TEXCOORD%d;\n", int(i), int(i));
    if (inputs & 0x80)
        t = AppendText(t, "int4 indices :BLENDINDICES0;\n");
    t = AppendText(t, "};\n\n");

    t = AppendText(t, "struct PS_CURRENT\n{\n");
    t = AppendMembers(t, kOutputs, outputs, &ShaderMember::working);
    t = AppendText(t, "};\n\n");

    t = AppendText(t, "struct PS_OUT\n{\n");
    t = AppendMembers(t, kOutputs, outputs, &ShaderMember::declaration);
    t = AppendText(t, "};\n\n");

    t = AppendText(t, "PS_OUT main( PS_IN In )\n{\nPS_CURRENT Current;\nPS_OUT Out;\n");

    // Counted again from zero, so a body gets the same first stage as its declarations did.
    firstStage = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t op = key->opcodes[i];
        const PixelBodyContext context{op, firstCoordinate[i], firstStage, working};
        if (gTables.fragments[op].writeBody)
            t = gTables.fragments[op].writeBody(t, &context);
        firstStage += gTables.stageCount[op];
    }

    t = AppendText(t, "\n");
    // Copied after the last body, so a later fragment can still change what an earlier one left in
    // Current.
    t = AppendMembers(t, kOutputs, outputs, &ShaderMember::copy);
    t = AppendText(t, "\nreturn Out;\n}\n");
    return FinishShaderText(t);
}

IDirect3DPixelShader9* CompilePixelShader(PixelShaderKey* key)
{
    // An overflowed key does not hold its full opcode string, so a shader built from it would lack
    // fragments.
    if (key->overflow)
        return nullptr;
    const int32_t length = WritePixelShaderText(key);
    if (length < 0)
    {
        link::Trace("pixel shader text exceeds 8192 bytes; shader refused\n");
        return nullptr;
    }
    Pipeline* pipeline = link::CurrentPipeline();
    return CreateShaderFromText<PixelKind>(uint32_t(length), PixelProfile(pipeline ? pipeline->pixelProfile : 0));
}

IDirect3DPixelShader9* FindPixelShader(PixelShaderKey* key) { return FindShader<PixelKind>(gKey, gCache, key); }

void SelectPixelShader() { SelectShader<PixelKind>(gKey, gCache); }

void UploadPixelFragmentConstants(PixelShaderKey* key, uint32_t changedMask)
{
    UploadShaderFragmentConstants(key, gTables, changedMask);
}

void ResetPixelKey() { ResetShaderKey(gKey); }

void SuspendPixelShader() { SuspendShader<PixelKind>(gKey); }

void ResumePixelShader() { ResumeShader<PixelKind>(gKey); }

void PrepareGeneratedPixelPart(Pipeline* pipeline)
{
    uint32_t& changed = link::ChangedMask();
    if (changed & pipeline->pixelTrigger)
    {
        // Registers depend on the opcodes, and constant groups and selection on the finished key,
        // so these steps keep their order.
        BuildShaderKey<PixelProducerFn>(gKey, pipeline->pixelList, pipeline->pixelCount,
                                        "pixel shader key exceeds 31 opcodes; shader refused\n");
        AssignPixelRegisters(&gKey);
        // Added to the shared mask before the test below, so the new shader's constants go up in
        // this same call.
        changed |= ComputePixelConstantGroups(&gKey, &gKey.previous);
        SelectPixelShader();
    }
    // Runs without a rebuild too, for when constants changed but the shader did not.
    if (gKey.groups & changed)
        UploadPixelFragmentConstants(&gKey, changed);
}

void ClearPixelShaderCache() { ClearShaderCache(gKey, gCache); }

} // namespace tz::graphics
