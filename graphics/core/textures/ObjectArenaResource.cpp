/*
 * Keeps one arena of typed objects together with the memory blocks it lies in and the outside
 * objects its entries need. An arena comes in through CreateArena, which lays out an empty one, or
 * through Read, which loads the stream into memory and hands it to ReadImage. CreateArena and
 * ReadImage both begin with Reset, the one teardown path that the destructor shares, and both need
 * the platform core running before they lay out or load anything.
 */
#include "graphics/core/textures/ObjectArenaResource.h"

#include "Core/AxlKernel/io/EndianStream.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/IRefCount.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/core/Allocator.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/ArenaLoader.h"
#include "platform/src/core/ArenaWriter.h"
#include "platform/src/core/Core.h"

#include <cstring>
#include <mutex>

namespace {

tz::core::MemoryBlocks ToBlocks(void* const (&blocks)[4])
{
    tz::core::MemoryBlocks out;
    for (int k = 0; k < 4; ++k)
        out.blocks[k] = blocks[k];
    return out;
}

// The writer's sink: filler zero bytes, then the piece.
void WritePiece(const void* data, uint32_t length, uint32_t filler, void* userData)
{
    auto* out = static_cast<std::vector<uint8_t>*>(userData);
    // Filler 3 with 5 data bytes grows the image by 8; a null or empty piece adds just the filler.
    out->insert(out->end(), filler, uint8_t(0));
    if (data && length)
        out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
}

} // namespace

// The lock joins the check and the start into one step, so two threads calling here at once cannot
// both find no registry and both start the core.
bool EnsureArenaCoreStarted()
{
    static std::mutex sLock;
    std::lock_guard<std::mutex> lock(sLock);
    return tz::core::GetCoreGlobals().registry || tz::core::InitializeDefault();
}

cObjectArenaResource::cObjectArenaResource() = default;

cObjectArenaResource::~cObjectArenaResource()
{
    Reset();
}

void cObjectArenaResource::RegisterWith(cTextureManager* textures)
{
    // While a registration stands a second call is ignored, even with another manager, so
    // UnregisterFromTextures has to come first. The arena must already exist.
    if (!mArena || mTextures || !textures)
        return;
    mTextures = textures;
    mTextures->RegisterArena(mArena);
}

void cObjectArenaResource::UnregisterFromTextures()
{
    if (mArena && mTextures)
        mTextures->UnregisterArena(mArena);
    mTextures = nullptr;
}

void cObjectArenaResource::Reset()
{
    // The order matters: the manager lets go of the arena while it still exists, Destroy works on
    // an arena lying in the blocks and so precedes Free, and the held objects go last because
    // entries may point into them.
    UnregisterFromTextures();
    if (mArena)
        tz::core::Arena::Destroy(mArena);
    mArena = nullptr;
    tz::core::MemoryBlocks blocks = ToBlocks(mBlocks);
    if (blocks.blocks[0] || blocks.blocks[1] || blocks.blocks[2] || blocks.blocks[3])
        tz::core::GetAllocator()->Free(&blocks);
    std::memset(mBlocks, 0, sizeof mBlocks);
    std::vector<Zo::COM::IRefCount*> held;
    // Swapped out first, so a Release that leads back into this resource meets an empty list, not
    // one being walked.
    held.swap(mHeld);
    for (Zo::COM::IRefCount* object : held)
        object->Release();
}

bool cObjectArenaResource::CreateArena(uint32_t capacity, const uint32_t* types, uint32_t typeCount)
{
    Reset();
    // Reset has already run, so a refused request leaves the resource empty instead of keeping the
    // earlier arena.
    if (capacity > tz::core::kMaxEntries || !EnsureArenaCoreStarted())
        return false;
    // Header, then the manifest, then what the core lays out after it, in one block.
    const uint32_t manifestSize = tz::core::Arena::ManifestSize(tz::core::kBuiltInTypes + typeCount,
                                                                tz::core::kBuiltInArenas);
    std::vector<uint8_t> manifest(manifestSize + 4);
    if (!tz::core::Arena::BuildManifest(manifest.data(), typeCount, types, 0, nullptr))
        return false;
    const tz::core::MemoryRequirement arena =
        tz::core::Arena::GetRequirement(capacity, false, 0, manifest.data(), {});
    // The main size the core asks for, the manifest rounded up to 4 bytes, and 16 more: a 50-byte
    // manifest would add 52 + 16 = 68 bytes.
    const uint32_t size = arena.kinds[0].size + ((manifestSize + 3) & ~3u) + 16;
    tz::core::MemoryBlocks blocks;
    blocks.blocks[0] = tz::core::GetAllocator()->AllocBlock(size, 16);
    if (!blocks.blocks[0])
        return false;
    std::memset(blocks.blocks[0], 0, size);
    auto* place = static_cast<uint8_t*>(blocks.blocks[0]) + tz::core::kArenaHeaderSize;
    // Create gets the address of this copy inside the block, because the local vector is gone once
    // the function returns.
    std::memcpy(place, manifest.data(), manifestSize);
    mArena = tz::core::Arena::Create(blocks, capacity, false, 0, place, {}, nullptr);
    if (!mArena) {
        tz::core::GetAllocator()->Free(&blocks);
        return false;
    }
    for (int k = 0; k < 4; ++k)
        mBlocks[k] = blocks.blocks[k];
    return true;
}

