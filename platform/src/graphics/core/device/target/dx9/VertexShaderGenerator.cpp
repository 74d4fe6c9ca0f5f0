/*
 * Turns a list of fragment opcodes, the key, into an HLSL vertex shader and binds it.
 * PrepareGeneratedVertexPart drives the steps: it builds the key in gKey, assigns registers, works
 * out the constant groups, selects a shader and uploads constants. WriteVertexShaderText joins the
 * fragment texts from gTables into one program whose working values live in a structure named
 * Current. Key handling, cache and binding come from shared templates, to which VertexKind
 * supplies the vertex-specific calls. gKey, gTables and gCache are single global objects, so one
 * key is worked on at a time.
 */
#include "platform/src/graphics/core/device/target/dx9/VertexShaderGenerator.h"

#include "platform/src/graphics/core/device/target/dx9/ShaderGeneratorCommon.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"

#include <cstring>

namespace tz::graphics {
namespace {

VertexFragmentTables gTables;
VertexShaderKey gKey;
VertexShaderCacheEntry gCache[kShaderCacheSize];

// The cache order for a bare key text (SearchVertexShaderCache).
struct KeyTextOrder
{
    // This and VertexKind::Compare must order entries by the same CompareShaderOpcodes, or a
    // search could miss entries the cache holds.
    int operator()(const VertexShaderCacheEntry& e, const uint8_t* keyText) const
    {
        return CompareShaderOpcodes(e.key, keyText);
    }
};

// The vertex shader kind the shared cache and binding templates work with.
struct VertexKind
{
    using Shader = IDirect3DVertexShader9;
    using Entry = VertexShaderCacheEntry;
    using Key = VertexShaderKey;

