/*
 * Reads and writes the game model record: a dependency header, then buffers, declarations,
 * geometries, materials, attachments and the arena. ReadGameModelRecord takes the header and hands
 * its version to ReadGameModel, which fills the model section by section; WriteGameModel emits the
 * sections in the same order. Later sections refer to earlier ones by index, so reader and writer
 * have to change together. Words are little-endian except in the dependency header, the material
 * reference count and the presence words, which are big-endian. The model owns what was read until
 * Reset gives it back.
 */
#include "graphics/core/textures/GameModel.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace {

using Zo::IO::IStream;
constexpr int32_t kLE = Zo::IO::kEndianLittle;
constexpr int32_t kBE = Zo::IO::kEndianBig;
// As the type of a resource key this means that no resource is attached; the readers then skip the
// fetch.
constexpr uint32_t kNoType = 0xFFFFFFFFu;
constexpr uint32_t kIndex16 = 101;
constexpr uint32_t kIndex32 = 102;
constexpr uint32_t kIndexUsage = 8;
// The fixed part of one attachment, 132 bytes: two blocks, a word, a three-word key and the flag
// that says whether records follow. The records come on top, so this is a minimum for the length
// check.
constexpr uint32_t kAttachmentBytes = 56 + 56 + 4 + 12 + 4;
constexpr uint32_t kAttachedCacheClass = 2;
constexpr uint32_t kTextureSlotBytes = 16;
constexpr uint32_t kPlaceholderGroup = 0x40002700;
constexpr uint32_t kTextureFlags = 0x04;
constexpr uint8_t kDeclarationWritten = 0x1;

// The stream still holds count items of size bytes.
bool Holds(IStream* stream, uint32_t count, uint32_t size)
{
    // Starts at 0 so that a length that could not be obtained lets only empty reads through. The
    // product is taken in 64 bits: 0x10000000 items of 16 bytes would wrap to 0 in 32 bits and
    // pass. Readers call this before they allocate or loop on a count from the stream.
    uint32_t left = 0;
    Zo::IO::GetBytesLeft(stream, left);
    return uint64_t(count) * size <= left;
}

bool Word(IStream* stream, uint32_t& value, int32_t endian = kLE)
{
    return Zo::IO::ReadUint32(stream, value, endian);
}

bool PutWord(IStream* stream, uint32_t value, int32_t endian = kLE)
{
    return Zo::IO::WriteUint32(stream, value, endian);
}

// Objects that are not a cGraphicsResource are left as they are.
void SetCacheClass(IResourceObject* object, uint32_t cacheClass)
{
    if (auto* resource = dynamic_cast<cGraphicsResource*>(object))
        resource->SetCacheClass(cacheClass);
}

// A resource fetched at once through the manager (cache class 2), or null.
IResourceObject* FetchResource(const GameModelContext& context, const Zo::ResourceKey& key)
{
    // A non-null result carries a reference that the caller must store in the model, where Reset
    // releases it.
    IResourceObject* object = nullptr;
    if (!context.resources || !context.resources->GetResource(key, &object) || !object)
        return nullptr;
    SetCacheClass(object, kAttachedCacheClass);
    return object;
}

// Each buffer is a 16-byte header followed by its indices. A finished buffer joins the model at
// once, so when a later one fails the earlier ones are still freed by Reset; only the buffer in
// progress has to be destroyed here.
bool ReadIndexBuffers(IStream* stream, cGameModel& model)
{
    uint32_t count = 0;
    if (!Word(stream, count) || !Holds(stream, count, 16))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t attribute, indices, bits, size;
        if (!Word(stream, attribute) || !Word(stream, indices) || !Word(stream, bits) || !Word(stream, size))
            return false;
        // The stored size is redundant and must agree with the other two fields: 36 indices of 16
        // bits need exactly 72 bytes. This matters because size bytes are later read straight into
        // a buffer created for that number of indices.
        if ((bits != 16 && bits != 32) || uint64_t(bits) * indices / 8 != size || !Holds(stream, size, 1) ||
            indices == 0)
            return false;
        const uint32_t format = bits == 16 ? kIndex16 : kIndex32;
        tz::graphics::IndexBuffer* buffer = CreateIndexBuffer(&format, 0, indices, kIndexUsage, attribute);
        if (!buffer)
            return false;
        tz::graphics::IndexBufferLock lock{};
        bool ok = buffer->Lock(tz::graphics::kLockWrite, &lock) && lock.data;
        if (ok) {
            ok = Zo::IO::ReadBytes(stream, lock.data, size);
            buffer->Unlock(&lock);
        }
        if (!ok) {
            DestroyIndexBuffer(buffer);
            return false;
        }
        model.mIndexBuffers.push_back(buffer);
    }
    return true;
}

