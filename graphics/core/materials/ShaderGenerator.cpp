/*
 * Builds shaders at run time from lists of fragments and keeps them in one sorted cache per stage.
 * A selector turns the rules of the current pass into a key of fragment ids. The key is looked up
 * in the cache, and on a miss the fragments are written as HLSL into a shared text buffer,
 * compiled and stored with the uniform bindings they use. The chosen entry becomes the cache's
 * current one, and the constant upload works from that, so selection has to come first. Caches can
 * also be saved as stored entries and loaded again. Device calls are skipped when the shadow state
 * already holds the shader.
 */
#include "graphics/core/materials/ShaderGenerator.h"

#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/GeneratedShader.h"
#include "graphics/core/materials/IFragmentSelector.h"
#include "graphics/core/materials/ShaderFragments.h"
#include "graphics/core/system/ShaderHelpers.h"
#include "graphics/core/textures/Texture.h"

#include "compat/d3d9/ShaderRecord.h"
#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderText.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Materials {

using tz::graphics::AppendFormat;
using tz::graphics::AppendText;

namespace {

// Not owned: the generator's destructor clears it if it points to that object.
cShaderGenerator* gGenerator = nullptr;

// Vertex attribute bits.
constexpr uint32_t kVPosition = 0x3, kVNormal = 0x4, kVColor = 0x18, kVColor1 = 0x20, kVTexCoord0 = 0x40,
                   kVIndices = 0x4000, kVWeights = 0x8000, kVPointSize = 0x10000, kVPosition2 = 0x20000,
                   kVNormal2 = 0x40000, kVTangent = 0x80000, kVBinormal = 0x100000, kVFog = 0x200000,
                   kVIndices2 = 0x400000, kVWeights2 = 0x800000;
// Pixel input bits.
constexpr uint32_t kPPosition = 0x2, kPNormal = 0x4, kPTangent = 0x8, kPBinormal = 0x10, kPColor = 0x20,
                   kPColor1 = 0x140, kPIndices = 0x80;
// Pixel state bits.
constexpr uint32_t kSColor = 0x2, kSColor1 = 0x4, kSColor2 = 0x8, kSColor3 = 0x10, kSDepth = 0x20;

// One line of shader text and the bits that ask for it. Any one of the bits is enough, so the two
// bits of kVColor lead to a single color member.
struct cMember
{
    uint32_t bits;
    const char* text;
};

// Lines come out in table order, not bit order, so the table fixes the layout of the structure.
template <size_t N>
char* Members(char* end, const cMember (&members)[N], uint32_t bits)
{
    for (const cMember& m : members)
        if (bits & m.bits)
            end = AppendText(end, m.text);
    return end;
}

// Vertex structure members after the texture coordinates, in their order.
constexpr cMember kVertInTail[] = {
    {kVIndices, "int4 indices : BLENDINDICES0;\n"},   {kVWeights, "float4 weights : BLENDWEIGHT0;\n"},
    {kVPosition2, "float4 position2 : POSITION1;\n"}, {kVNormal2, "float4 normal2 : NORMAL1;\n"},
    {kVIndices2, "int4 indices2 : BLENDINDICES1;\n"}, {kVWeights2, "float4 weights2 : BLENDWEIGHT1;\n"},
    {kVTangent, "float4 tangent : TANGENT0;\n"},      {kVBinormal, "float4 binormal : BINORMAL0;\n"},
    {kVColor1, "float4 color1 : COLOR1;\n"},          {kVFog, "float fog : FOG;\n"},
    {kVPointSize, "float pointSize : PSIZE;\n"},
};
// cVertCurrent is a plain working structure, so its members have no semantics. It is filled for
// bits that are read or written, because a fragment may write a value that no vertex attribute
// supplies.
constexpr cMember kVertCurrentTail[] = {
    {kVIndices, "int4 indices;\n"},     {kVWeights, "float4 weights;\n"},   {kVPosition2, "float4 position2;\n"},
    {kVNormal2, "float4 normal2;\n"},   {kVIndices2, "int4 indices2;\n"},   {kVWeights2, "float4 weights2;\n"},
    {kVTangent, "float4 tangent;\n"},   {kVBinormal, "float4 binormal;\n"}, {kVColor1, "float4 color1;\n"},
    {kVFog, "float fog;\n"},            {kVPointSize, "float pointSize;\n"},
};
constexpr cMember kVertOutTail[] = {
    {kVColor1, "float4 color1 : COLOR1;\n"},
    {kVFog, "float fog : FOG;\n"},
    {kVPointSize, "float pointSize : PSIZE;\n"},
};
// Kept apart from the other outputs because they are written only when mOutputNormals is set. The
// copy table further down has to follow the same condition.
constexpr cMember kVertOutNormals[] = {
    {kVNormal, "float4 normal : NORMAL;\n"},
    {kVTangent, "float4 tangent : TANGENT;\n"},
    {kVBinormal, "float4 binormal : BINORMAL;\n"},
};
// Must list the same bits as kVertInTail: each line here reads a member which that table declares
// for the same input bit.
constexpr cMember kVertCopyTail[] = {
    {kVIndices, "Current.indices = In.indices;\n"},       {kVWeights, "Current.weights = In.weights;\n"},
    {kVPosition2, "Current.position2 = In.position2;\n"}, {kVNormal2, "Current.normal2 = In.normal2;\n"},
    {kVIndices2, "Current.indices2 = In.indices2;\n"},    {kVWeights2, "Current.weights2 = In.weights2;\n"},
    {kVTangent, "Current.tangent = In.tangent;\n"},       {kVBinormal, "Current.binormal = In.binormal;\n"},
    {kVColor1, "Current.color1 = In.color1;\n"},          {kVFog, "Current.fog = In.fog;\n"},
    {kVPointSize, "Current.pointSize = In.pointSize;\n"},
};
constexpr cMember kVertOutCopyNormals[] = {
    {kVNormal, "Out.normal = Current.normal;\n"},
    {kVTangent, "Out.tangent = Current.tangent;\n"},
    {kVBinormal, "Out.binormal = Current.binormal;\n"},
};
constexpr cMember kVertOutCopyTail[] = {
    {kVColor1, "Out.color1 = Current.color1;\n"},
    {kVFog, "Out.fog = Current.fog;\n"},
    {kVPointSize, "Out.pointSize = Current.pointSize;\n"},
};
// The indices are missing here because WritePixelText puts them after the texture coordinates.
constexpr cMember kFragInHead[] = {
    {kPPosition, "float4 position : POSITION0;\n"}, {kPNormal, "float3 normal : NORMAL0;\n"},
    {kPTangent, "float3 tangent : TANGENT0;\n"},    {kPBinormal, "float3 binormal : BINORMAL0;\n"},
    {kPColor, "float4 color : COLOR0;\n"},          {kPColor1, "float4 color1 : COLOR1;\n"},
};
constexpr cMember kFragCurrent[] = {
    {kSColor, "float4 color;\n"},   {kSColor1, "float4 color1;\n"}, {kSColor2, "float4 color2;\n"},
    {kSColor3, "float4 color3;\n"}, {kSDepth, "float depth;\n"},
};
constexpr cMember kFragOut[] = {
    {kSColor, "float4 color :COLOR0;\n"},   {kSColor1, "float4 color1 :COLOR1;\n"},
    {kSColor2, "float4 color2 :COLOR2;\n"}, {kSColor3, "float4 color3 :COLOR3;\n"},
    {kSDepth, "float depth :DEPTH;\n"},
};
// The same state bits drive this table, kFragCurrent and kFragOut, so a member copied here exists
// in both structures.
constexpr cMember kFragOutCopy[] = {
    {kSColor, "Out.color = Current.color;\n"},    {kSColor1, "Out.color1 = Current.color1;\n"},
    {kSColor2, "Out.color2 = Current.color2;\n"}, {kSColor3, "Out.color3 = Current.color3;\n"},
    {kSDepth, "Out.depth = Current.depth;\n"},
};

// The uniforms declared so far in one shader, with their registers.
struct cDeclared
{
    // Both vectors belong to the caller and run in parallel: registers[i] is the first register of
    // uniforms[i]. The pointers lead into the fragment tables, which must not change until the
    // bindings have been copied.
    std::vector<const cFragmentUniform*>& uniforms;
    std::vector<uint32_t>& registers;
    uint32_t next = 0;
};

char* Declarations(char* end, cDeclared& declared, uint32_t samplerBase, uint32_t samplerCount,
                   const std::vector<cFragmentUniform>& uniforms, const std::string& prelude)
{
    // Names and registers use the same number: a base of 1 and a count of 2 declare Sampler1 in s1
    // and Sampler2 in s2.
    for (uint32_t i = 0; i < samplerCount; ++i)
        end = AppendFormat(end, "extern uniform sampler Sampler%u : register(s%u);\n", samplerBase + i,
                           samplerBase + i);
    for (const cFragmentUniform& uniform : uniforms)
    {
        // Fragments that declare a uniform with the same text share one constant. The first one
        // gives the binding and the register, and a second declaration of the name would not
        // compile.
        const bool known = std::any_of(declared.uniforms.begin(), declared.uniforms.end(),
                                       [&](const cFragmentUniform* u) { return u->mName == uniform.mName; });
        if (known)
            continue;
        declared.uniforms.push_back(&uniform);
        declared.registers.push_back(declared.next);
        end = AppendText(end, "extern uniform ");
        end = AppendText(end, uniform.mName.c_str());
        end = AppendFormat(end, " : register(c%u);\n", declared.next);
        // Registers are handed out in a row: a 4-register uniform at c0 puts the next one at c4.
        declared.next += uniform.mBinding.mRegisterCount;
    }
    if (!prelude.empty())
    {
        end = AppendText(end, "\n");
        end = AppendText(end, prelude.c_str());
        end = AppendText(end, "\n\n");
    }
    return end;
}

// Stops at the first 0 or at an id past the tables, so each id below the returned length can index
// the fragment tables.
uint32_t KeyLength(const uint16_t* key)
{
    uint32_t n = 0;
    while (n < kFragmentKeyLength && key[n] != 0 && key[n] < kFragmentSlots)
        ++n;
    return n;
}

// Makes an entry current and marks it as used in this frame, which is what the eviction in
// FindOrGenerate looks at.
void Stamp(int32_t& current, int32_t index, uint32_t& lastUse)
{
    current = index;
    lastUse = tz::graphics::link::FrameNumber();
}

// Declared without a body: just the two specialisations below exist. Both compile what is in the
// shared text buffer, so they have to run after the writer and before another text is begun.
template <class Shader>
bool Compile(Shader** out, const cShaderObject& object, int32_t length);

template <>
bool Compile(IDirect3DVertexShader9** out, const cShaderObject& object, int32_t length)
{
    return GraphicsCore::CompileVertexShader(tz::graphics::GetShaderText(), uint32_t(length), object.vertexProfile,
                                             object.mFlags, nullptr, out);
}

template <>
bool Compile(IDirect3DPixelShader9** out, const cShaderObject& object, int32_t length)
{
    return GraphicsCore::CompilePixelShader(tz::graphics::GetShaderText(), uint32_t(length), object.pixelProfile,
                                            object.mFlags, out);
}

// Finds the entry of a key or inserts one, and makes it current either way. An entry is also
// inserted when generation is off or fails. Its shader is then null, and later lookups return that
// null without trying again while the entry stays in the cache.
template <class Shader, class Write>
Shader* FindOrGenerate(tGeneratedCache<Shader>& cache, const uint16_t* key, const cShaderObject& object,
                       uint32_t limit, bool generate, uint32_t& generated, Write write)
{
    auto& entries = cache.mEntries;
    auto before = [](const tGeneratedEntry<Shader>& e, const uint16_t* k) { return CompareFragmentKeys(e.mKey, k) < 0; };
    auto at = std::lower_bound(entries.begin(), entries.end(), key, before);
    if (at != entries.end() && CompareFragmentKeys(at->mKey, key) == 0)
    {
        Stamp(cache.mCurrent, int32_t(at - entries.begin()), at->mLastUse);
        return at->mShader;
    }
    // A limit of 0 means no limit. Otherwise the entry with the oldest frame goes; among equal
    // frames min_element takes the first. With frames 7, 3 and 3 the second entry is removed.
    if (limit != 0 && entries.size() >= limit)
    {
        auto victim = std::min_element(entries.begin(), entries.end(),
                                       [](const auto& a, const auto& b) { return a.mLastUse < b.mLastUse; });
        if (victim->mShader)
            victim->mShader->Release();
        entries.erase(victim);
        // The erase invalidates the insert position, so it is searched for again.
        at = std::lower_bound(entries.begin(), entries.end(), key, before);
    }
    // Inserting at the lower bound keeps the entries sorted, which the binary search relies on. It
    // moves later entries up, so an older index no longer holds; Stamp sets the new one below.
    at = entries.insert(at, tGeneratedEntry<Shader>());
    std::memcpy(at->mKey, key, sizeof at->mKey);
    if (generate)
    {
        std::vector<const cFragmentUniform*> uniforms;
        std::vector<uint32_t> registers;
        const int32_t length = write(key, uniforms, registers);
        // A negative length means that the text did not fit the buffer, and there is nothing whole
        // to compile.
        if (length < 0)
            tz::graphics::link::Trace("Generated shader text does not fit its buffer; the fallbacks draw");
        else if (Compile(&at->mShader, object, length))
        {
            ++generated;
            // The bindings are copied, so the entry does not depend on the fragment tables later.
            // mMask joins their change masks, so the upload can skip the whole entry with one
            // test.
            for (size_t i = 0; i < uniforms.size(); ++i)
            {
                at->mBindings.push_back(uniforms[i]->mBinding);
                at->mRegisters.push_back(registers[i]);
                at->mMask |= uniforms[i]->mBinding.mChangeMask;
            }
        }
        else
            at->mShader = nullptr;
    }
    Stamp(cache.mCurrent, int32_t(at - entries.begin()), at->mLastUse);
    return at->mShader;
}

// mCurrent is an index into the entries, so it must go back to -1 when they are cleared.
template <class Shader>
void ReleaseCache(tGeneratedCache<Shader>& cache)
{
    for (auto& entry : cache.mEntries)
        if (entry.mShader)
        {
            entry.mShader->Release();
            entry.mShader = nullptr;
        }
    cache.mEntries.clear();
    cache.mCurrent = -1;
}

template <class Shader>
void ResetCache(tGeneratedCache<Shader>& cache, uint32_t limit)
{
    cache.mEntries.clear();
    // Room for the full limit, or for 512 entries without one, saves moving the entries as the
    // cache fills.
    cache.mEntries.reserve(limit ? limit : 512);
    cache.mCurrent = -1;
}

// Uploads the constants of the current entry whose change mask meets the change word. Take
// bindings with masks 0x2 and 0x4 and a change word of 0x4: without changed only the second is
// uploaded, with changed the word becomes 0x6 and both are considered.
template <class Shader>
void UploadConstants(const tGeneratedCache<Shader>& cache, uint32_t changeWord, bool changed, uint32_t vertex)
{
    if (cache.mCurrent < 0)
        return;
    const tGeneratedEntry<Shader>& entry = cache.mEntries[size_t(cache.mCurrent)];
    uint32_t d = changeWord;
    // After a change of shader the registers hold another shader's values, so each of the entry's
    // mask bits is treated as set.
    if (changed)
        d |= entry.mMask;
    else if ((d & entry.mMask) == 0)
        return;
    for (size_t i = 0; i < entry.mBindings.size(); ++i)
    {
        const cUniformBinding& binding = entry.mBindings[i];
        const uint32_t m = d & binding.mChangeMask;
        if (m == 0)
            continue;
        // If shader data is the only reason left, the change word does not say which item changed,
        // so the binding's own pending bit decides. This test is skipped after a shader change,
        // when the value is needed anyway.
        if (m == tz::graphics::kChangedShaderData && !changed &&
            !tz::graphics::link::IsShaderDataPending(binding.mChangeBit))
            continue;
        const tz::graphics::ShaderDataEntry* data = tz::graphics::GetShaderDataEntry(binding.mShaderDataId);
        // Ids without an entry or an upload function are passed over, and their registers keep
        // what they hold.
        if (data && data->upload)
            data->upload(entry.mRegisters[i], binding.mRegisterCount, vertex);
    }
}

// Whether stored code is a whole shader record of the stage: what older builds stored (or a
// damaged file holds) is not.
bool IsStoredRecord(const std::vector<uint32_t>& tokens, bool vertex)
{
    compat::d3d9::ShaderRecord record;
    // The size test comes first because the calls after it read the tokens.
    return tokens.size() >= 3 && compat::d3d9::LooksLikeShaderRecord(tokens.data()) &&
           compat::d3d9::ReadShaderRecord(tokens.data(), tokens.size(), record) && record.IsVertex() == vertex;
}

// Replaces the cache with stored entries. Those without code are kept with a null shader, so a
// lookup still finds them and does not generate. Those whose code yields no shader are dropped and
// counted for the trace line.
template <class Shader>
bool LoadCache(tGeneratedCache<Shader>& cache, const std::vector<cShaderCacheEntry>& stored)
{
    constexpr bool kVertex = std::is_same_v<Shader, IDirect3DVertexShader9>;
    ReleaseCache(cache);
    uint32_t dropped = 0;
    for (const cShaderCacheEntry& s : stored)
    {
        tGeneratedEntry<Shader> entry;
        std::memcpy(entry.mKey, s.mKey, sizeof entry.mKey);
        if (!s.mCode.empty())
        {
            // Code the device cannot take is not trusted: the entry is left out, so the shader
            // is generated again when it is first asked for.
            std::vector<uint32_t> tokens(s.mCode.size() / 4);
            std::memcpy(tokens.data(), s.mCode.data(), tokens.size() * 4);
            if (s.mCode.size() % 4 == 0 && IsStoredRecord(tokens, kVertex))
            {
                if constexpr (kVertex)
                    GraphicsCore::CreateVertexShaderFromCode(tokens.data(), &entry.mShader);
                else
                    GraphicsCore::CreatePixelShaderFromCode(tokens.data(), &entry.mShader);
            }
            if (!entry.mShader)
            {
                ++dropped;
                continue;
            }
        }
        entry.mBindings = s.mBindings;
        entry.mRegisters = s.mRegisters;
        entry.mMask = s.mMask;
        entry.mLastUse = s.mLastUse;
        cache.mEntries.push_back(std::move(entry));
    }
    // Stored entries may come in any order, while lookups use a binary search by key.
    std::sort(cache.mEntries.begin(), cache.mEntries.end(),
              [](const auto& a, const auto& b) { return CompareFragmentKeys(a.mKey, b.mKey) < 0; });
    if (dropped)
    {
        char line[128];
        std::snprintf(line, sizeof line,
                      "Stored %s shader cache: %u entries of code the device cannot take are made again",
                      kVertex ? "vertex" : "pixel", dropped);
        tz::graphics::link::Trace(line);
    }
    return true;
}

template <class Shader>
void StoreCache(const tGeneratedCache<Shader>& cache, std::vector<cShaderCacheEntry>& stored)
{
    stored.clear();
    for (const auto& entry : cache.mEntries)
    {
        cShaderCacheEntry s;
        std::memcpy(s.mKey, entry.mKey, sizeof s.mKey);
        const uint32_t size = GraphicsCore::GetShaderFunctionSize(entry.mShader);
        // Without code the entry is stored with an empty mCode, which LoadCache takes as a key
        // with no shader.
        if (size)
        {
            s.mCode.resize(size);
            if (!GraphicsCore::GetShaderFunction(entry.mShader, s.mCode.data(), size))
                s.mCode.clear();
        }
        s.mBindings = entry.mBindings;
        s.mRegisters = entry.mRegisters;
        s.mMask = entry.mMask;
        s.mLastUse = entry.mLastUse;
        stored.push_back(std::move(s));
    }
}

// The rules of a pass, or of pass 0 when the pass has none of that kind.
const std::vector<cShaderRule>& PassRules(const cGeneratedShader& object, bool vertex)
{
    const uint32_t pass = CurrentPass();
    // Each stage falls back by itself: a pass 3 with only pixel rules uses those together with the
    // vertex rules of pass 0.
    const auto& rules = vertex ? object.mPasses[pass].mVertexRules : object.mPasses[pass].mPixelRules;
    if (!rules.empty())
        return rules;
    return vertex ? object.mPasses[0].mVertexRules : object.mPasses[0].mPixelRules;
}

// Turns rules into a key. Without a selector or rules the key stays empty.
void Select(IFragmentSelector* selector, const std::vector<cShaderRule>& rules, uint16_t* key)
{
    // The whole array is cleared because it is later copied and stored in full, and the section
    // reader refuses ids after the end.
    std::memset(key, 0, sizeof(uint16_t) * kFragmentKeyLength);
    if (!selector || rules.empty())
        return;
    uint16_t ids[kFragmentKeyLength] = {};
    const uint32_t n = std::min(selector->SelectFragments(uint32_t(rules.size()), rules.data(), ids),
                                kMaxSelectedFragments);
    // The copy stops at the first 0 or out-of-range id, so whatever the selector put after it is
    // ignored.
    for (uint32_t i = 0; i < n && ids[i] != 0 && ids[i] < kFragmentSlots; ++i)
        key[i] = ids[i];
}

// Lets the select methods skip the search when the same fragments are chosen again.
template <class Shader>
bool IsCurrent(const tGeneratedCache<Shader>& cache, const uint16_t* key)
{
    return cache.mCurrent >= 0 && CompareFragmentKeys(cache.mEntries[size_t(cache.mCurrent)].mKey, key) == 0;
}

// Returns whether the bound shader changed. The shadow is updated even without a device, so a
// second call with the same shader returns false.
bool SetVertex(IDirect3DVertexShader9* shader)
{
    if (shader == tz::graphics::link::ShadowVertexShader())
        return false;
    if (IDirect3DDevice9* device = tz::graphics::link::Device())
        device->SetVertexShader(shader);
    tz::graphics::link::ShadowVertexShader() = shader;
    return true;
}

bool SetPixel(IDirect3DPixelShader9* shader)
{
    if (shader == tz::graphics::link::ShadowPixelShader())
        return false;
    if (IDirect3DDevice9* device = tz::graphics::link::Device())
        device->SetPixelShader(shader);
    tz::graphics::link::ShadowPixelShader() = shader;
    return true;
}

} // namespace

