#include "platform/src/graphics/core/device/target/dx9/PixelShaderGenerator.h"

#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderCache.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderText.h"

#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"

#include <bitset>
#include <cstring>

namespace tz::graphics {
namespace {

PixelFragmentTables gTables;
PixelShaderKey gKey;
PixelShaderCacheEntry gCache[kShaderCacheSize];

int CompareOpcodes(const uint8_t* a, const uint8_t* b)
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

// Opcode strings first, then the 17 stage bytes as unsigned bytes in order.
int CompareEntry(const PixelShaderCacheEntry& e, const PixelShaderKey* key)
{
    const int c = CompareOpcodes(e.opcodes, key->opcodes);
    if (c != 0)
        return c;
    const int s = std::memcmp(e.stageCoordinates, key->stageCoordinates, kTextureStages);
    return s < 0 ? -1 : s > 0 ? 1 : 0;
}

struct EntryCompare
{
    int operator()(const PixelShaderCacheEntry& e, const PixelShaderKey* key) const { return CompareEntry(e, key); }
};

uint32_t KeyLength(const uint8_t* opcodes)
{
    uint32_t n = 0;
    while (n < 32 && opcodes[n])
        ++n;
    return n;
}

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

} // namespace

PixelFragmentTables& GetPixelFragmentTables() { return gTables; }
PixelShaderKey& GetPixelShaderKey() { return gKey; }
PixelShaderCacheEntry* GetPixelShaderCache() { return gCache; }

bool AppendPixelOpcode(PixelShaderKey* key, uint8_t opcode)
{
    if (key->length >= kMaxShaderOpcodes)
    {
        key->overflow = 1;
        return false;
    }
    key->opcodes[key->length++] = opcode;
    return true;
}

uint32_t BeginPixelKey()
{
    std::memcpy(gKey.previous.opcodes, gKey.opcodes, sizeof gKey.opcodes);
    std::memcpy(gKey.previous.registers, gKey.registers, sizeof gKey.registers);
    gKey.previous.groups = gKey.groups;
    gKey.length = 0;
    gKey.overflow = 0;
    return gKey.groups;
}

void AssignPixelRegisters(PixelShaderKey* key)
{
    uint32_t next = 0;
    for (uint32_t i = 0; i < 32 && key->opcodes[i]; ++i)
    {
        const uint32_t n = gTables.constantCount[key->opcodes[i]];
        key->registers[i] = n ? next : 0;
        next += n;
    }
}

uint32_t ComputePixelConstantGroups(PixelShaderKey* key, const void* previousRecord)
{
    const auto* previous = static_cast<const decltype(PixelShaderKey::previous)*>(previousRecord);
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

int32_t SearchPixelShaderCache(uint32_t count, const PixelShaderKey* key, const PixelShaderCacheEntry* entries)
{
    return SearchShaderCache(count, key, entries, EntryCompare{});
}

int32_t WritePixelShaderText(const PixelShaderKey* key)
{
    const uint32_t count = KeyLength(key->opcodes);
    uint8_t working[kTextureStages];
    std::memcpy(working, key->stageCoordinates, kTextureStages);

    // The coordinate mask: bit v + 5 for coordinate v (numbers up to 255 plus added ones).
    std::bitset<1024> mask;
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
        firstCoordinate[i] = coordinates;
        inputs |= f.inputs;
        outputs |= f.outputs;
        if (f.inputs & 0xFFFF0000u)
        {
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
                if (working[s] == 0)
                {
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
    if (inputs & 0x140)
        t = AppendText(t, "float4 specularAndFog :COLOR1;\n");
    for (uint32_t i = 0; i < coordinates; ++i)
        if (mask.test(i + 6))
            t = AppendFormat(t, "float4 texcoord%d :TEXCOORD%d;\n", int(i), int(i));
    if (inputs & 0x80)
        t = AppendText(t, "int4 indices :BLENDINDICES0;\n");
    t = AppendText(t, "};\n\n");

    t = AppendText(t, "struct PS_CURRENT\n{\n");
    if (outputs & 0x2)
        t = AppendText(t, "float4 color;\n");
    if (outputs & 0x4)
        t = AppendText(t, "float4 color1;\n");
    if (outputs & 0x8)
        t = AppendText(t, "float4 color2;\n");
    if (outputs & 0x10)
        t = AppendText(t, "float4 color3;\n");
    if (outputs & 0x20)
        t = AppendText(t, "float depth;\n");
    t = AppendText(t, "};\n\n");

    t = AppendText(t, "struct PS_OUT\n{\n");
    if (outputs & 0x2)
        t = AppendText(t, "float4 color :COLOR0;\n");
    if (outputs & 0x4)
        t = AppendText(t, "float4 color1 :COLOR1;\n");
    if (outputs & 0x8)
        t = AppendText(t, "float4 color2 :COLOR2;\n");
    if (outputs & 0x10)
        t = AppendText(t, "float4 color3 :COLOR3;\n");
    if (outputs & 0x20)
        t = AppendText(t, "float depth :DEPTH;\n");
    t = AppendText(t, "};\n\n");

    t = AppendText(t, "PS_OUT main( PS_IN In )\n{\nPS_CURRENT Current;\nPS_OUT Out;\n");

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
    if (outputs & 0x2)
        t = AppendText(t, "Out.color = Current.color;\n");
    if (outputs & 0x4)
        t = AppendText(t, "Out.color1 = Current.color1;\n");
    if (outputs & 0x8)
        t = AppendText(t, "Out.color2 = Current.color2;\n");
    if (outputs & 0x10)
        t = AppendText(t, "Out.color3 = Current.color3;\n");
    if (outputs & 0x20)
        t = AppendText(t, "Out.depth = Current.depth;\n");
    t = AppendText(t, "\nreturn Out;\n}\n");
    t = TerminateShaderText(t);
    if (ShaderTextOverflowed())
        return -1;
    return int32_t(t - GetShaderText());
}

IDirect3DPixelShader9* CompilePixelShader(PixelShaderKey* key)
{
    if (key->overflow)
        return nullptr;
    const int32_t length = WritePixelShaderText(key);
    if (length < 0)
    {
        link::Trace("pixel shader text exceeds 8192 bytes; shader refused\n");
        return nullptr;
    }
    Pipeline* pipeline = link::CurrentPipeline();
    const char* profile = PixelProfile(pipeline ? pipeline->pixelProfile : 0);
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
    IDirect3DPixelShader9* shader = nullptr;
    IDirect3DDevice9* device = link::Device();
    if (!device || Failed(device->CreatePixelShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &shader)))
        shader = nullptr;
    code->Release();
    return shader;
}

IDirect3DPixelShader9* FindPixelShader(PixelShaderKey* key)
{
    const int32_t found = SearchPixelShaderCache(gKey.cacheCount, key, gCache);
    if (found >= 0)
    {
        gKey.currentEntry = &gCache[found];
        gKey.currentEntry->lastUsed = link::FrameNumber();
        return gKey.currentEntry->shader;
    }
    IDirect3DPixelShader9* shader = CompilePixelShader(key);
    if (!shader)
        return nullptr;
    PixelShaderCacheEntry entry{};
    std::memcpy(entry.stageCoordinates, key->stageCoordinates, kTextureStages);
    std::memcpy(entry.opcodes, key->opcodes, 32);
    entry.shader = shader;
    entry.lastUsed = link::FrameNumber();
    entry.kept = 0;
    const uint32_t at = InsertShaderCacheEntry(&gKey.cacheCount, gCache, key, entry, EntryCompare{});
    gKey.currentEntry = &gCache[at];
    return shader;
}

void SelectPixelShader()
{
    IDirect3DPixelShader9* shader = nullptr;
    if (gKey.overflow)
        gKey.currentEntry = nullptr;
    else if (gKey.currentEntry && CompareEntry(*gKey.currentEntry, &gKey) == 0)
    {
        gKey.currentEntry->lastUsed = link::FrameNumber();
        shader = gKey.currentEntry->shader;
    }
    else
        shader = FindPixelShader(&gKey);
    IDirect3DPixelShader9*& bound = link::ShadowPixelShader();
    if (shader != bound)
    {
        if (IDirect3DDevice9* device = link::Device())
            device->SetPixelShader(shader);
        bound = shader;
    }
}

void UploadPixelFragmentConstants(PixelShaderKey* key, uint32_t changedMask)
{
    for (uint32_t i = 0; i < 32 && key->opcodes[i]; ++i)
    {
        const uint8_t op = key->opcodes[i];
        if ((gTables.constantGroups[op] & changedMask) && gTables.upload[op])
            gTables.upload[op](op, changedMask, key->registers[i]);
    }
}

void ResetPixelKey()
{
    gKey.opcodes[0] = 0;
    gKey.previous.opcodes[0] = 0;
    gKey.groups = 0;
    gKey.previous.groups = 0;
}

void SuspendPixelShader()
{
    IDirect3DPixelShader9*& bound = link::ShadowPixelShader();
    gKey.savedShader = bound;
    if (bound)
    {
        if (IDirect3DDevice9* device = link::Device())
            device->SetPixelShader(nullptr);
        bound = nullptr;
    }
}

void ResumePixelShader()
{
    IDirect3DPixelShader9*& bound = link::ShadowPixelShader();
    if (gKey.savedShader && gKey.savedShader != bound)
    {
        if (IDirect3DDevice9* device = link::Device())
            device->SetPixelShader(gKey.savedShader);
        bound = gKey.savedShader;
    }
    gKey.savedShader = nullptr;
}

void PrepareGeneratedPixelPart(Pipeline* pipeline)
{
    uint32_t& changed = link::ChangedMask();
    if (changed & pipeline->pixelTrigger)
    {
        BeginPixelKey();
        for (uint32_t i = 0; i < pipeline->pixelCount; ++i)
        {
            const uintptr_t entry = pipeline->pixelList[i];
            if (entry < 256)
                AppendPixelOpcode(&gKey, uint8_t(entry));
            else
                reinterpret_cast<PixelProducerFn>(entry)(&gKey);
        }
        if (gKey.length > kMaxShaderOpcodes)
            gKey.overflow = 1;
        if (gKey.overflow)
        {
            // A key of more than 31 opcodes is refused: no shader, no fragment constants.
            link::Trace("pixel shader key exceeds 31 opcodes; shader refused\n");
            gKey.length = 0;
        }
        gKey.opcodes[gKey.length] = 0;
        AssignPixelRegisters(&gKey);
        changed |= ComputePixelConstantGroups(&gKey, &gKey.previous);
        SelectPixelShader();
    }
    if (gKey.groups & changed)
        UploadPixelFragmentConstants(&gKey, changed);
}

void ClearPixelShaderCache()
{
    for (uint32_t i = 0; i < gKey.cacheCount; ++i)
        if (gCache[i].shader && !gCache[i].kept)
            gCache[i].shader->Release();
    std::memset(static_cast<void*>(gCache), 0, sizeof gCache);
    std::memset(static_cast<void*>(&gKey), 0, sizeof gKey);
}

} // namespace tz::graphics