// Has to run before ReadVertexBuffers, which finds its declarations by their position in this
// list. Each element takes 12 bytes: two 16-bit values, four single bytes and a word.
bool ReadDeclarations(IStream* stream, cGameModel& model)
{
    uint32_t count = 0;
    if (!Word(stream, count) || !Holds(stream, count, 4))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t elements = 0;
        if (!Word(stream, elements) || elements == 0 || elements > 0xFFFF || !Holds(stream, elements, 12))
            return false;
        tz::graphics::VertexDeclaration* declaration = CreateVertexDeclaration(elements);
        if (!declaration)
            return false;
        bool ok = true;
        for (uint32_t e = 0; ok && e < elements; ++e) {
            uint16_t streamIndex = 0, offset = 0;
            uint8_t bytes[4];
            uint32_t kind = 0;
            ok = Zo::IO::ReadUint16(stream, streamIndex, kLE) && Zo::IO::ReadUint16(stream, offset, kLE) &&
                 Zo::IO::ReadBytes(stream, bytes, 4) && Word(stream, kind);
            tz::graphics::VertexElement& element = declaration->Elements()[e];
            element = {streamIndex, offset, bytes[0], bytes[1], bytes[2], bytes[3], int32_t(kind)};
        }
        // The flag is set after the elements are filled in and before Finalize, so that Finalize
        // works on the new elements. A declaration that fails here never reaches the model and is
        // destroyed on the spot.
        declaration->flags |= tz::graphics::kDeclarationRebuild;
        if (!ok || !declaration->Finalize()) {
            DestroyVertexDeclaration(declaration);
            return false;
        }
        model.mDeclarations.push_back(declaration);
    }
    return true;
}

bool ReadVertexBuffers(IStream* stream, cGameModel& model)
{
    uint32_t count = 0;
    if (!Word(stream, count) || !Holds(stream, count, 12))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t declarationIndex, vertices, size;
        if (!Word(stream, declarationIndex) || !Word(stream, vertices) || !Word(stream, size))
            return false;
        // The index comes from the stream, so it is checked before it selects a declaration. With
        // no declarations read, any index fails.
        if (declarationIndex >= model.mDeclarations.size() || vertices == 0)
            return false;
        tz::graphics::VertexDeclaration* declaration = model.mDeclarations[declarationIndex];
        // The declaration's stride decides the expected size: 100 vertices of 32 bytes must be
        // stored as 3200. A mismatch would make the read below overrun or underfill the locked
        // range.
        if (uint64_t(declaration->stride) * vertices != size || !Holds(stream, size, 1))
            return false;
        tz::graphics::VertexBuffer* buffer = CreateVertexBuffer(declaration, vertices, 0);
        if (!buffer)
            return false;
        void* data = buffer->Lock(tz::graphics::kLockWrite, 0, size);
        bool ok = data != nullptr;
        if (ok) {
            ok = Zo::IO::ReadBytes(stream, data, size);
            buffer->Unlock();
        }
        if (!ok) {
            DestroyVertexBuffer(buffer);
            return false;
        }
        model.mVertexBuffers.push_back(buffer);
    }
    return true;
}

