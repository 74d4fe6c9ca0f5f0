/*
 * Turns arena images into live material containers, and render states back into images. Loading
 * copies a record's bytes into memory, closes the record, and steps the arena loader until the
 * objects are live; the container then owns the arena and its blocks. Saving builds a short-lived
 * arena over copies of the states, with pointers turned into references, and lets the arena writer
 * append the image to a byte vector that goes into a record. Both directions start the arena core
 * first, and both can be used on plain memory without a package.
 */
#include "graphics/core/materials/ArenaContainerSource.h"
#include "graphics/core/textures/ObjectArenaResource.h"

#include "Core/AxlKernel/io/IStream.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "platform/src/core/Allocator.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/ArenaLoader.h"
#include "platform/src/core/ArenaWriter.h"
#include "platform/src/core/Core.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace Materials {

namespace {

constexpr int32_t kAccessRead = 1;
constexpr int32_t kAccessWrite = 2;
constexpr int32_t kOpenDisposition = 6;

// A loaded arena as a container: the arena and the blocks it lives in go with the last
// reference (releasing its objects first).
class cArenaContainer final : public Zo::tCounted<IMaterialContainer>
{
public:
    // Starts with one reference, which belongs to whoever called LoadImage. From here on the
    // container is the one to free the blocks.
    cArenaContainer(const Zo::ResourceKey& key, tz::core::Arena* arena, const tz::core::MemoryBlocks& blocks)
        : tCounted(1), mKey(key), mArena(arena), mBlocks(blocks)
    {
    }
    Zo::ResourceKey GetKey() const override { return mKey; }
    uint32_t GetElementCount() const override { return mArena->EntryCount(); }
    // On false, type and object are left as the caller had them.
    bool GetElement(uint32_t index, uint32_t& type, void*& object) const override
    {
        if (index >= mArena->EntryCount())
            return false;
        const tz::core::DictionaryEntry* entry = mArena->Entry(index);
        if (!entry)
            return false;
        type = entry->typeId;
        object = mArena->EntryObject(index);
        return true;
    }

private:
    ~cArenaContainer() override
    {
        // The arena lies inside the blocks, so it has to be destroyed before their memory is
        // freed.
        tz::core::Arena::Destroy(mArena);
        tz::core::GetAllocator()->Free(&mBlocks);
    }

    Zo::ResourceKey mKey;
    tz::core::Arena* mArena;
    tz::core::MemoryBlocks mBlocks;
};

// The writer's sink: filler zero bytes, then the data.
void AppendBytes(const void* data, uint32_t length, uint32_t filler, void* userData)
{
    auto* out = static_cast<std::vector<uint8_t>*>(userData);
    // With filler 4 and length 8 the vector grows by 12 bytes, the first 4 of them zero. Null data
    // or a length of 0 adds the filler alone.
    out->insert(out->end(), filler, uint8_t(0));
    if (data && length)
        out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
}

// Opens key in package (or the package the resource manager finds for it).
IDatabaseRecord* OpenRecord(IDatabase* package, const Zo::ResourceKey& key, int32_t access)
{
    // Only a read may go looking for a package. A write without one fails, so nothing is written
    // to a package the caller did not name.
    if (!package && access == kAccessRead)
        if (ResourceManager* resources = ResourceManager::Get())
            package = resources->FindRecordKey(key, nullptr, nullptr);
    IDatabaseRecord* record = nullptr;
    if (!package || !package->OpenRecord(key, &record, access, kOpenDisposition, true, nullptr))
        return nullptr;
    return record;
}

void CloseRecord(IDatabaseRecord* record)
{
    // Release gives up the reference that OpenRecord handed out, so the record must not be used
    // after this.
    record->Close();
    record->Release();
}

} // namespace

bool EnsureArenaCore()
{
    // The core has to run before a type can be registered with it. Loading and writing both come
    // through here, so callers need no set-up of their own.
    if (!EnsureArenaCoreStarted())
        return false;
    tz::graphics::RegisterRenderStateBlockType();
    return true;
}

