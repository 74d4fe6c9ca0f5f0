/*
 * Allocates, defaults, copies and frees reflected records in the arena, driven by their field
 * descriptors. Texts, dynamic arrays and nullable sub-records live outside the record, which holds
 * a 4-byte slot with their arena offset, 0 for empty. GetValueKind picks how a field is handled,
 * and the copy, free and default passes recurse into embedded records and elements. Blocks made
 * here are entered in the block registry, and storage without an entry is not freed.
 * FindOwnerField uses those entries to get from an address back to its field, so contents must be
 * released while the enclosing block is still registered.
 */
#include "simulator/assets/RecordStorage.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/kernel/ResourceKeyText.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/RecordTypes.h"
#include "data/descriptors/TypeDescriptor.h"
#include "data/descriptors/level/FixedText.h"
#include "simulator/assets/FieldTypeIds.h"
#include "simulator/assets/RecordBlockRegistry.h"

#include <algorithm>
#include <cstring>

namespace OV {
namespace {

const FieldTypeIds& Ids() { return GetFieldTypeIds(); }

// While this is null, a named asset default is stored as 0.
AssetNameResolverFn gAssetResolver = nullptr;

cRecordArena& Arena() { return cRecordArena::Global(); }
cRecordBlockRegistry& Blocks() { return GetRecordBlockRegistry(); }

// Copying the bytes puts no alignment or type demand on the slot's address.
uint32_t ReadSlot(const void* at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}
void WriteSlot(void* at, uint32_t v) { std::memcpy(at, &v, 4); }

uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }
const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }

const TypeDescriptor* TypeOf(uint32_t typeId) { return Blocks().FindType(typeId); }

// A zeroed arena block registered as owned by field (or as a root of typeId); null when full.
void* NewBlock(uint32_t bytes, const FieldDescriptor* owner, uint32_t typeId)
{
    const uint32_t offset = Arena().Allocate(bytes);
    void* block = Arena().Resolve(offset);
    if (!block)
        return nullptr;
    std::memset(block, 0, bytes);
    // A nonzero mTypeId marks a root, which FreeRecord accepts. A sub-block has type 0 and is
    // understood through its owner's sub type.
    RecordBlockInfo& info = Blocks().RegisterBlock(offset, bytes);
    info.mTypeId = typeId;
    info.mOwner = owner;
    return block;
}

// Unregisters and frees the registered block at offset; anything else is left alone.
void FreeBlock(uint32_t offset)
{
    // An empty slot, or one pointing at storage that was never registered, ends here, so callers
    // can pass a slot's value unchecked.
    if (!Blocks().FindBlockAt(offset).mInfo)
        return;
    Blocks().UnregisterBlock(offset);
    Arena().Free(offset);
}

// Localized texts are left out because they hold two text slots and a key, and need
// SetLocalizedTextField.
bool IsTextType(uint32_t typeId) { return typeId == Ids().mText || typeId == Ids().mKey; }

// Gives the capacity for n elements: 5 gives 8, 8 stays 8, and 0 gives 1.
uint32_t SmallestPowerOfTwoAtOrAbove(uint32_t n)
{
    uint32_t c = 1;
    while (c < n)
        c <<= 1;
    return c;
}

// The companion offset counts from the array's slot, not from the start of the record. For a key
// field the same member locates the resource key.
uint32_t ArrayCount(const void* storage, const FieldDescriptor& field)
{
    return ReadSlot(Bytes(storage) + field.mCompanionOffset);
}
void SetArrayCount(void* storage, const FieldDescriptor& field, uint32_t count)
{
    WriteSlot(Bytes(storage) + field.mCompanionOffset, count);
}

void CopyField(uint8_t* destination, const uint8_t* source, const FieldDescriptor& field);
void FreeFieldContents(uint8_t* storage, const FieldDescriptor& field);
void ApplyFieldDefault(uint8_t* storage, const FieldDescriptor& field);