// The resource is fetched last, after everything else of the attachment has been read. From then
// on nothing can fail before the attachment is in the model, so its reference is not lost on an
// early return.
bool ReadAttachments(IStream* stream, cGameModel& model, const GameModelContext& context)
{
    uint32_t count = 0;
    if (!Word(stream, count) || !Holds(stream, count, kAttachmentBytes))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        cGameModel::Attachment attachment;
        Zo::ResourceKey key;
        uint32_t hasRecords = 0;
        // The key is stored here as instance, type, group, while the dependency header uses
        // instance, group, type. WriteKey produces the order read here.
        if (!Zo::IO::ReadBytes(stream, attachment.mBlock0.data(), 56) ||
            !Zo::IO::ReadBytes(stream, attachment.mBlock1.data(), 56) || !Word(stream, attachment.mWord) ||
            !Word(stream, key.mInstance) || !Word(stream, key.mType) || !Word(stream, key.mGroup) ||
            !Word(stream, hasRecords))
            return false;
        // The flag and the count are separate: a flag of 1 with a count of 0 gives an empty list,
        // a flag of 0 gives no list at all. WriteGameModel keeps the two cases apart.
        if (hasRecords) {
            uint32_t records = 0;
            if (!Word(stream, records) || !Holds(stream, records, 160))
                return false;
            attachment.mRecords = std::make_shared<std::vector<std::array<uint8_t, 160>>>(records);
            for (auto& record : *attachment.mRecords)
                if (!Zo::IO::ReadBytes(stream, record.data(), 160))
                    return false;
        }
        // A named resource that cannot be fetched fails the whole model instead of leaving a null
        // entry.
        if (key.mType != kNoType) {
            attachment.mResource = FetchResource(context, key);
            if (!attachment.mResource)
                return false;
        }
        model.mAttachments.push_back(std::move(attachment));
    }
    return true;
}

bool WriteKey(IStream* stream, const Zo::ResourceKey& key)
{
    return PutWord(stream, key.mInstance) && PutWord(stream, key.mType) && PutWord(stream, key.mGroup);
}

// The counterpart of ReadMaterialInfo. No payload size is stored, so for a plain entry the reader
// looks the size up by id, and mPayloadSize has to match that figure for the following entries to
// be found.
bool WriteMaterialInfo(IStream* stream, const cMaterialInfo& info, const GameModelContext& context)
{
    const auto& entries = info.GetEntries();
    if (!PutWord(stream, uint32_t(entries.size())))
        return false;
    for (const cMaterialInfoData* entry : entries) {
        if (!PutWord(stream, entry->mId))
            return false;
        if (entry->mId == kShaderDataTextureSet) {
            const auto* set = static_cast<const cMITextureSetData*>(entry);
            if (!PutWord(stream, set->mSet.mCount))
                return false;
            for (uint32_t s = 0; s < set->mSet.mCount && s < kTextureSetSlots; ++s) {
                const cMITextureSet::cSlot& slot = set->mSet.mSlots[s];
                // Starts zeroed because only some of the 16 bytes are filled: 0 to 3 hold the
                // sampler, lowest byte first, and 8 to 12 the options. The others are written as
                // 0, and ReadTextureSet does not use them.
                uint8_t bytes[kTextureSlotBytes] = {};
                for (int b = 0; b < 4; ++b)
                    bytes[b] = uint8_t(slot.mSampler >> (8 * b));
                const uint8_t options[5] = {slot.mOptions, slot.mAddressMode, slot.mFilter, slot.mMipFilter,
                                            slot.mExtraOption};
                std::memcpy(bytes + 8, options, 5);
                // Stays zero when the slot has no texture or there is no texture manager, so the
                // slot keeps its place in the stream. Only instance and group are stored, which
                // makes a slot 24 bytes long.
                Zo::ResourceKey key{};
                if (slot.mTexture && context.textures)
                    context.textures->GetTextureKey(key, slot.mTexture);
                if (!Zo::IO::WriteBytes(stream, bytes, kTextureSlotBytes) || !PutWord(stream, key.mInstance) ||
                    !PutWord(stream, key.mGroup))
                    return false;
            }
        } else if (entry->mPayloadSize &&
                   !Zo::IO::WriteBytes(stream, entry->mPayload, entry->mPayloadSize)) {
            return false;
        }
    }
    return true;
}

} // namespace

// The bounds start inverted, with the minimum above the maximum. A box grown from this state by
// minimum and maximum takes the first point as both of its corners.
cGameModel::cGameModel()
{
    SetCacheClass(kCacheClass);
    std::fill(mBoundsMin, mBoundsMin + 3, FLT_MAX);
    std::fill(mBoundsMax, mBoundsMax + 3, -FLT_MAX);
}