// Orders keys by their first differing id, and a key that is the start of a longer one comes
// first: 3, 7, 0 is before 3, 9, 0, and 3, 0 is before 3, 7, 0. Elements after the end are not
// compared.
int CompareFragmentKeys(const uint16_t* a, const uint16_t* b)
{
    for (uint32_t i = 0; i < kFragmentKeyLength; ++i)
    {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0)
            return 0;
    }
    return 0;
}

// Replaces marks of the form <letter digit> with the digit plus the base of that letter, so a
// fragment can number its own texture coordinates and samplers from 0. With a tBase of 2,
// "texcoord<t1>" becomes "texcoord3".
char* SubstitutePlaceholders(char* end, const char* text, int32_t vBase, int32_t tBase, int32_t sBase,
                             int32_t uBase)
{
    const char* run = text;
    const char* p = text;
    while (*p)
    {
        // The tests run left to right and stop at the terminating zero, so text that ends in "<t"
        // is not read past its end. Only one digit is accepted: "<t10>" stays as it is.
        if (p[0] == '<' && ((p[1] >= 'a' && p[1] <= 'z') || (p[1] >= 'A' && p[1] <= 'Z')) && p[2] >= '0' &&
            p[2] <= '9' && p[3] == '>')
        {
            int32_t base = 0;
            switch (p[1])
            {
            case 's': base = sBase; break;
            case 't': base = tBase; break;
            case 'v': base = vBase; break;
            case 'u': base = uBase >= 0 ? uBase : 0; break;
            default: break;
            }
            // Writes the plain text gathered since the last mark together with the number. Letters
            // other than the four above have base 0, so "<x4>" gives 4.
            end = AppendFormat(end, "%.*s%d", int(p - run), run, int32_t(p[2] - '0') + base);
            p += 4;
            run = p;
        }
        else
            ++p;
    }
    return AppendText(end, run);
}

