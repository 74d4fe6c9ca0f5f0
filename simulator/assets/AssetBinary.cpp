/*
 * Turns a record into one flat byte image and back into a usable record in the arena. The writer
 * copies the record, then appends each pointer target in walk order. The fixer repeats that walk
 * with a cursor and turns slots into arena offsets. Both walks must therefore visit the same
 * fields in the same order and agree on which targets take up bytes, since the image has no
 * markers to recover by. Blocks that cannot stay inside the image are registered separately, and
 * the freeing walk finds them again through the record's slots.
 */
#include "simulator/assets/AssetBinary.h"

#include "data/descriptors/RecordArena.h"
#include "data/descriptors/TypeDescriptor.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetFiles.h"
#include "simulator/assets/FieldTypeIds.h"
#include "simulator/assets/RecordBlockRegistry.h"

#include <cstring>

namespace OV {
namespace {

const FieldTypeIds& Ids() { return GetFieldTypeIds(); }
cRecordArena& Arena() { return cRecordArena::Global(); }
// Null for a field type word that names no registered record type. The walks use this to tell an
// embedded record from a text, an array or another kind of field, and test it first.
const TypeDescriptor* TypeOf(uint32_t typeId) { return GetRecordBlockRegistry().FindType(typeId); }

// Copies bytes instead of casting, because a slot in the image can lie at an address that is not a
// multiple of 4.
uint32_t ReadWord(const uint8_t* at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}
void WriteWord(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }

bool IsText(uint32_t t) { return t == Ids().mText || t == Ids().mKey; }

const char* TextAt(uint32_t slot) { return static_cast<const char*>(Arena().Resolve(slot)); }

// ---- writing ----

class cImageWriter
{
public:
    explicit cImageWriter(std::vector<uint8_t>& out) : mOut(out) {}

    // Appends the trailing data of the record whose memory is at source and whose copy in
    // the image starts at image offset at.
    bool Walk(const uint8_t* source, size_t at, const TypeDescriptor& type, uint32_t depth)
    {
        // Ends a chain of sub-records that leads back to itself: depth 64 is still walked, depth
        // 65 fails the whole image.
        if (depth > kMaxImageDepth)
            return false;
        for (uint32_t i = 0; i < type.mFieldCount; ++i)
            if (!WalkField(source, at, type.mFields[i], depth))
                return false;
        return true;
    }

private:
    // Takes a position and not a pointer, because appending to mOut may move its memory.
    void PutSlot(size_t at, uint32_t value) { WriteWord(mOut.data() + at, value); }

    // The image offset the next appended byte gets; images stay below 4 GiB.
    bool Here(uint32_t& offset) const
    {
        if (mOut.size() >= 0xFFFFFFFFu)
            return false;
        offset = uint32_t(mOut.size());
        return true;
    }

    // A null text leaves slot 0 and adds no bytes, while an empty text gets an offset and a single
    // zero byte, so the two stay distinct after loading. Example: with 16 bytes in the image,
    // "abc" puts 16 in the slot and the image grows to 20.
    bool PutText(size_t slotAt, uint32_t slot)
    {
        const char* text = TextAt(slot);
        uint32_t here;
        if (!text)
        {
            PutSlot(slotAt, 0);
            return true;
        }
        if (!Here(here))
            return false;
        PutSlot(slotAt, here);
        mOut.insert(mOut.end(), text, text + std::strlen(text) + 1);
        return true;
    }