cGameModel::~cGameModel()
{
    Reset();
}

// Runs in order of use: geometries point at buffers and vertex buffers at declarations, so the
// users go first. Buffers are destroyed from the model's own lists and not through the geometries,
// because several geometries may share one. Each list is cleared and each pointer nulled, so a
// second call does nothing. Bounds and scale keep their values.
void cGameModel::Reset()
{
    for (tz::graphics::Geometry* geometry : mGeometries) {
        geometry->Clear();
        DestroyPlainBlock(geometry);
    }
    mGeometries.clear();
    for (tz::graphics::VertexBuffer* buffer : mVertexBuffers)
        DestroyVertexBuffer(buffer);
    mVertexBuffers.clear();
    for (tz::graphics::IndexBuffer* buffer : mIndexBuffers)
        DestroyIndexBuffer(buffer);
    mIndexBuffers.clear();
    for (tz::graphics::VertexDeclaration* declaration : mDeclarations)
        DestroyVertexDeclaration(declaration);
    mDeclarations.clear();
    mMaterials.clear();
    mPairs.clear();
    // Null entries are normal here: they stand for geometries without material info.
    for (cMaterialInfo* info : mMaterialInfo)
        if (info)
            info->Release();
    mMaterialInfo.clear();
    for (Attachment& attachment : mAttachments)
        if (attachment.mResource)
            attachment.mResource->Release();
    mAttachments.clear();
    if (mArena)
        mArena->Release();
    mArena = nullptr;
    if (mKDTree)
        mKDTree->Release();
    mKDTree = nullptr;
}

// Replaces certain texture keys by the key of a stock placeholder and returns the others
// unchanged. A group is taken when its top two bits are 01, its second-lowest byte is 0x29 and its
// lowest byte is not 0; bits 24 to 29 are ignored. A mapped key has 0x27 in that second byte, so
// mapping it again changes nothing.
Zo::ResourceKey MapPlaceholderTextureKey(const Zo::ResourceKey& key)
{
    const uint32_t group = key.mGroup;
    if ((group >> 30) != 1 || ((group >> 8) & 0xFF) != 0x29 || (group & 0xFF) == 0)
        return key;
    // Bits 16 to 23 are compared as a character. Group 0x40612901 has 0x61, 'a', and gives the
    // normal map. Group 0x40632901 has 'c' with low byte 1 and gives the specular map, 0x40632902
    // the normal map, and 0x40632903 leaves the name null, so its key is returned as it came.
    const char letter = char((group >> 16) & 0xFF);
    const char* name = nullptr;
    if (letter == 'a' || letter == 'b' || letter == 'f')
        name = "PlaceholderNormalMap";
    else if (letter == 'c' || letter == 'd' || letter == 'e') {
        if ((group & 0xFF) == 1)
            name = "PlaceholderSpecGlossMap";
        else if ((group & 0xFF) == 2)
            name = "PlaceholderNormalMap";
    }
    if (!name)
        return key;
    // The hash ignores case, so the spelling of the name matters but its capitals do not.
    return {Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower), 0,
            kPlaceholderGroup};
}