cShaderGenerator::cShaderGenerator() = default;

// The global pointer is cleared only if it still names this object, so another generator that has
// been set stays in place.
cShaderGenerator::~cShaderGenerator()
{
    ReleaseVertexCache();
    ReleasePixelCache();
    if (gGenerator == this)
        gGenerator = nullptr;
}

// Writes the whole pixel shader in two walks over the key. The first emits declarations, gathers
// the bits for the structures and notes where each fragment's texture coordinates and samplers
// start; the second adds the code with those starts filled in. Returns the length of the text, or
// a negative number if it does not fit.
int32_t cShaderGenerator::WritePixelText(const uint16_t* key, std::vector<const cFragmentUniform*>& uniforms,
                                         std::vector<uint32_t>& registers) const
{
    uniforms.clear();
    registers.clear();
    cDeclared declared{uniforms, registers};
    char* end = tz::graphics::BeginShaderText();
    const uint32_t n = mFragments ? KeyLength(key) : 0;
    uint32_t texBase[kFragmentKeyLength] = {};
    uint32_t samplerBase[kFragmentKeyLength] = {};
    uint32_t T = 0, S = 0, I = 0, F = 0;
    for (uint32_t j = 0; j < n; ++j)
    {
        const cPixelFragment& f = mFragments->mPixel[key[j]];
        // The bases are noted before this fragment's own counts are added. With sampler counts of
        // 1 and 2 the bases are 0 and 1, so <s0> in the second fragment becomes 1.
        texBase[j] = T;
        samplerBase[j] = S;
        if (f.mInputFlags > 0xFFFF)
        {
            // The byte is used as a count, not as separate bits: input flags of 0x20000 add 2
            // texture coordinates. The sum is cut so that T stays within kMaxTexCoords.
            uint32_t c = (f.mInputFlags >> 16) & 0xFF;
            if (T + c > kMaxTexCoords)
                c = kMaxTexCoords - T;
            T += c;
        }
        if (f.mDeclares || f.mSamplerCount || !f.mPrelude.empty())
            end = Declarations(end, declared, S, f.mSamplerCount, f.mUniforms, f.mPrelude);
        I |= f.mInputFlags;
        S += f.mSamplerCount;
        F |= f.mStateFlags;
    }
    // A pixel stage that reads nothing takes no input structure: an empty one becomes an input
    // of no members that the device's pipelines refuse.
    const bool reads = (I & (kPPosition | kPNormal | kPTangent | kPBinormal | kPColor | kPColor1 | kPIndices)) || T;
    if (reads)
    {
        end = AppendText(end, "\nstruct cFragIn\n{\n");
        end = Members(end, kFragInHead, I);
        for (uint32_t i = 0; i < T; ++i)
            end = AppendFormat(end, "float4 texcoord%u : TEXCOORD%u;\n", i, i);
        if (I & kPIndices)
            end = AppendText(end, "int4 indices :BLENDINDICES0;\n");
        end = AppendText(end, "};\n");
    }
    end = AppendText(end, "\nstruct cFragCurrent\n{\n");
    end = Members(end, kFragCurrent, F);
    end = AppendText(end, "};\n\nstruct cFragOut\n{\n");
    end = Members(end, kFragOut, F);
    end = AppendText(end, "};\n\n");
    // The signature has to agree with the structures above: cFragIn is named only when it was
    // declared.
    end = AppendText(end, reads ? "cFragOut main( cFragIn In )\n{\ncFragCurrent Current;\ncFragOut Out;\n\n"
                                : "cFragOut main()\n{\ncFragCurrent Current;\ncFragOut Out;\n\n");
    // Current.color exists only if a fragment uses that state, and In.color only if one reads the
    // colour, so the line needs both.
    if ((F & kSColor) && (I & kPColor))
        end = AppendText(end, "Current.color = In.color;\n");
    for (uint32_t j = 0; j < n; ++j)
        end = SubstitutePlaceholders(end, mFragments->mPixel[key[j]].mCode.c_str(), 0, int32_t(texBase[j]),
                                     int32_t(samplerBase[j]), 0);
    end = AppendText(end, "\n");
    end = Members(end, kFragOutCopy, F);
    end = AppendText(end, "\nreturn Out;\n}\n");
    return tz::graphics::FinishShaderText(end);
}