IMaterialContainer* cArenaContainerSource::LoadImage(const Zo::ResourceKey& key, const void* data, size_t size)
{
    if (!EnsureArenaCore())
        return nullptr;
    tz::core::MemoryRequirement requirement;
    tz::core::MemoryBlocks blocks;
    if (!tz::core::ArenaLoader::ReadRequirement(data, size, &requirement) ||
        !tz::core::ArenaLoader::Prepare(data, size, tz::core::GetAllocator(), &blocks))
        return nullptr;
    tz::core::ArenaContext context;
    tz::core::ArenaContext::Init(&context);
    int result = 0;
    tz::core::Arena* arena = nullptr;
    // Begin is given the address of result, so result has to stay in place until the stepping is
    // over and is read only then.
    if (tz::core::ArenaLoader::Begin(&context, blocks, requirement.kinds[0].size, &result))
    {
        while (tz::core::ArenaLoader::FixupStep(&context))
            ;
        // A result of 0 means the objects did not all come live. The release steps then undo the
        // work, and arena stays null, which marks the failure below.
        if (result == 0)
            while (tz::core::ArenaLoader::ReleaseStep(&context))
                ;
        else
            arena = context.arena;
    }
    tz::core::ArenaContext::Finish(&context);
    if (!arena)
    {
        // No container has taken the blocks over, so they are freed here.
        tz::core::GetAllocator()->Free(&blocks);
        return nullptr;
    }
    return new cArenaContainer(key, arena, blocks);
}

IMaterialContainer* cArenaContainerSource::LoadContainer(const Zo::ResourceKey& key)
{
    IDatabaseRecord* record = OpenRecord(mPackage, key, kAccessRead);
    if (!record)
        return nullptr;
    std::vector<uint8_t> image;
    Zo::IO::IStream* stream = record->GetStream();
    const uint32_t size = stream ? stream->GetSize() : Zo::IO::kSizeTypeError;
    bool ok = stream && size != Zo::IO::kSizeTypeError && stream->SetPosition(0);
    if (ok)
    {
        image.resize(size);
        // A short read fails the load. An empty record skips the read and leaves it to LoadImage
        // to judge zero bytes.
        ok = size == 0 || stream->Read(image.data(), size) == size;
    }
    // The image is a copy of its own, so the record can be closed before the bytes are parsed, and
    // it is closed on failure too.
    CloseRecord(record);
    return ok ? LoadImage(key, image.data(), image.size()) : nullptr;
}