namespace {

// One texture-set entry into info; false on a bad set.
bool ReadTextureSet(IStream* stream, cMaterialInfo& info, const GameModelContext& context)
{
    // The count is held to the slots a set can have, and each slot needs 24 bytes: the 16-byte
    // block and two key words.
    uint32_t slots = 0;
    if (!Word(stream, slots) || slots > kTextureSetSlots || !Holds(stream, slots, kTextureSlotBytes + 8))
        return false;
    auto* entry = new cMITextureSetData;
    // The entry joins the info before its slots are read. On a bad slot it is therefore left to
    // the info, which ReadMaterialInfo releases.
    info.AddData(entry);
    for (uint32_t s = 0; s < slots; ++s) {
        uint8_t bytes[kTextureSlotBytes];
        Zo::ResourceKey key{};
        if (!Zo::IO::ReadBytes(stream, bytes, kTextureSlotBytes) || !Word(stream, key.mInstance) ||
            !Word(stream, key.mGroup))
            return false;
        // The mapping has to come before the lookup, since it decides which texture is asked for.
        if (context.placeholders)
            key = MapPlaceholderTextureKey(key);
        cTexture* texture =
            context.textures ? context.textures->GetTexture(key.mInstance, key.mGroup, kTextureFlags) : nullptr;
        // Assembled byte by byte, so the result does not depend on the byte order of the machine:
        // bytes 01 02 00 00 give 0x0201.
        const uint32_t sampler =
            uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        // The options go to the slot whose index is returned, which need not be the position in
        // the stream. A negative index means the set did not take the texture.
        const int32_t index = entry->mSet.SetTexture(sampler, texture);
        if (index < 0)
            return false;
        cMITextureSet::cSlot& slot = entry->mSet.mSlots[index];
        slot.mOptions = bytes[8];
        slot.mAddressMode = bytes[9];
        slot.mFilter = bytes[10];
        slot.mMipFilter = bytes[11];
        slot.mExtraOption = bytes[12];
    }
    return true;
}

} // namespace

// Returns an info with one reference that belongs to the caller, or null on failure. Zero entries
// are valid and give an empty info, so null always means a bad stream or a failed entry.
cMaterialInfo* ReadMaterialInfo(IStream* stream, const GameModelContext& context)
{
    uint32_t count = 0;
    if (!Word(stream, count) || !Holds(stream, count, 4))
        return nullptr;
    auto* info = new cMaterialInfo;
    info->AddRef();
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; ++i) {
        uint32_t id = 0;
        // The id is narrowed to 16 bits when the block is made, so a larger value is refused here
        // instead of being cut to some other id.
        ok = Word(stream, id) && id <= 0xFFFF;
        if (!ok)
            break;
        if (id == kShaderDataTextureSet) {
            ok = ReadTextureSet(stream, *info, context);
            continue;
        }
        // The size comes from the id and not from the stream. If it were wrong for one id, every
        // entry after it would be read from the wrong position.
        const uint32_t size = GetShaderDataPayloadSize(id);
        std::vector<uint8_t> payload(size);
        ok = Holds(stream, size, 1) && (size == 0 || Zo::IO::ReadBytes(stream, payload.data(), size));
        if (ok) {
            auto* entry = new cMIDataBlock(uint16_t(id), uint16_t(size), payload.data());
            // The local vector ends with this iteration, so the payload must point at the block's
            // own bytes.
            entry->mPayload = entry->Bytes();
            info->AddData(entry);
        }
    }
    if (ok)
        return info;
    info->Release();
    return nullptr;
}

// Leaves the stream at the start of the model body, which is where ReadGameModel expects it.
// Passing null for keys still reads past them. Versions other than 8 and 9 are refused, and the
// version is little-endian although the rest of the header is big-endian.
bool ReadModelDependencies(IStream* stream, uint32_t& version, std::vector<Zo::ResourceKey>* keys)
{
    uint32_t count = 0;
    if (!stream || !Word(stream, version) || (version != 8 && version != 9) || !Word(stream, count, kBE) ||
        !Holds(stream, count, 12))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        Zo::ResourceKey key;
        if (!Word(stream, key.mInstance, kBE) || !Word(stream, key.mGroup, kBE) || !Word(stream, key.mType, kBE))
            return false;
        if (keys)
            keys->push_back(key);
    }
    return true;
}

// Both calls share one stream position, so the header must be read first; && also keeps the body
// from being read after a bad header.
bool ReadGameModelRecord(IStream* stream, cGameModel& model, const GameModelContext& context)
{
    uint32_t version = 0;
    return ReadModelDependencies(stream, version, nullptr) &&
           ReadGameModel(stream, model, model.GetResourceKey(), version, context);
}

