#include "platform/src/graphics/core/device/target/dx9/VertexShaderGenerator.h"

#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderCache.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderText.h"

#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"

#include <cstring>

namespace tz::graphics {
namespace {

VertexFragmentTables gTables;
VertexShaderKey gKey;
VertexShaderCacheEntry gCache[kShaderCacheSize];

// Key texts compare as unsigned bytes up to the terminator; the shorter string of a
// common prefix sorts first.
int CompareKeyText(const uint8_t* a, const uint8_t* b)
{
    for (uint32_t i = 0; i < 32; ++i)
    {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0)
            return 0;
    }
    return 0;
}

struct EntryCompare
{
    int operator()(const VertexShaderCacheEntry& e, const uint8_t* key) const { return CompareKeyText(e.key, key); }
};

uint32_t KeyLength(const uint8_t* opcodes)
{
    uint32_t n = 0;
    while (n < 32 && opcodes[n])
        ++n;
    return n;
}

const char* VertexProfile(uint32_t version)
{
    switch (version)
    {
    case 0x0101: return "vs_1_1";
    case 0x0200: return "vs_2_0";
    case 0x0261: return "vs_2_a";
    case 0x0300: return "vs_3_0";
    default: return nullptr;
    }
}

} // namespace

VertexFragmentTables& GetVertexFragmentTables() { return gTables; }
VertexShaderKey& GetVertexShaderKey() { return gKey; }
VertexShaderCacheEntry* GetVertexShaderCache() { return gCache; }

bool AppendVertexOpcode(VertexShaderKey* key, uint8_t opcode)
{
    if (key->length >= kMaxShaderOpcodes)
    {
        key->overflow = 1;
        return false;
    }
    key->opcodes[key->length++] = opcode;
    return true;
}

uint32_t BeginVertexKey()
{
    std::memcpy(gKey.previous.opcodes, gKey.opcodes, sizeof gKey.opcodes);
    std::memcpy(gKey.previous.registers, gKey.registers, sizeof gKey.registers);
    gKey.previous.groups = gKey.groups;
    gKey.length = 0;
    gKey.overflow = 0;
    return gKey.groups;
}

void AssignVertexRegisters(VertexShaderKey* key)
{
    uint32_t next = kFirstVertexRegister;
    for (uint32_t i = 0; i < 32 && key->opcodes[i]; ++i)
    {
        const uint32_t n = gTables.constantCount[key->opcodes[i]];
        key->registers[i] = n ? next : 0;
        next += n;
    }
}

uint32_t ComputeVertexConstantGroups(VertexShaderKey* key, const void* previousRecord)
{
    const auto* previous = static_cast<const decltype(VertexShaderKey::previous)*>(previousRecord);
    uint32_t groups = 0;
    uint32_t result = 0;
    const bool previousEmpty = previous->opcodes[0] == 0;
    for (uint32_t i = 0; i < 32 && key->opcodes[i]; ++i)
    {
        const uint32_t g = gTables.constantGroups[key->opcodes[i]];
        if (!g)
            continue;
        groups |= g;
        if (previousEmpty)
            continue;
        int32_t j = -1;
        for (uint32_t k = 0; k < 32 && previous->opcodes[k]; ++k)
            if (previous->opcodes[k] == key->opcodes[i])
            {
                j = int32_t(k);
                break;
            }
        if (j < 0 || previous->registers[j] != key->registers[i])
            result |= g;
    }
    key->groups = groups;
    return previousEmpty ? groups : result;
}

int32_t SearchVertexShaderCache(uint32_t count, const uint8_t* keyText, const VertexShaderCacheEntry* entries)
{
    return SearchShaderCache(count, keyText, entries, EntryCompare{});
}