void FreeArrayStorage(void* storage, const FieldDescriptor& field)
{
    const uint32_t slot = ReadSlot(storage);
    uint8_t* elements = static_cast<uint8_t*>(Arena().Resolve(slot));
    const uint32_t count = ArrayCount(storage, field);
    // Elements are only walked when the block is registered; otherwise the storage belongs
    // elsewhere and the array merely lets go of it.
    if (elements && Blocks().FindBlockAt(slot).mInfo)
    {
        const TypeDescriptor* elementType = TypeOf(field.mSubTypeId);
        for (uint32_t i = 0; i < count; ++i)
        {
            uint8_t* element = elements + size_t(i) * field.mSubElementSize;
            if (elementType)
                FreeRecordContents(element, field.mSubTypeId);
            else if (field.mSubTypeId == Ids().mText)
            {
                FieldDescriptor text = field;
                text.mTypeId = Ids().mText;
                SetTextField(element, nullptr, text);
            }
        }
        // The block goes after its elements' contents, because freeing a nullable inside an
        // element looks up that element's field through this block's entry.
        FreeBlock(slot);
    }
    // Clearing both slot and count makes a second release do nothing.
    WriteSlot(storage, 0);
    SetArrayCount(storage, field, 0);
}

// Finds the field holding a slot at an offset relative to the type, descending through embedded
// records and record elements. Character buffers and plain values give null, since they own no
// storage. The depth limit bounds the recursion.
const FieldDescriptor* FindFieldAtOffset(const TypeDescriptor& type, uint32_t offset, int depth)
{
    if (depth > 32)
        return nullptr;
    for (uint32_t i = 0; i < type.mFieldCount; ++i)
    {
        const FieldDescriptor& f = type.mFields[i];
        // Computed in 64 bits so that a large count times element size cannot wrap.
        const uint64_t end = uint64_t(f.mOffset) + uint64_t(f.mCount) * f.mElementSize;
        if (offset < f.mOffset || offset >= end)
            continue;
        if (f.mTypeId == Ids().mChar)
            return nullptr;
        const TypeDescriptor* sub = TypeOf(f.mTypeId);
        switch (GetValueKind(f))
        {
        case eValueKind::kPlain:
            return nullptr;
        case eValueKind::kRecord:
            return sub ? FindFieldAtOffset(*sub, offset - f.mOffset, depth + 1) : nullptr;
        case eValueKind::kFixedArray:
            if (sub && f.mElementSize)
                return FindFieldAtOffset(*sub, (offset - f.mOffset) % f.mElementSize, depth + 1);
            if (IsTextType(f.mTypeId) || f.mTypeId == Ids().mLocalized || f.mTypeId == Ids().mArray ||
                f.mTypeId == Ids().mNullable)
                return &f;
            return nullptr;
        default:
            return &f;
        }
    }
    return nullptr;
}