// Works like WritePixelText, with three structures: cVertIn from the input bits, cVertCurrent from
// inputs and outputs together, and cVertOut from the output bits. Values are copied from In to
// Current, changed by the fragments in key order, then copied from Current to Out.
int32_t cShaderGenerator::WriteVertexText(const uint16_t* key, std::vector<const cFragmentUniform*>& uniforms,
                                          std::vector<uint32_t>& registers) const
{
    uniforms.clear();
    registers.clear();
    cDeclared declared{uniforms, registers};
    char* end = tz::graphics::BeginShaderText();
    const uint32_t n = mFragments ? KeyLength(key) : 0;
    uint32_t T = 0, I = 0, O = 0;
    uint32_t width[kMaxTexCoords] = {};
    for (uint32_t j = 0; j < n; ++j)
    {
        const cVertexFragment& f = mFragments->mVertex[key[j]];
        if (f.mDeclares || !f.mPrelude.empty())
            end = Declarations(end, declared, 0, 0, f.mUniforms, f.mPrelude);
        // Each texture coordinate gets the width of the fragment that adds it: counts 1 and 2 with
        // widths 2 and 3 give widths 2, 3, 3. Those past kMaxTexCoords are left out.
        for (uint32_t c = 0; c < f.mTexCoordCount && T < kMaxTexCoords; ++c)
            width[T++] = f.mTexCoordWidth;
        I |= f.mInputFlags;
        O |= f.mOutputFlags;
    }
    const uint32_t both = I | O;

    end = AppendText(end, "\nstruct cVertIn\n{\n");
    if (I & kVPosition)
        end = AppendText(end, "float4 position : POSITION0;\n");
    if (I & kVNormal)
        end = AppendText(end, "float4 normal : NORMAL0;\n");
    if (I & kVColor)
        end = AppendText(end, "float4 color : COLOR0;\n");
    // The attributes to read come from the input bits, bit 0x40 being texcoord0. Current and Out
    // use the T coordinates counted above, which may be a different number.
    for (uint32_t i = 0; i < kMaxTexCoords; ++i)
        if (I & (kVTexCoord0 << i))
            end = AppendFormat(end, "float4 texcoord%u : TEXCOORD%u;\n", i, i);
    end = Members(end, kVertInTail, I);
    end = AppendText(end, "};\n\nstruct cVertCurrent\n{\nfloat4 position;\n");
    if (both & kVNormal)
        end = AppendText(end, "float4 normal;\n");
    if (both & kVColor)
        end = AppendText(end, "float4 color;\n");
    for (uint32_t i = 0; i < T; ++i)
        end = AppendFormat(end, "float%u texcoord%u;\n", width[i], i);
    end = Members(end, kVertCurrentTail, both);
    end = AppendText(end, "};\n\nstruct cVertOut\n{\nfloat4 position : POSITION;\n");
    if (O & kVColor)
        end = AppendText(end, "float4 diffuse : COLOR0;\n");
    if (mOutputNormals)
        end = Members(end, kVertOutNormals, O);
    for (uint32_t i = 0; i < T; ++i)
        end = AppendFormat(end, "float%u texcoord%u : TEXCOORD%u;\n", width[i], i, i);
    end = Members(end, kVertOutTail, O);
    end = AppendText(end, "};\n\n");

    end = AppendText(end, "cVertOut main( cVertIn In )\n{\ncVertCurrent Current;\ncVertOut Out;\n\n");
    if (I & kVPosition)
        end = AppendText(end, "Current.position = In.position;\n");
    if (I & kVNormal)
        end = AppendText(end, "Current.normal = In.normal;\n");
    if (I & kVColor)
        end = AppendText(end, "Current.color = In.color;\n");
    // In holds float4 coordinates while Current has the fragments' widths, so the assignment drops
    // the extra components: a width of 2 keeps x and y.
    for (uint32_t i = 0; i < T && (I & (kVTexCoord0 << i)); ++i)
        end = AppendFormat(end, "Current.texcoord%u = In.texcoord%u;\n", i, i);
    end = Members(end, kVertCopyTail, I);

    uint32_t texBase = 0;
    for (uint32_t j = 0; j < n; ++j)
    {
        const cVertexFragment& f = mFragments->mVertex[key[j]];
        // The base makes <t0> the fragment's own first coordinate: after a fragment with a count
        // of 2, the next one's <t0> becomes 2.
        end = SubstitutePlaceholders(end, f.mCode.c_str(), 0, int32_t(texBase), 0, 0);
        texBase += f.mTexCoordCount;
    }

    end = AppendText(end, "\nOut.position = Current.position;\n");
    if (O & kVColor)
        end = AppendText(end, "Out.diffuse = Current.color;\n");
    if (mOutputNormals)
        end = Members(end, kVertOutCopyNormals, O);
    for (uint32_t i = 0; i < T; ++i)
        end = AppendFormat(end, "Out.texcoord%u = Current.texcoord%u;\n", i, i);
    end = Members(end, kVertOutCopyTail, O);
    end = AppendText(end, "\nreturn Out;\n}\n");
    return tz::graphics::FinishShaderText(end);
}