    bool WalkField(const uint8_t* source, size_t at, const FieldDescriptor& f, uint32_t depth)
    {
        const FieldTypeIds& ids = Ids();
        const uint8_t* from = source + f.mOffset;
        const size_t to = at + f.mOffset;
        // The embedded record's bytes came along with the enclosing record, so just its trailing
        // data is appended, before that of the next field.
        if (const TypeDescriptor* sub = TypeOf(f.mTypeId))
            return Walk(from, to, *sub, depth + 1);
        if (IsText(f.mTypeId))
            return PutText(to, ReadWord(from));
        // Two text slots side by side, 4 bytes apart; their texts follow in this order and the
        // fixer takes them in the same one.
        if (f.mTypeId == ids.mLocalized)
            return PutText(to, ReadWord(from)) && PutText(to + 4, ReadWord(from + 4));
        if (f.mTypeId == ids.mArray)
            return WalkArray(from, to, f, depth);
        if (f.mTypeId == ids.mNullable)
        {
            const uint8_t* record = static_cast<const uint8_t*>(Arena().Resolve(ReadWord(from)));
            const TypeDescriptor* sub = TypeOf(f.mSubTypeId);
            uint32_t here;
            // A sub-record of an unknown type is written as null, because the fixer rejects a
            // non-null slot whose type it cannot find.
            if (!record || !sub)
            {
                PutSlot(to, 0);
                return true;
            }
            if (!Here(here))
                return false;
            PutSlot(to, here);
            mOut.insert(mOut.end(), record, record + f.mSubElementSize);
            // The walk keeps reading slots from the live record, since the slots in the copy are
            // being overwritten with image offsets.
            return Walk(record, here, *sub, depth + 1);
        }
        if (f.mTypeId == ids.mAsset)
        {
            const cAsset* asset = AssetCatalog::AssetAt(ReadWord(from));
            uint32_t here;
            if (!asset)
            {
                PutSlot(to, 0);
                return true;
            }
            if (!Here(here))
                return false;
            // The name is stored because the entry's arena offset means nothing in another run;
            // the fixer finds or makes the entry from it.
            PutSlot(to, here);
            const char* name = asset->mName.c_str();
            mOut.insert(mOut.end(), name, name + std::strlen(name) + 1);
        }
        return true;
    }

    // The count lies mCompanionOffset bytes from the slot. The whole element block goes first and
    // the elements' own data after it: three 4-byte text slots placed at 20 fill 20 to 31, and the
    // first text starts at 32.
    bool WalkArray(const uint8_t* from, size_t to, const FieldDescriptor& f, uint32_t depth)
    {
        const uint32_t count = ReadWord(from + f.mCompanionOffset);
        const uint8_t* elements = static_cast<const uint8_t*>(Arena().Resolve(ReadWord(from)));
        uint32_t here;
        // The count is cleared too, because the fixer goes by the count and would otherwise take
        // element bytes that were not written.
        if (count == 0 || !elements)
        {
            PutSlot(to, 0);
            WriteWord(mOut.data() + to + f.mCompanionOffset, 0);
            return true;
        }
        // The product is formed in 64 bits: 0x10000000 elements of 16 bytes would wrap to 0 in 32
        // bits and pass the limit.
        const uint64_t bytes = uint64_t(count) * f.mSubElementSize;
        if (!Here(here) || bytes > 0xFFFFFFFFu - here)
            return false;
        PutSlot(to, here);
        mOut.insert(mOut.end(), elements, elements + bytes);
        if (const TypeDescriptor* sub = TypeOf(f.mSubTypeId))
        {
            // The fixer leaves out the element walk by the same test, so both sides must keep
            // using it.
            if (!TypeDescriptorNeedsFixUp(*sub))
                return true;
            for (uint32_t i = 0; i < count; ++i)
            {
                const size_t offset = size_t(i) * f.mSubElementSize;
                if (!Walk(elements + offset, here + offset, *sub, depth + 1))
                    return false;
            }
        }
        else if (f.mSubTypeId == Ids().mText)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                const size_t slotAt = here + size_t(i) * f.mSubElementSize;
                if (TextAt(ReadWord(elements + size_t(i) * f.mSubElementSize)))
                {
                    if (!PutText(slotAt, ReadWord(elements + size_t(i) * f.mSubElementSize)))
                        return false;
                }
                else
                {
                    // A null text inside an array still costs one zero byte, unlike a null text
                    // field. The elements "a" and null append three bytes: 'a', 0, 0. The fixer
                    // skips that byte for each zero slot.
                    PutSlot(slotAt, 0);
                    mOut.push_back(0);
                }
            }
        }
        return true;
    }

