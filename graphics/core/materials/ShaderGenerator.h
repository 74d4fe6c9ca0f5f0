#pragma once
// The generator of the shaders that generated-shader materials draw with. A pass's rules pick
// a list of fragments; the list is the key of a sorted cache per kind (vertex, pixel) whose
// entries hold the shader made from the HLSL the fragments are assembled into, and the
// constants the fragments declared. Selection reuses the current entry while the list is
// unchanged; a new list is looked up, and generated when run-time generation is on. With a
// cache limit the least recently used entry makes room for a new one.
//
// The text is written into the graphics core's bounded shader-text buffer: fragment code that
// does not fit fails the generation, and the entry stays without shader (draws use the
// fallbacks) so the text is not tried again.

#include "graphics/core/materials/ShaderCacheSection.h"
#include "graphics/core/materials/ShaderObject.h"

#include <cstdint>
#include <vector>

class IDirect3DVertexShader9;
class IDirect3DPixelShader9;

namespace Materials {

class cGeneratedShader;
class cShaderFragments;
class IFragmentSelector;
struct cFragmentUniform;

inline constexpr uint32_t kMaxTexCoords = 8;
inline constexpr uint32_t kMaxSamplers = 16;

// A fragment list: ids ended by 0 in 32 places, the rest 0.
using FragmentKey = uint16_t[kFragmentKeyLength];
// Keys compare like zero-terminated strings of u16.
int CompareFragmentKeys(const uint16_t* a, const uint16_t* b);

template <class Shader>
struct tGeneratedEntry
{
    uint16_t mKey[kFragmentKeyLength] = {};
    Shader* mShader = nullptr;
    uint32_t mLastUse = 0;
    std::vector<cUniformBinding> mBindings;
    std::vector<uint32_t> mRegisters; // first register of each binding
    uint32_t mMask = 0;
};

template <class Shader>
struct tGeneratedCache
{
    std::vector<tGeneratedEntry<Shader>> mEntries; // sorted by key
    int32_t mCurrent = -1;                         // the entry selected last
};

using cVertexCache = tGeneratedCache<IDirect3DVertexShader9>;
using cPixelCache = tGeneratedCache<IDirect3DPixelShader9>;

// Writes text to end, replacing each group "<", a letter, a digit, ">" by the digit plus the
// base of the letter ("s", "t", "v"; "u" when its base is not negative; any other letter adds
// nothing). Returns the new end; refused appends leave the text buffer marked overflowing.
char* SubstitutePlaceholders(char* end, const char* text, int32_t vBase, int32_t tBase, int32_t sBase,
                             int32_t uBase);

class cShaderGenerator
{
public:
    cShaderGenerator();
    ~cShaderGenerator();
    cShaderGenerator(const cShaderGenerator&) = delete;
    cShaderGenerator& operator=(const cShaderGenerator&) = delete;

    cShaderFragments* mFragments = nullptr;  // not owned
    IFragmentSelector* mSelector = nullptr;  // not owned; none selects no fragments
    bool mRuntimeGeneration = true;
    uint32_t mCacheLimit = 512;              // 0: no limit; one limit for both caches
    cVertexCache mVertexCache;
    cPixelCache mPixelCache;
    // Shaders compiled from generated text since the generator was made.
    uint32_t mGeneratedVertexShaders = 0;
    uint32_t mGeneratedPixelShaders = 0;

    // Picks, finds or makes and sets the shader of the object's current pass (pass 0 when
    // the current pass has no rules of that kind); true when the device's shader changed.
    bool SelectVertexShader(const cGeneratedShader& object);
    bool SelectPixelShader(const cGeneratedShader& object);
    // Uploads the current entry's constants that the change word (or a changed shader) asks for.
    void UploadVertexConstants(uint32_t changeWord, bool changed);
    void UploadPixelConstants(uint32_t changeWord, bool changed);

    // Empty a cache without releasing its shaders (callers release them first) and room for
    // the limit; the vertex reset takes whether vertex outputs carry normal, tangent and
    // binormal.
    void ResetVertexCache(bool outputNormals);
    void ResetPixelCache();
    // Release every cached shader and empty the cache.
    void ReleaseVertexCache();
    void ReleasePixelCache();

    // The stored caches: a read makes each shader from its byte code; a write reads it back.
    bool LoadVertexCache(const std::vector<cShaderCacheEntry>& entries);
    bool LoadPixelCache(const std::vector<cShaderCacheEntry>& entries);
    void StoreVertexCache(std::vector<cShaderCacheEntry>& entries) const;
    void StorePixelCache(std::vector<cShaderCacheEntry>& entries) const;

    // The HLSL of a key into the shader-text buffer (tz::graphics::GetShaderText), with the
    // declared uniforms and their registers; the text's length, or -1 when it does not fit.
    int32_t WriteVertexText(const uint16_t* key, std::vector<const cFragmentUniform*>& uniforms,
                            std::vector<uint32_t>& registers) const;
    int32_t WritePixelText(const uint16_t* key, std::vector<const cFragmentUniform*>& uniforms,
                           std::vector<uint32_t>& registers) const;

    // Finds the key's entry or inserts one (generated when run-time generation is on); it
    // becomes current and is stamped with the frame number. Returns the entry's shader.
    IDirect3DVertexShader9* FindVertexShader(const uint16_t* key, const cShaderObject& object);
    IDirect3DPixelShader9* FindPixelShader(const uint16_t* key, const cShaderObject& object);

    // Ahead of the first draw: the fragment lists the selector picks now for each pass's
    // rules (empty lists skipped) are looked up or generated into the caches, without
    // touching the device's current shaders. Returns the shaders it compiled.
    uint32_t Prepare(const cGeneratedShader& object);

private:
    bool mOutputNormals = false;
};

// The generator the generated apply function uses (none: generated shaders draw with the
// fallbacks).
void SetShaderGenerator(cShaderGenerator* generator);
cShaderGenerator* GetShaderGenerator();

} // namespace Materials
