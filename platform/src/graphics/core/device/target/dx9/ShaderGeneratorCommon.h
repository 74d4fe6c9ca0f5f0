#pragma once
// What the vertex and the pixel shader generator do alike: building a key from a
// pipeline's list, giving its fragments constant registers and telling which constant
// groups went stale, selecting a shader from the cache (compiling and storing a missing
// one), binding it through the driver's shadow, and writing the structure members a
// shader copies between. Private to the two generators.
//
// The shader-kind templates take a Kind that describes one generator:
//   Shader, Entry, Key                                the shader, cache entry and key types
//   static int Compare(const Entry&, const Key*)      the cache order
//   static Entry MakeEntry(const Key*)                an entry holding the key (no shader yet)
//   static Shader* Compile(Key*)                      writes, compiles and creates the shader
//   static HRESULT Create(IDirect3DDevice9*, const uint32_t* code, Shader**)
//   static void Set(IDirect3DDevice9*, Shader*)       binds a shader on the device
//   static Shader*& Bound()                           the driver's shadow of the bound shader

#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderCache.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderKey.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderText.h"

#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tz::graphics {

// Opcode strings compare as unsigned bytes up to the terminator; the shorter string of a
// common prefix sorts first.
int CompareShaderOpcodes(const uint8_t* a, const uint8_t* b);
// The number of opcodes before the terminator (at most 32).
uint32_t ShaderOpcodeCount(const uint8_t* opcodes);
// Compiles the first length bytes of the shader text for profile with entry point main;
// the code buffer (the caller releases it), or null when the compiler refuses the text.
ID3DXBuffer* CompileShaderText(uint32_t length, const char* profile);

// --- Building the key ------------------------------------------------------------------

// Appends one opcode; refused (the key marked overflowing) past 31 opcodes.
template <class Key>
bool AppendShaderOpcode(Key* key, uint8_t opcode)
{
    if (key->length >= kMaxShaderOpcodes)
    {
        key->overflow = 1;
        return false;
    }
    key->opcodes[key->length++] = opcode;
    return true;
}

// Keeps the key as the previous one and starts an empty key; returns the previous groups.
template <class Key>
uint32_t BeginShaderKey(Key& key)
{
    std::memcpy(key.previous.opcodes, key.opcodes, sizeof key.opcodes);
    std::memcpy(key.previous.registers, key.registers, sizeof key.registers);
    key.previous.groups = key.groups;
    key.length = 0;
    key.overflow = 0;
    return key.groups;
}

template <class Key>
void ResetShaderKey(Key& key)
{
    key.opcodes[0] = 0;
    key.previous.opcodes[0] = 0;
    key.groups = 0;
    key.previous.groups = 0;
}

// Builds key from a pipeline's list (entries below 256 are opcodes, the others Producer
// functions that append to the key) and terminates it. A key of more than 31 opcodes is
// refused with the refusal trace: it is left empty, so no shader and no constants.
template <class Producer, class Key>
void BuildShaderKey(Key& key, const uintptr_t* list, uint32_t count, const char* refusal)
{
    BeginShaderKey(key);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uintptr_t entry = list[i];
        if (entry < 256)
            AppendShaderOpcode(&key, uint8_t(entry));
        else
            reinterpret_cast<Producer>(entry)(&key);
    }
    if (key.length > kMaxShaderOpcodes)
        key.overflow = 1;
    if (key.overflow)
    {
        link::Trace(refusal);
        key.length = 0;
    }
    key.opcodes[key.length] = 0;
}

// Gives each fragment with constants its first register, counting up from first in key
// order; fragments without constants get 0.
template <class Key, class Tables>
void AssignShaderRegisters(Key* key, const Tables& tables, uint32_t first)
{
    uint32_t next = first;
    for (uint32_t i = 0; i < 32 && key->opcodes[i]; ++i)
    {
        const uint32_t n = tables.constantCount[key->opcodes[i]];
        key->registers[i] = n ? next : 0;
        next += n;
    }
}

// Stores the union of the key's constant groups in key->groups and returns the groups to
// upload again: all of them after an empty previous key, else those of fragments that
// were not in the previous key or moved to another register.
template <class Key, class Tables>
uint32_t ComputeShaderConstantGroups(Key* key, const Tables& tables, const ShaderKeyRecord& previous)
{
    uint32_t groups = 0;
    uint32_t result = 0;
    const bool previousEmpty = previous.opcodes[0] == 0;
    for (uint32_t i = 0; i < 32 && key->opcodes[i]; ++i)
    {
        const uint32_t g = tables.constantGroups[key->opcodes[i]];
        if (!g)
            continue;
        groups |= g;
        if (previousEmpty)
            continue;
        int32_t j = -1;
        for (uint32_t k = 0; k < 32 && previous.opcodes[k]; ++k)
            if (previous.opcodes[k] == key->opcodes[i])
            {
                j = int32_t(k);
                break;
            }
        if (j < 0 || previous.registers[j] != key->registers[i])
            result |= g;
    }
    key->groups = groups;
    return previousEmpty ? groups : result;
}