// Deep-copies one field between two record bases, adding the field's offset itself. Text, array
// and nullable slots get blocks of their own, so the copy and its source can be freed
// independently.
void CopyField(uint8_t* destination, const uint8_t* source, const FieldDescriptor& field)
{
    uint8_t* to = destination + field.mOffset;
    const uint8_t* from = source + field.mOffset;
    switch (GetValueKind(field))
    {
    case eValueKind::kPlain:
        std::memcpy(to, from, size_t(field.mCount) * field.mElementSize);
        break;
    case eValueKind::kFixedArray:
        for (uint32_t i = 0; i < field.mCount; ++i)
        {
            uint8_t* d = to + size_t(i) * field.mElementSize;
            const uint8_t* s = from + size_t(i) * field.mElementSize;
            if (TypeOf(field.mTypeId))
                CopyRecord(d, s, field.mTypeId);
            else if (IsTextType(field.mTypeId))
                SetTextField(d, static_cast<const char*>(Arena().Resolve(ReadSlot(s))), field);
            else
                std::memcpy(d, s, field.mElementSize);
        }
        break;
    case eValueKind::kRecord:
        CopyRecord(to, from, field.mTypeId);
        break;
    case eValueKind::kText:
        // A localized text has its text slot first and its key text slot 4 bytes on; the resource
        // key is parsed again from the key text rather than copied.
        if (field.mTypeId == Ids().mLocalized)
            SetLocalizedTextField(to, static_cast<const char*>(Arena().Resolve(ReadSlot(from))),
                                  static_cast<const char*>(Arena().Resolve(ReadSlot(from + 4))));
        else
            SetTextField(to, static_cast<const char*>(Arena().Resolve(ReadSlot(from))), field);
        break;
    case eValueKind::kArray:
    {
        // The destination's own storage goes first, so that copying over a live record
        // loses no block.
        FreeArrayStorage(to, field);
        const uint32_t count = ArrayCount(from, field);
        const uint8_t* elements = static_cast<const uint8_t*>(Arena().Resolve(ReadSlot(from)));
        if (count == 0 || !elements)
            break;
        uint8_t* copies = static_cast<uint8_t*>(AllocateArrayStorage(to, field, count));
        // If the arena is full the array stays empty, since its slot and count were cleared above.
        if (!copies)
            break;
        const TypeDescriptor* elementType = TypeOf(field.mSubTypeId);
        // Record elements go through CopyRecord, which gives each its own sub-blocks and runs its
        // loaded hook.
        if (elementType)
        {
            for (uint32_t i = 0; i < count; ++i)
                CopyRecord(copies + size_t(i) * field.mSubElementSize, elements + size_t(i) * field.mSubElementSize,
                           field.mSubTypeId);
        }
        else if (field.mSubTypeId == Ids().mText)
        {
            FieldDescriptor text = field;
            text.mTypeId = Ids().mText;
            for (uint32_t i = 0; i < count; ++i)
                SetTextField(copies + size_t(i) * field.mSubElementSize,
                             static_cast<const char*>(Arena().Resolve(ReadSlot(elements + size_t(i) * field.mSubElementSize))),
                             text);
        }
        else
            std::memcpy(copies, elements, size_t(count) * field.mSubElementSize);
        break;
    }
    case eValueKind::kNullable:
        // An empty source slot resolves to null, which frees the destination's sub-record.
        SetNullableRecord(Arena().Resolve(ReadSlot(from)), field, to);
        break;
    }
}

// Releases what a field owns outside the record and clears its slots. The record's own block
// stays, so the memory can be filled again.
void FreeFieldContents(uint8_t* record, const FieldDescriptor& field)
{
    uint8_t* at = record + field.mOffset;
    switch (GetValueKind(field))
    {
    case eValueKind::kPlain:
        break;
    case eValueKind::kFixedArray:
        for (uint32_t i = 0; i < field.mCount; ++i)
        {
            uint8_t* element = at + size_t(i) * field.mElementSize;
            if (TypeOf(field.mTypeId))
                FreeRecordContents(element, field.mTypeId);
            else if (IsTextType(field.mTypeId))
                SetTextField(element, nullptr, field);
        }
        break;
    case eValueKind::kRecord:
        FreeRecordContents(at, field.mTypeId);
        break;
    case eValueKind::kText:
        if (field.mTypeId == Ids().mLocalized)
            SetLocalizedTextField(at, nullptr, nullptr);
        else
            SetTextField(at, nullptr, field);
        break;
    case eValueKind::kArray:
        FreeArrayStorage(at, field);
        break;
    case eValueKind::kNullable:
        FreeNullableRecordAt(at);
        break;
    }
}