IDirect3DVertexShader9* cShaderGenerator::FindVertexShader(const uint16_t* key, const cShaderObject& object)
{
    return FindOrGenerate(mVertexCache, key, object, mCacheLimit, mRuntimeGeneration, mGeneratedVertexShaders,
                          [this](const uint16_t* k, auto& u, auto& r) { return WriteVertexText(k, u, r); });
}

IDirect3DPixelShader9* cShaderGenerator::FindPixelShader(const uint16_t* key, const cShaderObject& object)
{
    return FindOrGenerate(mPixelCache, key, object, mCacheLimit, mRuntimeGeneration, mGeneratedPixelShaders,
                          [this](const uint16_t* k, auto& u, auto& r) { return WritePixelText(k, u, r); });
}

// Generates the shaders of all passes ahead of use and returns how many were newly made; keys
// already cached add nothing. The lookups move the current entry of each cache but bind no shader,
// so a select call is needed before constants are uploaded.
uint32_t cShaderGenerator::Prepare(const cGeneratedShader& object)
{
    const uint32_t before = mGeneratedVertexShaders + mGeneratedPixelShaders;
    uint16_t key[kFragmentKeyLength];
    for (const cGeneratedShader::cPass& pass : object.mPasses)
    {
        Select(mSelector, pass.mVertexRules, key);
        // Passes without rules of a kind give an empty key. They are skipped because drawing falls
        // back to the rules of pass 0, which this loop covers as well.
        if (key[0] != 0)
            FindVertexShader(key, object);
        Select(mSelector, pass.mPixelRules, key);
        if (key[0] != 0)
            FindPixelShader(key, object);
    }
    return mGeneratedVertexShaders + mGeneratedPixelShaders - before;
}