    std::vector<uint8_t>& mOut;
};

// ---- reading ----

class cImageFixer
{
public:
    // The buffer must be an arena block, since each slot is rewritten as the buffer's arena offset
    // plus a position in the image.
    cImageFixer(uint8_t* buffer, size_t length) : mBuffer(buffer), mLength(length), mBase(Arena().OffsetOf(buffer)) {}

    // The blocks made for parts that lay misaligned in the image; freed again when the
    // walk fails.
    void FreeMoved()
    {
        for (uint32_t offset : mMoved)
        {
            GetRecordBlockRegistry().UnregisterBlock(offset);
            Arena().Free(offset);
        }
        mMoved.clear();
    }

    // Fixes the fields in descriptor order and moves the cursor past their data. On false the
    // record is left partly rewritten and has to be discarded.
    bool Walk(uint8_t* record, size_t& cursor, const TypeDescriptor& type, uint32_t depth)
    {
        if (depth > kMaxImageDepth)
            return false;
        for (uint32_t i = 0; i < type.mFieldCount; ++i)
            if (!FixField(record, cursor, type.mFields[i], depth))
                return false;
        // Runs after the record's fields are fixed, so the hook sees valid slots and nested
        // records whose own hooks have already run.
        if (type.mHooks && type.mHooks->mPostLoad)
            type.mHooks->mPostLoad(record);
        return true;
    }

private:
    // Points the slot at the text at the cursor and passes the text and its zero.
    bool TakeText(uint8_t* slot, size_t& cursor)
    {
        if (ReadWord(slot) == 0)
            return true;
        if (cursor >= mLength)
            return false;
        // The search stops at the end of the image, so a text without its zero fails the load
        // instead of running into other memory.
        const void* zero = std::memchr(mBuffer + cursor, 0, mLength - cursor);
        if (!zero)
            return false;
        // The offset stored in the image is dropped; the cursor alone decides the target. Example:
        // base 4096 and cursor 16 with "abc" give slot 4112 and cursor 20.
        WriteWord(slot, mBase + uint32_t(cursor));
        cursor = size_t(static_cast<const uint8_t*>(zero) - mBuffer) + 1;
        return true;
    }

    // Takes bytes at the cursor; false when they run past the end.
    bool Take(uint64_t bytes, size_t& cursor, uint32_t& offset)
    {
        // The subtraction cannot wrap, because the cursor is checked against the length on entry
        // and each advance keeps it inside. With length 100 and cursor 90, 10 bytes pass and 11
        // fail.
        if (bytes > uint64_t(mLength - cursor))
            return false;
        offset = uint32_t(cursor);
        cursor += size_t(bytes);
        return true;
    }

    bool FixField(uint8_t* record, size_t& cursor, const FieldDescriptor& f, uint32_t depth)
    {
        const FieldTypeIds& ids = Ids();
        uint8_t* at = record + f.mOffset;
        if (const TypeDescriptor* sub = TypeOf(f.mTypeId))
            return Walk(at, cursor, *sub, depth + 1);
        if (IsText(f.mTypeId))
            return TakeText(at, cursor);
        if (f.mTypeId == ids.mLocalized)
            return TakeText(at, cursor) && TakeText(at + 4, cursor);
        if (f.mTypeId == ids.mArray)
            return FixArray(at, cursor, f, depth);
        if (f.mTypeId == ids.mNullable)
        {
            if (ReadWord(at) == 0)
                return true;
            const TypeDescriptor* sub = TypeOf(f.mSubTypeId);
            uint32_t offset;
            // Hides the parameter of the same name: below, record is the sub-record, while at
            // still points to the slot in the outer record.
            uint8_t* record = nullptr;
            // The stored size must cover the sub-type, or walking its fields would leave the bytes
            // taken for it.
            if (!sub || f.mSubElementSize < sub->mSize || !Take(f.mSubElementSize, cursor, offset) ||
                !Place(offset, f.mSubElementSize, f, at, record))
                return false;
            return Walk(record, cursor, *sub, depth + 1);
        }
        if (f.mTypeId == ids.mAsset)
        {
            if (ReadWord(at) == 0)
                return true;
            // Kept because TakeText moves the cursor past the name, which is then read directly
            // from the buffer.
            const size_t start = cursor;
            if (!TakeText(at, cursor))
                return false;
            cAsset* asset = AssetCatalog::FindOrCreateAsset(reinterpret_cast<const char*>(mBuffer + start),
                                                            kAssetCreatorBinaryField, kAssetSourceReferenced,
                                                            kAssetLoadWanted);
            // Replaces the text offset that TakeText left in the slot with the entry's own offset.
            // The referenced asset gets an entry here, but its data is not loaded.
            WriteWord(at, AssetCatalog::SlotOf(asset));
        }
        return true;
    }