void ApplyFieldDefault(uint8_t* record, const FieldDescriptor& field)
{
    uint8_t* at = record + field.mOffset;
    const FieldDefault& d = field.mDefault;
    switch (GetValueKind(field))
    {
    case eValueKind::kPlain:
    {
        const size_t bytes = size_t(field.mCount) * field.mElementSize;
        if (field.mTypeId == Ids().mChar)
        {
            // The field's count bounds both the read of the default and the write; without a
            // default text the buffer keeps its bytes.
            if (d.mPointer)
                WriteFixedText(reinterpret_cast<char*>(at), field.mCount,
                               ReadFixedText(static_cast<const char*>(d.mPointer), field.mCount));
        }
        else if (field.mTypeId == Ids().mAsset)
        {
            const char* name = static_cast<const char*>(d.mPointer);
            // An empty name stores 0 without asking the resolver, while a null name leaves the
            // slot as it was.
            if (name)
                WriteSlot(at, name[0] && gAssetResolver ? gAssetResolver(name) : 0);
        }
        else if (field.mElementSize <= 4)
        {
            // Values of up to 4 bytes are held in the default itself, and only the field's size is
            // copied: a 2-byte field takes the first 2 bytes. Wider values are reached through the
            // pointer.
            const uint32_t bits = d.mBits;
            std::memcpy(at, &bits, std::min<size_t>(bytes, 4));
        }
        else if (d.mPointer)
            std::memcpy(at, d.mPointer, bytes);
        else
            std::memset(at, 0, field.mElementSize);
        break;
    }
    case eValueKind::kFixedArray:
        if (d.mPointer && TypeOf(field.mTypeId))
        {
            // The shorter of the two counts wins: 2 default elements for an array of 4 fill the
            // first 2. The others keep what they held, which is zeros in a new block.
            const uint32_t n = std::min(d.mCount, field.mCount);
            for (uint32_t i = 0; i < n; ++i)
                CopyRecord(at + size_t(i) * field.mElementSize,
                           static_cast<const uint8_t*>(d.mPointer) + size_t(i) * field.mElementSize, field.mTypeId);
        }
        break;
    case eValueKind::kRecord:
        // A default instance given by the field takes precedence over the defaults of the embedded
        // type.
        if (d.mPointer)
            CopyRecord(at, d.mPointer, field.mTypeId);
        else
            InitRecordDefaults(at, field.mTypeId);
        break;
    case eValueKind::kText:
        if (field.mTypeId == Ids().mLocalized)
            SetLocalizedTextField(at, static_cast<const char*>(d.mPointer), nullptr);
        else
            SetTextField(at, static_cast<const char*>(d.mPointer), field);
        break;
    case eValueKind::kArray:
        // Default elements are copied only for registered record types.
        if (d.mPointer && d.mCount && TypeOf(field.mSubTypeId))
        {
            uint8_t* elements = static_cast<uint8_t*>(AllocateArrayStorage(at, field, d.mCount));
            for (uint32_t i = 0; elements && i < d.mCount; ++i)
                CopyRecord(elements + size_t(i) * field.mSubElementSize,
                           static_cast<const uint8_t*>(d.mPointer) + size_t(i) * field.mSubElementSize,
                           field.mSubTypeId);
        }
        break;
    case eValueKind::kNullable:
        // Without a default the slot is left untouched, so a nullable in a new record stays empty.
        if (d.mPointer)
            EnsureNullableRecord(at, d.mPointer, field);
        break;
    }
}

// Replaces the text in one slot with a copy in a block of its own. Null and empty text both store
// 0, so an empty text takes no arena space.
void SetOneText(void* storage, const char* text, const FieldDescriptor& owner)
{
    const bool oldEmpty = !Arena().Resolve(ReadSlot(storage));
    const bool newEmpty = !text || !text[0];
    if (oldEmpty && newEmpty)
    {
        WriteSlot(storage, 0);
        return;
    }
    // Take the copy before the old text goes: the new text may be the old one.
    uint32_t copy = 0;
    if (!newEmpty)
    {
        const size_t length = std::strlen(text);
        // The extra byte is the terminator, so "abc" takes 4 bytes. If the arena is full, copy
        // stays 0: the old text is still released and the slot ends up empty.
        char* block = static_cast<char*>(NewBlock(uint32_t(length + 1), &owner, 0));
        if (block)
        {
            std::memcpy(block, text, length + 1);
            copy = Arena().OffsetOf(block);
        }
    }
    FreeBlock(ReadSlot(storage));
    WriteSlot(storage, copy);
}

// Null, empty and unparsable text all give the empty key; the second reset discards anything a
// failed parse wrote.
void ParseKey(Zo::ResourceKey& key, const char* text)
{
    key = {};
    if (text && text[0] && !ResourceKeyFromNarrowString(key, text, 0, 0))
        key = {};
}

} // namespace