// Chooses and binds the vertex shader for the current pass. The result is true if the bound shader
// changed.
bool cShaderGenerator::SelectVertexShader(const cGeneratedShader& object)
{
    uint16_t key[kFragmentKeyLength];
    Select(mSelector, PassRules(object, true), key);
    IDirect3DVertexShader9* shader = nullptr;
    if (IsCurrent(mVertexCache, key))
    {
        auto& entry = mVertexCache.mEntries[size_t(mVertexCache.mCurrent)];
        // The shortcut goes round Stamp, so the frame is set here. Otherwise a shader in constant
        // use would look old and be evicted.
        entry.mLastUse = tz::graphics::link::FrameNumber();
        shader = entry.mShader;
    }
    else
        shader = FindVertexShader(key, object);
    return SetVertex(shader);
}

// Sets the textures and sampler states of the chosen fragments, then binds the shader. Textures
// are handled on each call, even when the key is the current one, because they may change without
// the key.
bool cShaderGenerator::SelectPixelShader(const cGeneratedShader& object)
{
    uint16_t key[kFragmentKeyLength];
    Select(mSelector, PassRules(object, false), key);
    const uint32_t n = mFragments ? KeyLength(key) : 0;
    for (uint32_t j = 0; j < n; ++j)
    {
        const cPixelFragment& f = mFragments->mPixel[key[j]];
        if (!f.mTexture)
            continue;
        // The sampler of a fragment's texture follows the samplers of the fragments before
        // its first place in the list.
        uint32_t first = 0;
        // Ends at j at the latest, since key[j] equals itself. A fragment listed twice is handled
        // at its first place only.
        while (key[first] != key[j])
            ++first;
        if (first != j)
            continue;
        uint32_t sampler = 0;
        // This sum must agree with samplerBase in WritePixelText, or the texture would go to
        // another sampler than the one the code reads. Sampler counts of 1 and 2 before the
        // fragment give sampler 3.
        for (uint32_t i = 0; i < first; ++i)
            sampler += mFragments->mPixel[key[i]].mSamplerCount;
        if (sampler > kMaxSamplers)
            continue;
        tz::graphics::SetTexture(sampler, f.mTexture->GetRaster());
        static constexpr uint32_t kAddress[3] = {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW};
        for (int32_t a = 0; a < f.mAddressCount && a < 3; ++a)
            SetSamplerStateNow(sampler, kAddress[a], f.mAddress[a]);
        // 0 means that the fragment leaves this filter to whatever state is already set.
        if (f.mFilters[0])
            SetSamplerStateNow(sampler, D3DSAMP_MINFILTER, f.mFilters[0]);
        if (f.mFilters[1])
            SetSamplerStateNow(sampler, D3DSAMP_MAGFILTER, f.mFilters[1]);
        if (f.mFilters[2])
            SetSamplerStateNow(sampler, D3DSAMP_MIPFILTER, f.mFilters[2]);
    }
    IDirect3DPixelShader9* shader = nullptr;
    if (IsCurrent(mPixelCache, key))
    {
        auto& entry = mPixelCache.mEntries[size_t(mPixelCache.mCurrent)];
        entry.mLastUse = tz::graphics::link::FrameNumber();
        shader = entry.mShader;
    }
    else
        shader = FindPixelShader(key, object);
    return SetPixel(shader);
}