bool ReadGameModel(IStream* stream, cGameModel& model, const Zo::ResourceKey& key, uint32_t version,
                   const GameModelContext& context)
{
    // Comes before the stream is tested, so even a null stream empties the model. After a failure
    // the model may hold the sections read so far; the next Reset or the destructor frees them.
    model.Reset();
    uint32_t geometries = 0;
    float floats[7];
    if (!stream || !Word(stream, geometries) || !Zo::IO::ReadFloatArray(stream, floats, 7, kLE))
        return false;
    // The seven floats are the minimum corner, the maximum corner and the scale, in that order.
    std::copy(floats, floats + 3, model.mBoundsMin);
    std::copy(floats + 3, floats + 6, model.mBoundsMax);
    model.mScale = floats[6];
    if (!ReadIndexBuffers(stream, model) || !ReadDeclarations(stream, model) || !ReadVertexBuffers(stream, model))
        return false;

    // The geometry count stands at the head of the body but its table comes only after the
    // buffers, so the length is checked here. This also bounds the id array allocated further
    // down.
    if (!Holds(stream, geometries, 8))
        return false;
    for (uint32_t g = 0; g < geometries; ++g) {
        uint32_t indexBuffer, vertexBuffer;
        if (!Word(stream, indexBuffer) || !Word(stream, vertexBuffer) ||
            indexBuffer >= model.mIndexBuffers.size() || vertexBuffer >= model.mVertexBuffers.size())
            return false;
        tz::graphics::Geometry* geometry = CreateTzSlotBlock(1);
        if (!geometry)
            return false;
        // The geometry only points at buffers the model owns. The index count is taken from the
        // buffer, so a geometry always covers all of its indices.
        geometry->SetVertexBuffer(0, model.mVertexBuffers[vertexBuffer]);
        geometry->SetIndexBuffer(model.mIndexBuffers[indexBuffer]);
        geometry->SetIndexCount(model.mIndexBuffers[indexBuffer]->count);
        model.mGeometries.push_back(geometry);
    }

    std::vector<uint32_t> ids(geometries);
    if (!Holds(stream, geometries, 4) || (geometries && !Zo::IO::ReadUint32Array(stream, ids.data(), geometries, kLE)))
        return false;
    if (context.materials) {
        // The ids were read just before, and the reference list follows them directly in the
        // stream. A negative result is failure, and the materials are looked up only once the
        // references are in.
        if (context.materials->ReadMaterialReferences(stream, geometries, ids.data(), nullptr, &key) < 0)
            return false;
        model.mMaterials.resize(geometries);
        context.materials->GetMaterials(geometries, ids.data(), model.mMaterials.data());
    } else {
        // No manager to resolve the reference list (BE count, 14 bytes a reference): skipped.
        model.mMaterials.assign(geometries, nullptr);
        // The list still has to be passed over for the next section to be found: 3 references move
        // the position by 42 bytes.
        uint32_t references = 0;
        if (!Word(stream, references, kBE) || !Holds(stream, references, 14) ||
            !stream->SetPosition(int32_t(references * 14), Zo::IO::kPositionTypeCurrent))
            return false;
    }

    uint32_t infos = 0;
    if (!Word(stream, infos) || !Holds(stream, infos, 4))
        return false;
    for (uint32_t i = 0; i < infos; ++i) {
        // Version 8 has no presence word, so an info is taken to follow for each entry. From
        // version 9 on a word of 0 marks an absent one.
        uint32_t present = 1;
        if (version >= 9 && !Word(stream, present, kBE))
            return false;
        cMaterialInfo* info = nullptr;
        if (present) {
            info = ReadMaterialInfo(stream, context);
            if (!info)
                return false;
        }
        // A null is stored for an absent info, so that the positions of the others do not shift.
        model.mMaterialInfo.push_back(info);
    }

    uint32_t pairs = 0;
    if (!Word(stream, pairs) || !Holds(stream, pairs, 8))
        return false;
    model.mPairs.resize(pairs);
    for (auto& pair : model.mPairs)
        if (!Word(stream, pair[0]) || !Word(stream, pair[1]))
            return false;

    if (!ReadAttachments(stream, model, context))
        return false;

    Zo::ResourceKey arena;
    if (!Word(stream, arena.mInstance) || !Word(stream, arena.mType) || !Word(stream, arena.mGroup))
        return false;
    if (arena.mType != kNoType) {
        model.mArena = FetchResource(context, arena);
        if (!model.mArena)
            return false;
    }
    return true;
}