    static int Compare(const Entry& e, const Key* key) { return CompareShaderOpcodes(e.key, key->opcodes); }
    static Entry MakeEntry(const Key* key)
    {
        Entry entry{};
        std::memcpy(entry.key, key->opcodes, 32);
        return entry;
    }
    static Shader* Compile(Key* key) { return CompileVertexShader(key); }
    static HRESULT Create(IDirect3DDevice9* device, const uint32_t* code, Shader** shader)
    {
        return device->CreateVertexShader(code, shader);
    }
    static void Set(IDirect3DDevice9* device, Shader* shader) { device->SetVertexShader(shader); }
    // Returned by reference so that the templates can update the record of the bound shader as
    // well as read it.
    static Shader*& Bound() { return link::ShadowVertexShader(); }
};

const char* VertexProfile(uint32_t version)
{
    switch (version)
    {
    case 0x0101: return "vs_1_1";
    case 0x0200: return "vs_2_0";
    case 0x0261: return "vs_2_a";
    case 0x0300: return "vs_3_0";
    // Other versions give null, including the 0 that CompileVertexShader passes when there is no
    // pipeline.
    default: return nullptr;
    }
}

// The members VS_IN, VS_CURRENT and the input copies share: those before the texture
// coordinates (after the position) and those after them.
constexpr ShaderMember kLeadingMembers[] = {
    {0x4, "float4 normal :NORMAL0;\n", "float4 normal;\n", "Current.normal = In.normal;\n"},
    {0x18, "float4 color :COLOR0;\n", "float4 color;\n", "Current.color = In.color;\n"},
};
// Columns: mask, line in VS_IN, line in VS_CURRENT, input copy. The mask is 1 << kind in the
// numbering of the vertex declarations: tangent is kind 19, hence 0x80000. A new member needs the
// bit of its kind.
constexpr ShaderMember kTrailingMembers[] = {
    {0x4000, "int4 indices :BLENDINDICES0;\n", "int4 indices;\n", "Current.indices = In.indices;\n"},
    {0x8000, "float4 weights :BLENDWEIGHT0;\n", "float4 weights;\n", "Current.weights = In.weights;\n"},
    {0x20000, "float4 position2 :POSITION1;\n", "float4 position2;\n", "Current.position2 = In.position2;\n"},
    {0x40000, "float4 normal2 :NORMAL1;\n", "float4 normal2;\n", "Current.normal2 = In.normal2;\n"},
    {0x400000, "int4 indices2 :BLENDINDICES1;\n", "int4 indices2;\n", "Current.indices2 = In.indices2;\n"},
    {0x800000, "float4 weights2 :BLENDWEIGHT1;\n", "float4 weights2;\n", "Current.weights2 = In.weights2;\n"},
    {0x80000, "float4 tangent :TANGENT0;\n", "float4 tangent;\n", "Current.tangent = In.tangent;\n"},
    {0x100000, "float4 binormal :BINORMAL0;\n", "float4 binormal;\n", "Current.binormal = In.binormal;\n"},
    {0x20, "float3 specular :COLOR1;\n", "float3 specular;\n", "Current.specular = In.specular;\n"},
    {0x200000, "float fog :COLOR1;\n", "float fog;\n", "Current.fog = In.fog;\n"},
    {0x10000, "float pointSize :PSIZE;\n", "float pointSize;\n", "Current.pointSize = In.pointSize;\n"},
};

} // namespace

VertexFragmentTables& GetVertexFragmentTables() { return gTables; }
VertexShaderKey& GetVertexShaderKey() { return gKey; }
VertexShaderCacheEntry* GetVertexShaderCache() { return gCache; }

bool AppendVertexOpcode(VertexShaderKey* key, uint8_t opcode) { return AppendShaderOpcode(key, opcode); }

uint32_t BeginVertexKey() { return BeginShaderKey(gKey); }

void AssignVertexRegisters(VertexShaderKey* key) { AssignShaderRegisters(key, gTables, kFirstVertexRegister); }

uint32_t ComputeVertexConstantGroups(VertexShaderKey* key, const void* previous)
{
    return ComputeShaderConstantGroups(key, gTables, *static_cast<const ShaderKeyRecord*>(previous));
}

int32_t SearchVertexShaderCache(uint32_t count, const uint8_t* keyText, const VertexShaderCacheEntry* entries)
{
    return SearchShaderCache(count, keyText, entries, KeyTextOrder{});
}

int32_t WriteVertexShaderText(const VertexShaderKey* key, bool pixelShaders)
{
    const uint32_t count = ShaderOpcodeCount(key->opcodes);
    uint32_t inputs = 0;
    uint32_t outputs = 0;
    uint8_t widths[256];
    uint32_t m = 0;
    // Collects what the fragments read and write, and gives out texture coordinate numbers in
    // opcode order. An opcode with one coordinate of width 2, followed by one with two of width 3,
    // leaves widths at 2, 3, 3 and m at 3.
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t op = key->opcodes[i];
        inputs |= gTables.fragments[op].inputs;
        outputs |= gTables.fragments[op].outputs;
        for (uint32_t n = 0; n < gTables.coordinateCount[op]; ++n)
        {
            if (m >= sizeof widths)
                return -1;
            widths[m++] = gTables.coordinateWidth[op];
        }
    }
    // VS_CURRENT needs a member when a fragment reads it or writes it, so that the bodies can use
    // it in both cases.
    const uint32_t both = inputs | outputs;

    char* t = BeginShaderText();
    // Declarations stand ahead of the structures, at global scope, and are given the register of
    // their opcode, so registers must be assigned before the text is written.
    for (uint32_t i = 0; i < count; ++i)
        if (gTables.fragments[key->opcodes[i]].writeDeclarations)
            t = gTables.fragments[key->opcodes[i]].writeDeclarations(t, key->opcodes[i], key->registers[i]);