// The last argument tells the upload function which stage the registers belong to: 1 for vertex, 0
// for pixel.
void cShaderGenerator::UploadVertexConstants(uint32_t changeWord, bool changed)
{
    UploadConstants(mVertexCache, changeWord, changed, 1);
}

void cShaderGenerator::UploadPixelConstants(uint32_t changeWord, bool changed)
{
    UploadConstants(mPixelCache, changeWord, changed, 0);
}

// mOutputNormals changes the text made from the same key, so entries made under the other setting
// must not be found again.
void cShaderGenerator::ResetVertexCache(bool outputNormals)
{
    mOutputNormals = outputNormals;
    ResetCache(mVertexCache, mCacheLimit);
}

void cShaderGenerator::ResetPixelCache()
{
    ResetCache(mPixelCache, mCacheLimit);
}

// If the bound shader is the current entry's, it is unbound first, so neither the device nor the
// shadow pointer goes on naming a shader that the cache has released.
void cShaderGenerator::ReleaseVertexCache()
{
    if (mVertexCache.mCurrent >= 0 &&
        tz::graphics::link::ShadowVertexShader() == mVertexCache.mEntries[size_t(mVertexCache.mCurrent)].mShader)
        SetVertex(nullptr);
    ReleaseCache(mVertexCache);
}