int32_t WriteVertexShaderText(const VertexShaderKey* key, bool pixelShaders)
{
    const uint32_t count = KeyLength(key->opcodes);
    uint32_t inputs = 0;
    uint32_t outputs = 0;
    uint8_t widths[256];
    uint32_t m = 0;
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
    const uint32_t both = inputs | outputs;

    char* t = BeginShaderText();
    for (uint32_t i = 0; i < count; ++i)
        if (gTables.fragments[key->opcodes[i]].writeDeclarations)
            t = gTables.fragments[key->opcodes[i]].writeDeclarations(t, key->opcodes[i], key->registers[i]);

    // Input structure.
    t = AppendText(t, "\nstruct VS_IN\n{\n");
    if (inputs & 0x3)
        t = AppendText(t, "float4 position :POSITION0;\n");
    if (inputs & 0x4)
        t = AppendText(t, "float4 normal :NORMAL0;\n");
    if (inputs & 0x18)
        t = AppendText(t, "float4 color :COLOR0;\n");
    uint32_t inputCoordinates = 0;
    while (inputCoordinates < 8 && (inputs & (0x40u << inputCoordinates)))
    {
        t = AppendFormat(t, "float4 texcoord%d :TEXCOORD%d;\n", int(inputCoordinates), int(inputCoordinates));
        ++inputCoordinates;
    }
    if (inputs & 0x4000)
        t = AppendText(t, "int4 indices :BLENDINDICES0;\n");
    if (inputs & 0x8000)
        t = AppendText(t, "float4 weights :BLENDWEIGHT0;\n");
    if (inputs & 0x20000)
        t = AppendText(t, "float4 position2 :POSITION1;\n");
    if (inputs & 0x40000)
        t = AppendText(t, "float4 normal2 :NORMAL1;\n");
    if (inputs & 0x400000)
        t = AppendText(t, "int4 indices2 :BLENDINDICES1;\n");
    if (inputs & 0x800000)
        t = AppendText(t, "float4 weights2 :BLENDWEIGHT1;\n");
    if (inputs & 0x80000)
        t = AppendText(t, "float4 tangent :TANGENT0;\n");
    if (inputs & 0x100000)
        t = AppendText(t, "float4 binormal :BINORMAL0;\n");
    if (inputs & 0x20)
        t = AppendText(t, "float3 specular :COLOR1;\n");
    if (inputs & 0x200000)
        t = AppendText(t, "float fog :COLOR1;\n");
    if (inputs & 0x10000)
        t = AppendText(t, "float pointSize :PSIZE;\n");
    t = AppendText(t, "};\n\n");

    // Working structure.
    t = AppendText(t, "struct VS_CURRENT\n{\n");
    t = AppendText(t, "float4 position;\n");
    if (both & 0x4)
        t = AppendText(t, "float4 normal;\n");
    if (both & 0x18)
        t = AppendText(t, "float4 color;\n");
    for (uint32_t i = 0; i < m; ++i)
        t = AppendFormat(t, "float%d texcoord%d;\n", int(widths[i]), int(i));
    if (both & 0x4000)
        t = AppendText(t, "int4 indices;\n");
    if (both & 0x8000)
        t = AppendText(t, "float4 weights;\n");
    if (both & 0x20000)
        t = AppendText(t, "float4 position2;\n");
    if (both & 0x40000)
        t = AppendText(t, "float4 normal2;\n");
    if (both & 0x400000)
        t = AppendText(t, "int4 indices2;\n");
    if (both & 0x800000)
        t = AppendText(t, "float4 weights2;\n");
    if (both & 0x80000)
        t = AppendText(t, "float4 tangent;\n");
    if (both & 0x100000)
        t = AppendText(t, "float4 binormal;\n");
    if (both & 0x20)
        t = AppendText(t, "float3 specular;\n");
    if (both & 0x200000)
        t = AppendText(t, "float fog;\n");
    if (both & 0x10000)
        t = AppendText(t, "float pointSize;\n");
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
    if (inputs & 0x4)
        t = AppendText(t, "Current.normal = In.normal;\n");
    if (inputs & 0x18)
        t = AppendText(t, "Current.color = In.color;\n");
    for (uint32_t i = 0; i < inputCoordinates; ++i)
        t = AppendFormat(t, "Current.texcoord%d = In.texcoord%d;\n", int(i), int(i));
    if (inputs & 0x4000)
        t = AppendText(t, "Current.indices = In.indices;\n");
    if (inputs & 0x8000)
        t = AppendText(t, "Current.weights = In.weights;\n");
    if (inputs & 0x20000)
        t = AppendText(t, "Current.position2 = In.position2;\n");
    if (inputs & 0x40000)
        t = AppendText(t, "Current.normal2 = In.normal2;\n");
    if (inputs & 0x400000)
        t = AppendText(t, "Current.indices2 = In.indices2;\n");
    if (inputs & 0x800000)
        t = AppendText(t, "Current.weights2 = In.weights2;\n");
    if (inputs & 0x80000)
        t = AppendText(t, "Current.tangent = In.tangent;\n");
    if (inputs & 0x100000)
        t = AppendText(t, "Current.binormal = In.binormal;\n");
    if (inputs & 0x20)
        t = AppendText(t, "Current.specular = In.specular;\n");
    if (inputs & 0x200000)
        t = AppendText(t, "Current.fog = In.fog;\n");
    if (inputs & 0x10000)
        t = AppendText(t, "Current.pointSize = In.pointSize;\n");

    // Bodies.
    uint32_t c = 0;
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
    t = TerminateShaderText(t);
    if (ShaderTextOverflowed())
        return -1;
    return int32_t(t - GetShaderText());
}

IDirect3DVertexShader9* CompileVertexShader(VertexShaderKey* key)
{
    if (key->overflow)
        return nullptr;
    const int32_t length = WriteVertexShaderText(key, link::PixelShaderVersion() > 0xFFFF0000u);
    if (length < 0)
    {
        link::Trace("vertex shader text exceeds 8192 bytes; shader refused\n");
        return nullptr;
    }
    Pipeline* pipeline = link::CurrentPipeline();
    const char* profile = VertexProfile(pipeline ? pipeline->vertexProfile : 0);
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* messages = nullptr;
    const HRESULT hr = D3DXCompileShader(GetShaderText(), uint32_t(length), nullptr, nullptr, "main", profile,
                                         D3DXSHADER_SKIPVALIDATION, &code, &messages, nullptr);
    if (messages)
        messages->Release();
    if (Failed(hr) || !code)
    {
        if (code)
            code->Release();
        return nullptr;
    }
    IDirect3DVertexShader9* shader = nullptr;
    IDirect3DDevice9* device = link::Device();
    if (!device || Failed(device->CreateVertexShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &shader)))
        shader = nullptr;
    code->Release();
    return shader;
}

