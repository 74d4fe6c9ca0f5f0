/*
 * Loads and saves the shader record and finds shaders by id. Both object sections go through one
 * template that reuses objects already known by id, so a second load updates them where they are.
 * The sections have no tags, so Read and Write must keep the same order: version, compiled,
 * generated, vertex cache, pixel cache, extra block. Read does not set the fallback shaders;
 * TakeFallbackShaders is a separate call.
 */
#include "graphics/core/materials/ShaderLibrary.h"

#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/GeneratedShader.h"
#include "graphics/core/materials/MaterialStreams.h"

namespace Materials {

using namespace MaterialStreams;

namespace {

// Id, the stored header and the pass end: the least a body takes.
constexpr uint64_t kBodyBytes = 4 + 24 + 1;

// The list is replaced and new ids are entered after the last body has been read, so a failed
// section leaves both containers as they were. Known objects are read in place, however, and keep
// whatever their bodies changed before the failure.
template <typename T, typename ReadFn>
bool ReadObjects(Zo::IO::IStream* stream, std::vector<std::shared_ptr<T>>& list,
                 std::map<uint32_t, std::shared_ptr<T>>& byId, ReadFn readBody)
{
    uint32_t count = 0;
    // The count comes from the stream, so it is checked before it sizes the vector: 10 objects
    // need at least 290 bytes.
    if (!ReadU32(stream, count) || !Fits(stream, count, kBodyBytes))
        return false;
    std::vector<std::shared_ptr<T>> read(count);
    std::vector<std::shared_ptr<T>> fresh;
    for (auto& slot : read)
    {
        uint32_t id = 0;
        if (!ReadU32(stream, id))
            return false;
        std::shared_ptr<T> object;
        if (!cShaderLibrary::IsPrivateId(id))
        {
            // An id may occur twice in one section. The second occurrence finds the first object
            // in fresh, and both slots then share it. The comparison relies on readBody having set
            // the object's id. A private id such as 0x70000005 skips the search and gets an object
            // of its own each time.
            auto known = byId.find(id);
            if (known != byId.end())
                object = known->second;
            else
                for (auto& made : fresh)
                    if (made->id == id)
                        object = made;
        }
        if (!object)
        {
            object = std::make_shared<T>();
            if (!cShaderLibrary::IsPrivateId(id))
                fresh.push_back(object);
        }
        if (!readBody(*object, id))
            return false;
        slot = object;
    }
    // Ids are added and none are removed, so an object from an earlier read can still be found by
    // id after it has left the list.
    for (auto& made : fresh)
        byId.emplace(made->id, made);
    list = std::move(read);
    return true;
}

template <typename T>
bool WriteObjects(Zo::IO::IStream* stream, const std::vector<std::shared_ptr<T>>& list)
{
    if (!WriteU32(stream, uint32_t(list.size())))
        return false;
    // The id goes before the body because ReadObjects must choose the object before it can read
    // into it.
    for (const auto& object : list)
        if (!WriteU32(stream, object->id) || !object->Write(stream))
            return false;
    return true;
}

} // namespace

cShaderLibrary::cShaderLibrary() = default;
cShaderLibrary::~cShaderLibrary() = default;

// The pointer is borrowed from the library; an unknown or private id gives null.
cCompiledShader* cShaderLibrary::FindCompiled(uint32_t id) const
{
    auto found = mCompiledById.find(id);
    return found == mCompiledById.end() ? nullptr : found->second.get();
}

cGeneratedShader* cShaderLibrary::FindGenerated(uint32_t id) const
{
    auto found = mGeneratedById.find(id);
    return found == mGeneratedById.end() ? nullptr : found->second.get();
}

void cShaderLibrary::TakeFallbackShaders() const
{
    const cCompiledShader* fallback = FindCompiled(kFallbackShaderId);
    if (fallback)
        cCompiledShader::SetFallbackShaders(fallback->mPasses[0].mVertexShader, fallback->mPasses[0].mPixelShader);
    else
        cCompiledShader::SetFallbackShaders(nullptr, nullptr);
}

void cShaderLibrary::ReleaseDeviceShaders()
{
    for (auto& shader : mCompiled)
        shader->ReleaseDeviceShaders();
}

void cShaderLibrary::RestoreDeviceShaders()
{
    for (auto& shader : mCompiled)
        shader->RestoreDeviceShaders();
    // Taken last, so that the fallback names the shaders as they stand after the restore loop.
    TakeFallbackShaders();
}

bool cShaderLibrary::Read(Zo::IO::IStream* stream)
{
    uint32_t version = 0;
    if (!ReadU32(stream, version) || (version != kShaderRecordVersion && version != kShaderRecordOldVersion))
        return false;
    if (!ReadObjects(stream, mCompiled, mCompiledById,
                     [&](cCompiledShader& shader, uint32_t id) { return shader.Read(stream, id); }))
        return false;
    if (!ReadObjects(stream, mGenerated, mGeneratedById,
                     [&](cGeneratedShader& shader, uint32_t id) { return shader.Read(stream, id, version); }))
        return false;
    for (auto* cache : {&mVertexCache, &mPixelCache})
    {
        const uint32_t limit = cache == &mVertexCache ? kVertexRegisters : kPixelRegisters;
        if (!ReadShaderCacheSection(stream, *cache, limit))
            return false;
        // With a limit of 512, a cache of 500 entries raises it to 516, while 496 entries need
        // exactly 512 and leave it alone. Both caches share the limit, so the larger one decides.
        if (mCacheLimit != 0 && mCacheLimit < cache->size() + 16)
            mCacheLimit = uint32_t(cache->size() + 16);
    }
    return ReadBlock(stream, mExtra);
}

bool cShaderLibrary::Write(Zo::IO::IStream* stream) const
{
    // The chain stops at the first failed write, and what was written before it stays in the
    // stream.
    return WriteU32(stream, kShaderRecordVersion) && WriteObjects(stream, mCompiled) &&
           WriteObjects(stream, mGenerated) && WriteShaderCacheSection(stream, mVertexCache) &&
           WriteShaderCacheSection(stream, mPixelCache) && WriteBlock(stream, mExtra);
}

} // namespace Materials