    // Input structure.
    t = AppendText(t, "\nstruct VS_IN\n{\n");
    // Bits 0x1 and 0x2 are the kinds for plain and pretransformed positions; both read the one
    // POSITION0 input.
    if (inputs & 0x3)
        t = AppendText(t, "float4 position :POSITION0;\n");
    t = AppendMembers(t, kLeadingMembers, inputs, &ShaderMember::declaration);
    uint32_t inputCoordinates = 0;
    // Coordinate inputs count up from 0 without gaps: inputs of 0xC0 declare texcoord0 and
    // texcoord1, and the loop ends at the first missing bit. The count is kept for the input
    // copies.
    while (inputCoordinates < 8 && (inputs & (0x40u << inputCoordinates)))
    {
        t = AppendFormat(t, "float4 texcoord%d :TEXCOORD%d;\n", int(inputCoordinates), int(inputCoordinates));
        ++inputCoordinates;
    }
    t = AppendMembers(t, kTrailingMembers, inputs, &ShaderMember::declaration);
    t = AppendText(t, "};\n\n");

    // Working structure.
    t = AppendText(t, "struct VS_CURRENT\n{\n");
    t = AppendText(t, "float4 position;\n");
    t = AppendMembers(t, kLeadingMembers, both, &ShaderMember::working);
    for (uint32_t i = 0; i < m; ++i)
        t = AppendFormat(t, "float%d texcoord%d;\n", int(widths[i]), int(i));
    t = AppendMembers(t, kTrailingMembers, both, &ShaderMember::working);
    t = AppendText(t, "};\n\n");

    // Output structure.
    const bool specular = outputs & 0x20;
    const bool fog = outputs & 0x200000;
    t = AppendText(t, "struct VS_OUT\n{\n");
    t = AppendText(t, "float4 position :POSITION;\n");
    if (outputs & 0x18)
        t = AppendText(t, "float4 diffuse :COLOR0;\n");
    for (uint32_t i = 0; i < m; ++i)
        t = AppendFormat(t, "float%d texcoord%d :TEXCOORD%d;\n", int(widths[i]), int(i), int(i));
    // When the device has pixel shaders, specular and fog share the COLOR1 output, with fog in w.
    // Otherwise fog leaves through the FOG semantic, which fixed-function fogging reads.
    if (specular && fog)
    {
        if (pixelShaders)
            t = AppendText(t, "float4 specularAndFog :COLOR1;\n");
        else
        {
            t = AppendText(t, "float3 specular :COLOR1;\n");
            t = AppendText(t, "float fog :FOG;\n");
        }
    }
    else if (specular)
        t = AppendText(t, "float3 specular :COLOR1;\n");
    else if (fog)
        t = AppendText(t, pixelShaders ? "float4 fog :COLOR1;\n" : "float fog :FOG;\n");
    if (outputs & 0x10000)
        t = AppendText(t, "float pointSize :PSIZE;\n");
    t = AppendText(t, "};\n\n");

    t = AppendText(t, "VS_OUT main( VS_IN In )\n{\nVS_CURRENT Current;\nVS_OUT Out;\n\n");

    // Input copies.
    if (inputs & 0x3)
        t = AppendText(t, "Current.position = In.position;\n");
    // Copies go by inputs alone. A member that is just an output has no value until a fragment
    // body sets it.
    t = AppendMembers(t, kLeadingMembers, inputs, &ShaderMember::copy);
    for (uint32_t i = 0; i < inputCoordinates; ++i)
        t = AppendFormat(t, "Current.texcoord%d = In.texcoord%d;\n", int(i), int(i));
    t = AppendMembers(t, kTrailingMembers, inputs, &ShaderMember::copy);