IDirect3DVertexShader9* FindVertexShader(VertexShaderKey* key)
{
    const int32_t found = SearchVertexShaderCache(gKey.cacheCount, key->opcodes, gCache);
    if (found >= 0)
    {
        gKey.currentEntry = &gCache[found];
        gKey.currentEntry->lastUsed = link::FrameNumber();
        return gKey.currentEntry->shader;
    }
    IDirect3DVertexShader9* shader = CompileVertexShader(key);
    if (!shader)
        return nullptr;
    VertexShaderCacheEntry entry{};
    std::memcpy(entry.key, key->opcodes, 32);
    entry.shader = shader;
    entry.lastUsed = link::FrameNumber();
    entry.kept = 0;
    const uint32_t at = InsertShaderCacheEntry(&gKey.cacheCount, gCache, key->opcodes, entry, EntryCompare{});
    gKey.currentEntry = &gCache[at];
    return shader;
}

void SelectVertexShader()
{
    IDirect3DVertexShader9* shader = nullptr;
    if (gKey.overflow)
        gKey.currentEntry = nullptr;
    else if (gKey.currentEntry && CompareKeyText(gKey.currentEntry->key, gKey.opcodes) == 0)
    {
        gKey.currentEntry->lastUsed = link::FrameNumber();
        shader = gKey.currentEntry->shader;
    }
    else
        shader = FindVertexShader(&gKey);
    IDirect3DVertexShader9*& bound = link::ShadowVertexShader();
    if (shader != bound)
    {
        if (IDirect3DDevice9* device = link::Device())
            device->SetVertexShader(shader);
        bound = shader;
    }
}

void UploadVertexFragmentConstants(VertexShaderKey* key, uint32_t changedMask)
{
    for (uint32_t i = 0; i < 32 && key->opcodes[i]; ++i)
    {
        const uint8_t op = key->opcodes[i];
        if ((gTables.constantGroups[op] & changedMask) && gTables.upload[op])
            gTables.upload[op](op, changedMask, key->registers[i]);
    }
}

void ResetVertexKey()
{
    gKey.opcodes[0] = 0;
    gKey.previous.opcodes[0] = 0;
    gKey.groups = 0;
    gKey.previous.groups = 0;
}

void SuspendVertexShader()
{
    IDirect3DVertexShader9*& bound = link::ShadowVertexShader();
    gKey.savedShader = bound;
    if (bound)
    {
        if (IDirect3DDevice9* device = link::Device())
            device->SetVertexShader(nullptr);
        bound = nullptr;
    }
}

void ResumeVertexShader()
{
    IDirect3DVertexShader9*& bound = link::ShadowVertexShader();
    if (gKey.savedShader && gKey.savedShader != bound)
    {
        if (IDirect3DDevice9* device = link::Device())
            device->SetVertexShader(gKey.savedShader);
        bound = gKey.savedShader;
    }
    gKey.savedShader = nullptr;
}

void PrepareGeneratedVertexPart(Pipeline* pipeline)
{
    uint32_t& changed = link::ChangedMask();
    if (changed & pipeline->vertexTrigger)
    {
        BeginVertexKey();
        for (uint32_t i = 0; i < pipeline->vertexCount; ++i)
        {
            const uintptr_t entry = pipeline->vertexList[i];
            if (entry < 256)
                AppendVertexOpcode(&gKey, uint8_t(entry));
            else
                reinterpret_cast<VertexProducerFn>(entry)(&gKey);
        }
        if (gKey.length > kMaxShaderOpcodes)
            gKey.overflow = 1;
        if (gKey.overflow)
        {
            // A key of more than 31 opcodes is refused: no shader, no fragment constants.
            link::Trace("vertex shader key exceeds 31 opcodes; shader refused\n");
            gKey.length = 0;
        }
        gKey.opcodes[gKey.length] = 0;
        AssignVertexRegisters(&gKey);
        changed |= ComputeVertexConstantGroups(&gKey, &gKey.previous);
        SelectVertexShader();
    }
    if (gKey.groups & changed)
        UploadVertexFragmentConstants(&gKey, changed);
}

void ClearVertexShaderCache()
{
    for (uint32_t i = 0; i < gKey.cacheCount; ++i)
        if (gCache[i].shader && !gCache[i].kept)
            gCache[i].shader->Release();
    std::memset(static_cast<void*>(gCache), 0, sizeof gCache);
    std::memset(static_cast<void*>(&gKey), 0, sizeof gKey);
}

} // namespace tz::graphics