bool cArenaContainerSource::WriteStateImage(void* const* states, uint32_t count, uint32_t arenaId,
                                            std::vector<uint8_t>& out)
{
    // Emptied at the start and again on failure, so the caller never gets part of an image. A null
    // states array is accepted only with a count of 0.
    out.clear();
    if (!EnsureArenaCore() || (count && !states))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!states[i])
            return false;
    // Header, the manifest of one type, then the dictionary.
    const uint32_t manifestSize = tz::core::Arena::ManifestSize(1, 0);
    // The size is in 32-bit words. Dividing by 4 may drop up to 3 bytes, which the 16 spare words
    // cover: 102 bytes give 25 + 16 = 41 words, or 164 bytes.
    std::vector<uint32_t> storage((tz::core::kArenaHeaderSize + manifestSize + tz::core::kDictionaryEntrySize * count) / 4 + 16);
    // The manifest is built in place, right behind the header, in the same storage the arena is
    // created in.
    uint8_t* manifest = reinterpret_cast<uint8_t*>(storage.data()) + tz::core::kArenaHeaderSize;
    const uint32_t types[] = {tz::graphics::kRenderStateBlockType};
    if (!tz::core::Arena::BuildManifest(manifest, 1, types, 0, nullptr))
        return false;
    tz::core::MemoryBlocks arenaBlocks;
    arenaBlocks.blocks[0] = storage.data();
    // A private id table: the written arena never meets the live ones.
    tz::core::ArenaIdTable::Slot slots[4];
    tz::core::ArenaIdTable table;
    table.Init(slots, 4);
    // The arena works in local memory (storage, slots, table and later the copies), so it must be
    // destroyed before this function returns. No path below returns earlier.
    tz::core::Arena* arena = tz::core::Arena::Create(arenaBlocks, count, false, arenaId, manifest, {}, &table);
    if (!arena)
        return false;
    // Each block is written from a copy whose pointer words hold references: a live block's
    // words are slots of this process, which mean nothing to the arena that loads the image.
    struct alignas(16) cChunk
    {
        // The chunk exists for its alignment: it gives each copy the 16-byte boundary that its
        // memory requirement states.
        uint8_t mBytes[16];
    };
    // Sized once up front, because the arena is given addresses inside the copies and they must
    // not move.
    std::vector<std::vector<cChunk>> copies(count);
    struct cReferences
    {
        tz::core::Arena* mArena;
        bool mOk;
    } references{arena, true};
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i)
    {
        const auto* live = static_cast<const tz::graphics::RenderStateBlock*>(states[i]);
        // Rounded up to whole chunks: a block of 100 bytes takes (100 + 15) / 16 = 7 chunks, 112
        // bytes, and the tail stays zero.
        copies[i].resize((live->size + 15) / 16);
        std::memcpy(copies[i].data(), live, live->size);
        auto* block = reinterpret_cast<tz::graphics::RenderStateBlock*>(copies[i].data());
        block->VisitPointerWords(
            [](void* context, uint8_t* word) {
                // The lambda captures nothing so that it can be passed as a plain function; the
                // arena and the result flag travel through the context pointer.
                auto* r = static_cast<cReferences*>(context);
                uint32_t slot;
                std::memcpy(&slot, word, 4);
                uint32_t reference = tz::core::kNoReference;
                if (!r->mArena->MakeReference(tz::graphics::SlotPointer(slot), &reference))
                    r->mOk = false;
                std::memcpy(word, &reference, 4);
            },
            &references);
        // One state that cannot be stored stops the whole image, so a saved set is never missing
        // entries.
        if (!references.mOk)
        {
            char line[120];
            std::snprintf(line, sizeof line,
                          "Material state %u points at an object outside its image; the states are not written", i);
            tz::graphics::link::Trace(line);
            ok = false;
            break;
        }
        tz::core::MemoryBlocks object;
        object.blocks[0] = block;
        tz::core::MemoryRequirement requirement;
        requirement.kinds[0] = {block->size, 16};
        // The entry index must equal the state's index, which keeps the image in the order of the
        // states array.
        ok = arena->AddObject(object, requirement, tz::graphics::kRenderStateBlockType) == i;
    }
    if (ok)
    {
        tz::core::ArenaContext context;
        tz::core::ArenaContext::Init(&context);
        ok = tz::core::ArenaWriter::Begin(&context, arena, 0);
        if (ok)
        {
            // The layout must be complete before the sink is set and bytes are written. The step
            // loops also end on an error, so failed is checked after each.
            while (tz::core::ArenaWriter::LayoutStep(&context))
                ;
            ok = !context.failed && tz::core::ArenaWriter::SetSinkWithUserData(&context, AppendBytes, &out) == 1;
            while (ok && tz::core::ArenaWriter::WriteStep(&context))
                ;
            ok = ok && !context.failed;
        }
        tz::core::ArenaContext::Finish(&context);
    }
    // The states stay with their owners: nothing of theirs is released with the arena.
    while (arena->EntryCount())
        arena->PopEntry();
    tz::core::Arena::Destroy(arena);
    if (!ok)
        out.clear();
    return ok;
}

bool cArenaContainerSource::SaveStates(const Zo::ResourceKey& key, IDatabase* package, void* const* states,
                                       uint32_t count)
{
    std::vector<uint8_t> image;
    // The image is finished before the record is opened for writing, so states that cannot be
    // stored leave the package untouched.
    if (!package || !WriteStateImage(states, count, kStateArenaId, image))
        return false;
    IDatabaseRecord* record = OpenRecord(package, key, kAccessWrite);
    if (!record)
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    const bool ok = stream && stream->Write(image.data(), uint32_t(image.size()));
    CloseRecord(record);
    return ok;
}

} // namespace Materials