// The order of the tests matters. A char field's count is its capacity, so it must be caught
// before the count test makes it an array. That test in turn comes before the type tests, so 4
// texts in a row are a fixed array and not a text. Whatever matches nothing, such as numbers and
// asset ids, is plain.
eValueKind GetValueKind(const FieldDescriptor& field)
{
    const FieldTypeIds& ids = Ids();
    if (field.mTypeId == ids.mChar)
        return eValueKind::kPlain;
    if (field.mCount != 1)
        return eValueKind::kFixedArray;
    if (TypeOf(field.mTypeId))
        return eValueKind::kRecord;
    if (field.mTypeId == ids.mText || field.mTypeId == ids.mKey || field.mTypeId == ids.mLocalized)
        return eValueKind::kText;
    if (field.mTypeId == ids.mArray)
        return eValueKind::kArray;
    if (field.mTypeId == ids.mNullable)
        return eValueKind::kNullable;
    return eValueKind::kPlain;
}

// The block is zeroed but has no defaults applied; CreateDefaultRecord is the variant that applies
// them. An unknown type or one of size 0 gives null.
void* NewRootRecord(uint32_t typeId)
{
    const TypeDescriptor* type = TypeOf(typeId);
    return type && type->mSize ? NewBlock(type->mSize, nullptr, typeId) : nullptr;
}

void* CreateDefaultRecord(uint32_t typeId)
{
    const TypeDescriptor* type = TypeOf(typeId);
    if (!type || type->mSize == 0)
        return nullptr;
    void* record = NewBlock(type->mSize, nullptr, typeId);
    if (record)
        InitRecordDefaults(record, typeId);
    return record;
}

void InitRecordDefaults(void* record, uint32_t typeId)
{
    const TypeDescriptor* type = TypeOf(typeId);
    if (!type || !record)
        return;
    for (uint32_t i = 0; i < type->mFieldCount; ++i)
        ApplyFieldDefault(Bytes(record), type->mFields[i]);
}

// Copying a record onto itself must stop here, because CopyField frees the destination's arrays
// before it reads the source. The loaded hook runs on the finished copy, and nested records have
// had theirs by then.
void CopyRecord(void* destination, const void* source, uint32_t typeId)
{
    const TypeDescriptor* type = TypeOf(typeId);
    if (!type || !destination || !source || destination == source)
        return;
    for (uint32_t i = 0; i < type->mFieldCount; ++i)
        CopyField(Bytes(destination), Bytes(source), type->mFields[i]);
    if (type->mHooks && type->mHooks->mPostLoad)
        type->mHooks->mPostLoad(destination);
}

void FreeRecordContents(void* record, uint32_t typeId)
{
    const TypeDescriptor* type = TypeOf(typeId);
    if (!type || !record)
        return;
    for (uint32_t i = 0; i < type->mFieldCount; ++i)
        FreeFieldContents(Bytes(record), type->mFields[i]);
}

// Frees only a root record given by its start address. For a sub-block or an address inside a
// record nothing happens and the pointer is kept.
void FreeRecord(void*& record)
{
    const uint32_t offset = Arena().OffsetOf(record);
    const cRecordBlockRegistry::Block block = Blocks().FindBlockAt(offset);
    if (!block.mInfo || block.mInfo->mTypeId == 0)
        return;
    // Contents first: the nullable fields inside are looked up through this block's registry
    // entry, which FreeBlock removes.
    FreeRecordContents(record, block.mInfo->mTypeId);
    FreeBlock(offset);
    record = nullptr;
}

void SetTextField(void* storage, const char* text, const FieldDescriptor& field)
{
    if (!storage)
        return;
    SetOneText(storage, text, field);
    if (field.mTypeId == Ids().mKey)
    {
        Zo::ResourceKey key;
        // The key is parsed from the stored copy, not from the argument, which may have pointed
        // into the old text that was just freed.
        ParseKey(key, static_cast<const char*>(Arena().Resolve(ReadSlot(storage))));
        std::memcpy(Bytes(storage) + field.mCompanionOffset, &key, sizeof key);
    }
}