    bool FixArray(uint8_t* at, size_t& cursor, const FieldDescriptor& f, uint32_t depth)
    {
        const uint32_t count = ReadWord(at + f.mCompanionOffset);
        if (count == 0)
        {
            WriteWord(at, 0);
            return true;
        }
        uint32_t offset;
        uint8_t* elements = nullptr;
        const uint64_t bytes = uint64_t(count) * f.mSubElementSize;
        // An element size of 0 is refused, since any count would then pass the length check and
        // the loops below would run that often.
        if (f.mSubElementSize == 0 || !Take(bytes, cursor, offset) || !Place(offset, bytes, f, at, elements))
            return false;
        if (const TypeDescriptor* sub = TypeOf(f.mSubTypeId))
        {
            if (f.mSubElementSize < sub->mSize)
                return false;
            if (!TypeDescriptorNeedsFixUp(*sub))
                return true;
            for (uint32_t i = 0; i < count; ++i)
                if (!Walk(elements + size_t(i) * f.mSubElementSize, cursor, *sub, depth + 1))
                    return false;
        }
        else if (f.mSubTypeId == Ids().mText)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                uint8_t* slot = elements + size_t(i) * f.mSubElementSize;
                if (ReadWord(slot) != 0)
                {
                    if (!TakeText(slot, cursor))
                        return false;
                }
                else if (!Take(1, cursor, offset))
                    return false;
            }
        }
        return true;
    }

    // Element blocks and sub-records are read through their record types, which want their
    // natural alignment; the image packs them after texts of any length. One that lies
    // misaligned is copied into a block of its own (registered as owned by its field), which
    // FreeBinaryImageBlocks releases.
    bool Place(uint32_t offset, uint64_t bytes, const FieldDescriptor& owner, uint8_t* slot, uint8_t*& at)
    {
        // Tests the arena offset. With base 4096, a block at image offset 24 stays in place, while
        // one at 20 gives 4116, which leaves 4 on division by 8 and is copied out.
        if ((uint64_t(mBase) + offset) % kImageAlignment == 0)
        {
            WriteWord(slot, mBase + offset);
            at = mBuffer + offset;
            return true;
        }
        const uint32_t moved = Arena().Allocate(size_t(bytes));
        at = static_cast<uint8_t*>(Arena().Resolve(moved));
        if (!at)
            return false;
        // Just the block itself moves. The data its elements refer to stays in the image, where
        // the cursor goes on reading.
        std::memcpy(at, mBuffer + offset, size_t(bytes));
        // The freeing walk releases registered blocks and no others, so a moved block left out
        // here would stay allocated.
        RecordBlockInfo& info = GetRecordBlockRegistry().RegisterBlock(moved, uint32_t(bytes));
        info.mTypeId = 0;
        info.mOwner = &owner;
        mMoved.push_back(moved);
        WriteWord(slot, moved);
        return true;
    }

    static constexpr uint32_t kImageAlignment = 8;
    uint8_t* mBuffer;
    size_t mLength;
    uint32_t mBase;
    std::vector<uint32_t> mMoved;
};

// ---- freeing ----

bool Inside(uint32_t slot, uint32_t base, size_t length) { return slot >= base && slot - base < length; }