    // Bodies.
    uint32_t c = 0;
    // c is the number of this opcode's first coordinate, 0 and then 1 for the two opcodes with
    // widths 2, 3, 3. It must advance for opcodes without a body too, or later bodies would use
    // the wrong coordinates.
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t op = key->opcodes[i];
        if (gTables.fragments[op].writeBody)
            t = gTables.fragments[op].writeBody(t, op, c);
        c += gTables.coordinateCount[op];
    }

    // Output copies.
    t = AppendText(t, "\n");
    t = AppendText(t, "Out.position = Current.position;\n");
    if (outputs & 0x18)
        t = AppendText(t, "Out.diffuse = Current.color;\n");
    for (uint32_t i = 0; i < m; ++i)
        t = AppendFormat(t, "Out.texcoord%d = Current.texcoord%d;\n", int(i), int(i));
    if (specular && fog)
    {
        if (pixelShaders)
        {
            t = AppendText(t, "Out.specularAndFog.xyz = Current.specular;\n");
            t = AppendText(t, "Out.specularAndFog.w = Current.fog;\n");
        }
        else
        {
            t = AppendText(t, "Out.specular = Current.specular;\n");
            t = AppendText(t, "Out.fog = Current.fog;\n");
        }
    }
    else if (specular)
        t = AppendText(t, "Out.specular = Current.specular;\n");
    else if (fog)
        t = AppendText(t, "Out.fog = Current.fog;\n");
    if (outputs & 0x10000)
        t = AppendText(t, "Out.pointSize = Current.pointSize;\n");

    t = AppendText(t, "\nreturn Out;\n}\n");
    // The appends are not checked one by one; a refused one surfaces here as -1.
    return FinishShaderText(t);
}

IDirect3DVertexShader9* CompileVertexShader(VertexShaderKey* key)
{
    // A key that ran out of room does not describe the full shader, so it is refused before text
    // is written.
    if (key->overflow)
        return nullptr;
    // Direct3D pixel shader versions carry 0xFFFF in the upper half, for example 0xFFFF0200 for
    // 2.0, while 0 stands for no pixel shader support and selects the fixed-function outputs.
    const int32_t length = WriteVertexShaderText(key, link::PixelShaderVersion() > 0xFFFF0000u);
    if (length < 0)
    {
        link::Trace("vertex shader text exceeds 8192 bytes; shader refused\n");
        return nullptr;
    }
    Pipeline* pipeline = link::CurrentPipeline();
    // Just the length is handed on; the text stays in the shared buffer, so nothing may start
    // another text in between.
    return CreateShaderFromText<VertexKind>(uint32_t(length), VertexProfile(pipeline ? pipeline->vertexProfile : 0));
}

IDirect3DVertexShader9* FindVertexShader(VertexShaderKey* key) { return FindShader<VertexKind>(gKey, gCache, key); }

void SelectVertexShader() { SelectShader<VertexKind>(gKey, gCache); }

void UploadVertexFragmentConstants(VertexShaderKey* key, uint32_t changedMask)
{
    UploadShaderFragmentConstants(key, gTables, changedMask);
}

void ResetVertexKey() { ResetShaderKey(gKey); }

void SuspendVertexShader() { SuspendShader<VertexKind>(gKey); }

void ResumeVertexShader() { ResumeShader<VertexKind>(gKey); }

void PrepareGeneratedVertexPart(Pipeline* pipeline)
{
    // A reference, so the groups added below stay in the shared mask and count in the upload test
    // that follows.
    uint32_t& changed = link::ChangedMask();
    if (changed & pipeline->vertexTrigger)
    {
        // The order matters: registers are assigned for the finished opcode list, and selecting a
        // shader may write text that contains those registers.
        BuildShaderKey<VertexProducerFn>(gKey, pipeline->vertexList, pipeline->vertexCount,
                                         "vertex shader key exceeds 31 opcodes; shader refused\n");
        AssignVertexRegisters(&gKey);
        changed |= ComputeVertexConstantGroups(&gKey, &gKey.previous);
        SelectVertexShader();
    }
    // Tested also when the key was not rebuilt, because constants can change without a new shader.
    if (gKey.groups & changed)
        UploadVertexFragmentConstants(&gKey, changed);
}

void ClearVertexShaderCache() { ClearShaderCache(gKey, gCache); }

} // namespace tz::graphics