void cShaderGenerator::ReleasePixelCache()
{
    if (mPixelCache.mCurrent >= 0 &&
        tz::graphics::link::ShadowPixelShader() == mPixelCache.mEntries[size_t(mPixelCache.mCurrent)].mShader)
        SetPixel(nullptr);
    ReleaseCache(mPixelCache);
}

// ReleaseVertexCache runs first because it also unbinds the current shader, which the release
// inside LoadCache does not do.
bool cShaderGenerator::LoadVertexCache(const std::vector<cShaderCacheEntry>& entries)
{
    ReleaseVertexCache();
    return LoadCache(mVertexCache, entries);
}

bool cShaderGenerator::LoadPixelCache(const std::vector<cShaderCacheEntry>& entries)
{
    ReleasePixelCache();
    return LoadCache(mPixelCache, entries);
}

// Leaves the cache and its shaders as they are, and replaces what entries held before.
void cShaderGenerator::StoreVertexCache(std::vector<cShaderCacheEntry>& entries) const
{
    StoreCache(mVertexCache, entries);
}

void cShaderGenerator::StorePixelCache(std::vector<cShaderCacheEntry>& entries) const
{
    StoreCache(mPixelCache, entries);
}

// Takes no ownership, and null is accepted to remove the generator. The caller keeps the object
// alive while it is set.
void SetShaderGenerator(cShaderGenerator* generator)
{
    gGenerator = generator;
}

cShaderGenerator* GetShaderGenerator()
{
    return gGenerator;
}

} // namespace Materials