// Frees a registered block outside the image.
void FreeOutside(uint32_t slot, uint32_t base, size_t length)
{
    if (slot && !Inside(slot, base, length) && GetRecordBlockRegistry().FindBlockAt(slot).mInfo)
    {
        GetRecordBlockRegistry().UnregisterBlock(slot);
        Arena().Free(slot);
    }
}

void FreeWalk(uint8_t* record, const TypeDescriptor& type, uint32_t base, size_t length, uint32_t depth)
{
    if (depth > kMaxImageDepth)
        return;
    // Runs before the fields are released, so the hook still sees the complete record; outer
    // records come before nested ones, the reverse of loading.
    if (type.mHooks && type.mHooks->mUnload)
        type.mHooks->mUnload(record);
    const FieldTypeIds& ids = Ids();
    for (uint32_t i = 0; i < type.mFieldCount; ++i)
    {
        const FieldDescriptor& f = type.mFields[i];
        uint8_t* at = record + f.mOffset;
        if (const TypeDescriptor* sub = TypeOf(f.mTypeId))
            FreeWalk(at, *sub, base, length, depth + 1);
        else if (IsText(f.mTypeId))
        {
            const uint32_t slot = ReadWord(at);
            // A text inside the image goes with the image block. One outside was put there after
            // loading and is released here.
            if (slot && !Inside(slot, base, length))
            {
                FreeOutside(slot, base, length);
                WriteWord(at, 0);
                if (f.mTypeId == ids.mKey)
                    std::memset(at + f.mCompanionOffset, 0, 12);
            }
        }
        else if (f.mTypeId == ids.mNullable)
        {
            const uint32_t slot = ReadWord(at);
            uint8_t* sub = static_cast<uint8_t*>(Arena().Resolve(slot));
            const TypeDescriptor* subType = TypeOf(f.mSubTypeId);
            // The sub-record is walked before its block is released, because its own outside
            // blocks are found through its slots.
            if (sub && subType)
                FreeWalk(sub, *subType, base, length, depth + 1);
            FreeOutside(slot, base, length);
            WriteWord(at, 0);
        }
        else if (f.mTypeId == ids.mArray)
        {
            const uint32_t slot = ReadWord(at);
            const uint32_t count = ReadWord(at + f.mCompanionOffset);
            uint8_t* elements = static_cast<uint8_t*>(Arena().Resolve(slot));
            const TypeDescriptor* sub = TypeOf(f.mSubTypeId);
            // Elements are visited even when their block lies inside the image, since a single
            // element may still refer to a block outside it.
            if (elements)
                for (uint32_t e = 0; e < count; ++e)
                {
                    uint8_t* element = elements + size_t(e) * f.mSubElementSize;
                    if (sub && TypeDescriptorNeedsFixUp(*sub))
                        FreeWalk(element, *sub, base, length, depth + 1);
                    else if (f.mSubTypeId == ids.mText)
                        FreeOutside(ReadWord(element), base, length);
                }
            FreeOutside(slot, base, length);
            // With slot and count cleared, a second walk over the record finds no block to release
            // twice.
            WriteWord(at, 0);
            WriteWord(at + f.mCompanionOffset, 0);
        }
    }
}

bool NeedsFixUp(uint32_t typeId, uint32_t depth);

bool DescriptorNeedsFixUp(const TypeDescriptor& type, uint32_t depth)
{
    if (depth > kMaxImageDepth)
        return false;
    const TypeHooks* h = type.mHooks;
    // A type without pointers still counts when it has one of these hooks, because skipping its
    // walk would also skip the hook.
    if (h && (h->mProcess || h->mPostLoad || h->mPreSave))
        return true;
    const FieldTypeIds& ids = Ids();
    for (uint32_t i = 0; i < type.mFieldCount; ++i)
    {
        const uint32_t t = type.mFields[i].mTypeId;
        if (IsText(t) || t == ids.mLocalized || t == ids.mArray || t == ids.mNullable || t == ids.mAsset)
            return true;
        // An embedded record counts through its own fields, however deep the pointer sits, up to
        // the depth limit.
        if (TypeOf(t) && NeedsFixUp(t, depth + 1))
            return true;
    }
    return false;
}