// Calls the upload of every fragment whose constant groups meet changedMask.
template <class Key, class Tables>
void UploadShaderFragmentConstants(const Key* key, const Tables& tables, uint32_t changedMask)
{
    for (uint32_t i = 0; i < 32 && key->opcodes[i]; ++i)
    {
        const uint8_t op = key->opcodes[i];
        if ((tables.constantGroups[op] & changedMask) && tables.upload[op])
            tables.upload[op](op, changedMask, key->registers[i]);
    }
}

// --- Shaders, the cache and binding ----------------------------------------------------------

// Compiles the first length bytes of the shader text and creates the shader on the device;
// null when the compiler refuses the text or there is no device.
template <class Kind>
typename Kind::Shader* CreateShaderFromText(uint32_t length, const char* profile)
{
    ID3DXBuffer* code = CompileShaderText(length, profile);
    if (!code)
        return nullptr;
    typename Kind::Shader* shader = nullptr;
    IDirect3DDevice9* device = link::Device();
    if (!device || Failed(Kind::Create(device, static_cast<const uint32_t*>(code->GetBufferPointer()), &shader)))
        shader = nullptr;
    code->Release();
    return shader;
}

// The shader of key from the cache; a missing one is compiled and stored (with a full
// cache the least recently used entry goes). The entry found or stored becomes state's
// current entry; null, leaving the current entry, when the shader cannot be made.
template <class Kind>
typename Kind::Shader* FindShader(typename Kind::Key& state, typename Kind::Entry* cache, typename Kind::Key* key)
{
    const int32_t found = SearchShaderCache(state.cacheCount, key, cache, &Kind::Compare);
    if (found >= 0)
    {
        state.currentEntry = &cache[found];
        state.currentEntry->lastUsed = link::FrameNumber();
        return state.currentEntry->shader;
    }
    typename Kind::Shader* shader = Kind::Compile(key);
    if (!shader)
        return nullptr;
    typename Kind::Entry entry = Kind::MakeEntry(key);
    entry.shader = shader;
    entry.lastUsed = link::FrameNumber();
    entry.kept = 0;
    const uint32_t at = InsertShaderCacheEntry(&state.cacheCount, cache, key, entry, &Kind::Compare);
    state.currentEntry = &cache[at];
    return shader;
}

// Binds shader on the device unless the shadow already holds it.
template <class Kind>
void BindShader(typename Kind::Shader* shader)
{
    typename Kind::Shader*& bound = Kind::Bound();
    if (shader != bound)
    {
        if (IDirect3DDevice9* device = link::Device())
            Kind::Set(device, shader);
        bound = shader;
    }
}

// Binds the shader of the key (none for a refused key): the current entry when it still
// matches, else the one FindShader gives.
template <class Kind>
void SelectShader(typename Kind::Key& key, typename Kind::Entry* cache)
{
    typename Kind::Shader* shader = nullptr;
    if (key.overflow)
        key.currentEntry = nullptr;
    else if (key.currentEntry && Kind::Compare(*key.currentEntry, &key) == 0)
    {
        key.currentEntry->lastUsed = link::FrameNumber();
        shader = key.currentEntry->shader;
    }
    else
        shader = FindShader<Kind>(key, cache, &key);
    BindShader<Kind>(shader);
}

// Unbinds the shader, keeping it in the key for ResumeShader.
template <class Kind>
void SuspendShader(typename Kind::Key& key)
{
    key.savedShader = Kind::Bound();
    BindShader<Kind>(nullptr);
}

template <class Kind>
void ResumeShader(typename Kind::Key& key)
{
    if (key.savedShader)
        BindShader<Kind>(key.savedShader);
    key.savedShader = nullptr;
}

// Releases every cached shader not kept and empties the cache and the key.
template <class Key, class Entry>
void ClearShaderCache(Key& key, Entry (&cache)[kShaderCacheSize])
{
    for (uint32_t i = 0; i < key.cacheCount; ++i)
        if (cache[i].shader && !cache[i].kept)
            cache[i].shader->Release();
    std::memset(static_cast<void*>(cache), 0, sizeof cache);
    std::memset(static_cast<void*>(&key), 0, sizeof key);
}

// --- Text ----------------------------------------------------------------------------------

// One member of the structures a generated shader copies between: its declaration in the
// structure with semantics (VS_IN, PS_OUT), its declaration in the working structure
// (VS_CURRENT, PS_CURRENT) and the statement that copies it; written when the fragments'
// bits meet bits.
struct ShaderMember
{
    uint32_t bits;
    const char* declaration;
    const char* working;
    const char* copy;
};

// Appends the chosen text of each member whose bits meet bits, in table order.
template <size_t N>
char* AppendMembers(char* end, const ShaderMember (&members)[N], uint32_t bits, const char* ShaderMember::*text)
{
    for (const ShaderMember& member : members)
        if (bits & member.bits)
            end = AppendText(end, member.*text);
    return end;
}

} // namespace tz::graphics