void SetLocalizedTextField(void* storage, const char* text, const char* keyText)
{
    if (!storage)
        return;
    // The blocks are owned by a "char*" field record that outlives them.
    static const FieldDescriptor kTextOwner = [] {
        FieldDescriptor f{};
        f.mTypeName = "char*";
        f.mTypeId = GetFieldTypeIds().mText;
        f.mElementSize = 4;
        f.mName = "text";
        f.mCount = 1;
        f.mSubTypeName = "0";
        return f;
    }();
    auto* slot = static_cast<cLocalizedAssetStringSlot*>(storage);
    // Being handed the text already in the slot, or null for an empty slot, needs no new block.
    if (Arena().Resolve(slot->mText.Offset()) != text)
        SetOneText(&slot->mText, text, kTextOwner);
    if (Arena().Resolve(slot->mKeyText.Offset()) != keyText)
        SetOneText(&slot->mKeyText, keyText, kTextOwner);
    Zo::ResourceKey key;
    // The key is always derived from the key text now stored, so clearing the key text also clears
    // the key.
    ParseKey(key, static_cast<const char*>(Arena().Resolve(slot->mKeyText.Offset())));
    std::memcpy(&slot->mKey, &key, sizeof key);
}

// Returns the sub-record of a nullable slot, reset to a copy of source or to the type's defaults.
// A registered block is reused, so its address stays the same; its old contents are released
// first, or their blocks would be lost when the slots are overwritten.
void* EnsureNullableRecord(void* storage, const void* source, const FieldDescriptor& field)
{
    if (!storage)
        return nullptr;
    void* sub = Arena().Resolve(ReadSlot(storage));
    if (sub && Blocks().FindBlockAt(ReadSlot(storage)).mInfo)
        FreeRecordContents(sub, field.mSubTypeId);
    else
    {
        // Reached for an empty slot and also for one whose storage is not registered; the latter
        // is left alone and the slot moves to a new block. When the arena is full the slot becomes
        // 0.
        sub = NewBlock(field.mSubElementSize, &field, 0);
        WriteSlot(storage, sub ? Arena().OffsetOf(sub) : 0);
        if (!sub)
            return nullptr;
    }
    if (source)
        CopyRecord(sub, source, field.mSubTypeId);
    else
        InitRecordDefaults(sub, field.mSubTypeId);
    return sub;
}

void SetNullableRecord(const void* source, const FieldDescriptor& field, void* storage)
{
    if (source)
        EnsureNullableRecord(storage, source, field);
    else
        FreeNullableRecordAt(storage);
}

// Gets the sub-record's type from the slot's address, so the slot must lie in a registered block
// for anything to be freed. In other cases the slot is only cleared.
void FreeNullableRecordAt(void* storage)
{
    if (!storage)
        return;
    const uint32_t slot = ReadSlot(storage);
    void* sub = Arena().Resolve(slot);
    const FieldDescriptor* owner = FindOwnerField(storage);
    if (sub && owner && Blocks().FindBlockAt(slot).mInfo)
    {
        FreeRecordContents(sub, owner->mSubTypeId);
        FreeBlock(slot);
    }
    WriteSlot(storage, 0);
}

// Sets up zeroed storage for count elements and writes slot and count. It does not release what
// the slot held, which is why CopyField calls FreeArrayStorage first. On failure slot and count
// are unchanged.
void* AllocateArrayStorage(void* storage, const FieldDescriptor& field, uint32_t count)
{
    if (count == 0 || !storage)
        return nullptr;
    // Capacity is rounded up to a power of two, which AppendArrayElement relies on to tell when a
    // block is full. Three elements of 20 bytes get room for 4, so 80 bytes.
    const uint64_t bytes = uint64_t(SmallestPowerOfTwoAtOrAbove(count)) * field.mSubElementSize;
    if (bytes == 0 || bytes > UINT32_MAX)
        return nullptr;
    void* elements = NewBlock(uint32_t(bytes), &field, 0);
    if (!elements)
        return nullptr;
    WriteSlot(storage, Arena().OffsetOf(elements));
    SetArrayCount(storage, field, count);
    return elements;
}