bool NeedsFixUp(uint32_t typeId, uint32_t depth)
{
    if (const TypeDescriptor* type = TypeOf(typeId))
        return DescriptorNeedsFixUp(*type, depth);
    const FieldTypeIds& ids = Ids();
    return IsText(typeId) || typeId == ids.mLocalized || typeId == ids.mNullable || typeId == ids.mAsset;
}

} // namespace

bool TypeNeedsFixUp(uint32_t typeId) { return NeedsFixUp(typeId, 0); }

bool TypeDescriptorNeedsFixUp(const TypeDescriptor& type) { return DescriptorNeedsFixUp(type, 0); }

bool BuildAssetImage(const void* record, uint32_t typeId, std::vector<uint8_t>& out)
{
    out.clear();
    const TypeDescriptor* type = TypeOf(typeId);
    if (!record || !type)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(record);
    // The record's bytes come first, so offsets of trailing data start at the type's size, and 0
    // stays free to mean null for any type with a size above 0.
    out.assign(bytes, bytes + type->mSize);
    cImageWriter writer(out);
    if (!writer.Walk(bytes, 0, *type, 0))
    {
        out.clear();
        return false;
    }
    return true;
}

uint64_t GetTrailingDataSize(const void* record, uint32_t typeId)
{
    std::vector<uint8_t> image;
    const TypeDescriptor* type = TypeOf(typeId);
    // Builds the complete image just to measure it, so it costs as much as a write. The result is
    // also 0 when the type is unknown or the image cannot be built.
    return type && BuildAssetImage(record, typeId, image) ? image.size() - type->mSize : 0;
}

bool WriteAssetBinaryFile(const std::string& path, const void* record, uint32_t typeId)
{
    std::vector<uint8_t> image;
    return BuildAssetImage(record, typeId, image) && WriteFileReplacing(path, image.data(), image.size());
}

bool FixUpTrailingData(void* record, size_t& cursor, uint32_t typeId, void* buffer, size_t length)
{
    const TypeDescriptor* type = TypeOf(typeId);
    if (!type || cursor > length)
        return false;
    cImageFixer fixer(static_cast<uint8_t*>(buffer), length);
    if (fixer.Walk(static_cast<uint8_t*>(record), cursor, *type, 0))
        return true;
    // Releases just the blocks the fixer made. The buffer stays with the caller, who must not use
    // the record any more.
    fixer.FreeMoved();
    return false;
}

void* LoadAssetImage(const void* bytes, size_t size, uint32_t typeId)
{
    const TypeDescriptor* type = TypeOf(typeId);
    // The upper limit matters because positions in the image are narrowed to 32 bits when slots
    // are written.
    if (!type || !bytes || size < type->mSize || size == 0 || size >= 0xFFFFFFFFu)
        return nullptr;
    const uint32_t offset = Arena().Allocate(size);
    auto* buffer = static_cast<uint8_t*>(Arena().Resolve(offset));
    if (!buffer)
        return nullptr;
    std::memcpy(buffer, bytes, size);
    size_t cursor = type->mSize;
    if (!FixUpTrailingData(buffer, cursor, typeId, buffer, size))
    {
        Arena().Free(offset);
        return nullptr;
    }
    return buffer;
}

void FreeBinaryImageBlocks(void* buffer, size_t length, void* record, uint32_t typeId)
{
    const TypeDescriptor* type = TypeOf(typeId);
    if (!type || !record)
        return;
    FreeWalk(static_cast<uint8_t*>(record), *type, Arena().OffsetOf(buffer), length, 0);
}

void FreeAssetImage(void* record, size_t length, uint32_t typeId)
{
    if (!record)
        return;
    // The walk reads its slots from the block, so it comes before the block is freed. The length
    // must be the one the image was loaded with, because it decides which slots count as inside.
    FreeBinaryImageBlocks(record, length, record, typeId);
    Arena().Free(Arena().OffsetOf(record));
}

} // namespace OV