void cObjectArenaResource::Hold(Zo::COM::IRefCount* object)
{
    if (!object)
        return;
    object->AddRef();
    mHeld.push_back(object);
}

bool cObjectArenaResource::Read(Zo::IO::IStream* stream)
{
    uint32_t left = 0;
    if (!Zo::IO::GetBytesLeft(stream, left))
        return false;
    std::vector<uint8_t> image(left);
    if (left != 0 && !Zo::IO::ReadBytes(stream, image.data(), left))
        return false;
    // Up to here the old arena is untouched, so a stream that cannot be read leaves it in place;
    // ReadImage drops it before it checks the bytes.
    return ReadImage(image.data(), image.size());
}

bool cObjectArenaResource::ReadImage(const void* data, size_t size)
{
    Reset();
    if (!EnsureArenaCoreStarted())
        return false;
    tz::core::MemoryRequirement requirement;
    if (!tz::core::ArenaLoader::ReadRequirement(data, size, &requirement))
        return false;
    // The main and disposable sections are the whole record: nothing may be left over.
    if (uint64_t(requirement.kinds[0].size) + requirement.kinds[1].size != size)
        return false;
    tz::core::MemoryBlocks blocks;
    if (!tz::core::ArenaLoader::Prepare(data, size, tz::core::GetAllocator(), &blocks))
        return false;
    tz::core::ArenaContext context;
    tz::core::ArenaContext::Init(&context);
    int result = 0;
    tz::core::Arena* arena = nullptr;
    if (tz::core::ArenaLoader::Begin(&context, blocks, requirement.kinds[0].size, &result)) {
        // The loop runs until a step answers false, and the outcome is then in result, whose
        // address Begin received. Zero means failure, and the release steps run instead of the
        // arena being taken. The pointer is copied out before Finish ends the context.
        while (tz::core::ArenaLoader::FixupStep(&context))
            ;
        if (result == 0)
            while (tz::core::ArenaLoader::ReleaseStep(&context))
                ;
        else
            arena = context.arena;
    }
    tz::core::ArenaContext::Finish(&context);
    if (!arena) {
        // Without an arena nothing else will free the blocks; on success mBlocks keeps them for
        // Reset.
        tz::core::GetAllocator()->Free(&blocks);
        return false;
    }
    mArena = arena;
    for (int k = 0; k < 4; ++k)
        mBlocks[k] = blocks.blocks[k];
    return true;
}

bool cObjectArenaResource::Write(Zo::IO::IStream* stream)
{
    if (!mArena || !stream)
        return false;
    // The image is gathered in memory first, so a failed layout or write step leaves the stream
    // untouched.
    std::vector<uint8_t> image;
    tz::core::ArenaContext context;
    tz::core::ArenaContext::Init(&context);
    bool ok = tz::core::ArenaWriter::Begin(&context, mArena, 0);
    if (ok) {
        while (tz::core::ArenaWriter::LayoutStep(&context))
            ;
        ok = !context.failed && tz::core::ArenaWriter::SetSinkWithUserData(&context, WritePiece, &image) == 1;
        while (ok && tz::core::ArenaWriter::WriteStep(&context))
            ;
        ok = ok && !context.failed;
    }
    tz::core::ArenaContext::Finish(&context);
    return ok && !image.empty() && stream->Write(image.data(), uint32_t(image.size()));
}

void* cObjectArenaResource::FindFirstObject(uint32_t typeId) const
{
    if (!mArena)
        return nullptr;
    // Walks the entries in index order and passes over null ones, so with several objects of a
    // type the lowest index wins.
    for (uint32_t i = 0; i < mArena->EntryCount(); ++i) {
        const tz::core::DictionaryEntry* entry = mArena->Entry(i);
        if (entry && entry->typeId == typeId)
            return mArena->EntryObject(i);
    }
    return nullptr;
}

void* cObjectArenaResource::QueryInterface(uint32_t id)
{
    return (id == kObjectArenaType || id == kObjectArenaInterface) ? this : nullptr;
}