// Adds one element at the end and returns it, or null if the address is not that of a dynamic
// array or the arena is full. The returned pointer holds only until a later append moves the
// elements.
void* AppendArrayElement(void* storage, const void* source)
{
    const FieldDescriptor* field = FindOwnerField(storage);
    if (!field || GetValueKind(*field) != eValueKind::kArray)
        return nullptr;
    const uint32_t n = ArrayCount(storage, *field);
    const uint32_t size = field->mSubElementSize;
    const uint32_t oldSlot = ReadSlot(storage);
    uint8_t* elements = static_cast<uint8_t*>(Arena().Resolve(oldSlot));
    // Storage that is not a registered block with room (an image's buffer) is never written
    // past its end: the elements move to a block of their own.
    const cRecordBlockRegistry::Block old = Blocks().FindBlockAt(oldSlot);
    const bool roomy = old.mInfo && uint64_t(old.mLength) >= uint64_t(n + 1) * size;
    // A count that is a power of two means the block is full. With 12-byte elements, a fifth one
    // at n = 4 moves 48 bytes into a 96-byte block for 8. At n = 5 the 96 bytes cover the 72
    // needed, so the element goes in place at byte 60.
    if (n == 0 || (n & (n - 1)) == 0 || !elements || !roomy)
    {
        const uint32_t capacity = SmallestPowerOfTwoAtOrAbove(n + 1);
        const uint64_t bytes = uint64_t(capacity) * size;
        if (bytes == 0 || bytes > UINT32_MAX)
            return nullptr;
        uint8_t* grown = static_cast<uint8_t*>(NewBlock(uint32_t(bytes), field, 0));
        if (!grown)
            return nullptr;
        if (elements)
        {
            // Slots are arena offsets, so the elements move as plain bytes.
            std::memcpy(grown, elements, size_t(n) * size);
            FreeBlock(oldSlot);
        }
        elements = grown;
        WriteSlot(storage, Arena().OffsetOf(grown));
    }
    uint8_t* element = elements + size_t(n) * size;
    // For an element type that is not a registered record neither call below does anything, so the
    // element stays zero for the caller to fill.
    std::memset(element, 0, size);
    if (source)
        CopyRecord(element, source, field->mSubTypeId);
    else
        InitRecordDefaults(element, field->mSubTypeId);
    // The count is raised last, once the element is complete.
    SetArrayCount(storage, *field, n + 1);
    return element;
}

// Makes no range check, so index has to be below the field's count. Index 2 with 24-byte elements
// gives storage + 48.
void* GetFixedArrayElement(const FieldDescriptor& field, uint32_t index, void* storage)
{
    const uint32_t size = field.mTypeId == Ids().mArray ? field.mSubElementSize : field.mElementSize;
    return Bytes(storage) + size_t(index) * size;
}

// Maps an address inside a registered block to the field whose slot lies there. This lets append
// and free calls work from a slot's address alone.
const FieldDescriptor* FindOwnerField(const void* address)
{
    const uint32_t offset = Arena().OffsetOf(address);
    const cRecordBlockRegistry::Block block = Blocks().FindBlockContaining(offset);
    if (!block.mInfo)
        return nullptr;
    uint32_t inside = offset - block.mStart;
    const TypeDescriptor* type = nullptr;
    if (block.mInfo->mTypeId)
        type = TypeOf(block.mInfo->mTypeId);
    else if (const FieldDescriptor* owner = block.mInfo->mOwner)
    {
        type = TypeOf(owner->mSubTypeId);
        // An array block repeats its element type, so the offset is reduced to one element. In a
        // block at 1000 with 24-byte elements, address offset 1056 is 56 bytes in, which is offset
        // 8 of the third element.
        if (owner->mSubElementSize)
            inside %= owner->mSubElementSize;
    }
    return type ? FindFieldAtOffset(*type, inside, 0) : nullptr;
}

// Affects only defaults applied from now on; records already made keep the ids they were given.
void SetAssetDefaultResolver(AssetNameResolverFn resolver) { gAssetResolver = resolver; }
AssetNameResolverFn GetAssetDefaultResolver() { return gAssetResolver; }


} // namespace OV