// The model is not const because its declarations are flagged on the way. After the first failure
// ok stays false and the remaining writes are skipped, so false can leave a partial record in the
// stream.
bool WriteGameModel(cGameModel& model, IStream* stream, const GameModelContext& context)
{
    if (!stream)
        return false;
    const uint32_t geometries = uint32_t(model.mGeometries.size());
    const Zo::ResourceKey key = model.GetResourceKey();
    // The ids keep 0xFFFFFFFF when there is no material manager or when the model has fewer
    // materials than geometries.
    std::vector<uint32_t> ids(geometries, 0xFFFFFFFFu);
    if (context.materials && model.mMaterials.size() >= geometries)
        context.materials->GetMaterialIds(geometries, model.mMaterials.data(), ids.data());

    // The dependencies have to be collected in full before anything is written, because their
    // number stands in the header. A resource used twice is entered here once for each use.
    std::vector<Zo::ResourceKey> dependencies;
    for (const auto& attachment : model.mAttachments)
        if (attachment.mResource)
            dependencies.push_back(attachment.mResource->GetResourceKey());
    if (model.mArena)
        dependencies.push_back(model.mArena->GetResourceKey());
    if (context.materials)
        for (uint32_t g = 0; g < geometries; ++g) {
            uint32_t id = ids[g];
            context.materials->CollectMaterialDependencies(1, &id, dependencies, &key);
        }

    bool ok = PutWord(stream, kGameModelVersion) && PutWord(stream, uint32_t(dependencies.size()), kBE);
    for (const Zo::ResourceKey& dependency : dependencies)
        ok = ok && PutWord(stream, dependency.mInstance, kBE) && PutWord(stream, dependency.mGroup, kBE) &&
             PutWord(stream, dependency.mType, kBE);
    const float floats[7] = {model.mBoundsMin[0], model.mBoundsMin[1], model.mBoundsMin[2], model.mBoundsMax[0],
                             model.mBoundsMax[1], model.mBoundsMax[2], model.mScale};
    ok = ok && PutWord(stream, geometries) && Zo::IO::WriteFloatArray(stream, floats, 7, kLE);

    ok = ok && PutWord(stream, uint32_t(model.mIndexBuffers.size()));
    for (tz::graphics::IndexBuffer* buffer : model.mIndexBuffers) {
        // Both figures come from the element size, which keeps them consistent for
        // ReadIndexBuffers: 36 two-byte indices are written as 16 bits and 72 bytes.
        const uint32_t bits = buffer->ElementSize() * 8, size = buffer->ElementSize() * buffer->count;
        ok = ok && PutWord(stream, buffer->primitiveType) && PutWord(stream, buffer->count) && PutWord(stream, bits) &&
             PutWord(stream, size);
        tz::graphics::IndexBufferLock lock{};
        if (ok && buffer->Lock(tz::graphics::kLockRead, &lock) && lock.data) {
            ok = Zo::IO::WriteBytes(stream, lock.data, size);
            buffer->Unlock(&lock);
        } else {
            ok = false;
        }
    }

    ok = ok && PutWord(stream, uint32_t(model.mDeclarations.size()));
    for (tz::graphics::VertexDeclaration* declaration : model.mDeclarations) {
        declaration->flags |= kDeclarationWritten;
        ok = ok && PutWord(stream, declaration->count);
        for (uint32_t e = 0; ok && e < declaration->count; ++e) {
            const tz::graphics::VertexElement& element = declaration->Elements()[e];
            const uint8_t bytes[4] = {element.type, element.method, element.usage, element.usageIndex};
            ok = Zo::IO::WriteUint16(stream, element.stream, kLE) && Zo::IO::WriteUint16(stream, element.offset, kLE) &&
                 Zo::IO::WriteBytes(stream, bytes, 4) && PutWord(stream, uint32_t(element.kind));
        }
    }

    ok = ok && PutWord(stream, uint32_t(model.mVertexBuffers.size()));
    for (tz::graphics::VertexBuffer* buffer : model.mVertexBuffers) {
        // The declaration the buffer was made for; -1 when the model does not hold it.
        uint32_t index = 0xFFFFFFFFu;
        // Compares pointers and stops at the first match. The position found is what
        // ReadVertexBuffers uses as its index.
        for (uint32_t d = 0; d < model.mDeclarations.size() && index == 0xFFFFFFFFu; ++d)
            if (buffer->Declaration() == model.mDeclarations[d])
                index = d;
        const uint32_t size = uint32_t(buffer->stride) * buffer->count;
        ok = ok && PutWord(stream, index) && PutWord(stream, buffer->count) && PutWord(stream, size);
        void* data = ok ? buffer->Lock(tz::graphics::kLockRead, 0, size) : nullptr;
        if (data) {
            ok = Zo::IO::WriteBytes(stream, data, size);
            buffer->Unlock();
        } else {
            ok = false;
        }
    }

    // Geometries are stored as positions in the two buffer lists, found by comparing pointers. No
    // count is written here, since it already stands at the head of the body.
    for (tz::graphics::Geometry* geometry : model.mGeometries) {
        uint32_t indexBuffer = 0, vertexBuffer = 0;
        for (uint32_t i = 0; i < model.mIndexBuffers.size(); ++i)
            if (model.mIndexBuffers[i] == geometry->Indices())
                indexBuffer = i;
        for (uint32_t v = 0; v < model.mVertexBuffers.size(); ++v)
            if (model.mVertexBuffers[v] == geometry->Stream(0))
                vertexBuffer = v;
        ok = ok && PutWord(stream, indexBuffer) && PutWord(stream, vertexBuffer);
    }

    // Without a material manager a reference count of 0 takes the place of the list, and the
    // reader then has nothing to skip.
    ok = ok && (geometries == 0 || Zo::IO::WriteUint32Array(stream, ids.data(), geometries, kLE));
    if (context.materials)
        ok = ok && context.materials->WriteMaterialReferences(geometries, ids.data(), stream, &key) >= 0;
    else
        ok = ok && PutWord(stream, 0, kBE);

    // Infos beyond the number of geometries are dropped: 5 infos for 3 geometries are written as
    // 3, while 2 infos stay 2. The pairs below follow the same rule.
    const uint32_t infos = std::min(uint32_t(model.mMaterialInfo.size()), geometries);
    ok = ok && PutWord(stream, infos);
    for (uint32_t i = 0; ok && i < infos; ++i) {
        const cMaterialInfo* info = model.mMaterialInfo[i];
        // The presence word is written for each info, the layout ReadGameModel expects from
        // version 9 on.
        ok = PutWord(stream, info ? 1 : 0, kBE) && (!info || WriteMaterialInfo(stream, *info, context));
    }

    const uint32_t pairs = std::min(uint32_t(model.mPairs.size()), geometries);
    ok = ok && PutWord(stream, pairs);
    for (uint32_t p = 0; ok && p < pairs; ++p)
        ok = PutWord(stream, model.mPairs[p][0]) && PutWord(stream, model.mPairs[p][1]);

    ok = ok && PutWord(stream, uint32_t(model.mAttachments.size()));
    for (const auto& attachment : model.mAttachments) {
        ok = ok && Zo::IO::WriteBytes(stream, attachment.mBlock0.data(), 56) &&
             Zo::IO::WriteBytes(stream, attachment.mBlock1.data(), 56) && PutWord(stream, attachment.mWord);
        // The type is what tells the reader that there is no resource; the other two words are
        // read but not used then.
        const Zo::ResourceKey none{kNoType, kNoType, kNoType};
        ok = ok && WriteKey(stream, attachment.mResource ? attachment.mResource->GetResourceKey() : none);
        if (attachment.mRecords) {
            // An empty list still writes the flag 1 and a count of 0, so it comes back as an empty
            // list and not as a missing one.
            ok = ok && PutWord(stream, 1) && PutWord(stream, uint32_t(attachment.mRecords->size()));
            for (const auto& record : *attachment.mRecords)
                ok = ok && Zo::IO::WriteBytes(stream, record.data(), 160);
        } else {
            ok = ok && PutWord(stream, 0);
        }
    }
    // The arena key closes the record. Here too only the type marks its absence.
    const Zo::ResourceKey noArena{0, kNoType, 0};
    return ok && WriteKey(stream, model.mArena ? model.mArena->GetResourceKey() : noArena);
}
