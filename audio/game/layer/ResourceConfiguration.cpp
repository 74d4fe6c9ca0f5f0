/*
 * Holds a table of typed properties that inherits from a parent configuration, and fills it from a
 * binary stream. Read attaches the parent and loads the own values; the typed getters go through
 * Lookup, which climbs the parent chain until a level has an answer. Recompute derives the
 * multiplied gain and the merged group list, which Lookup prefers over stored values, and then
 * does the same for the children. Changing a value or the parent does not refresh them, so
 * Recompute has to run afterwards. Texts of text arrays live in side maps by property id, and the
 * values only refer to them.
 */
#include "audio/game/layer/ResourceConfiguration.h"

#include "audio/game/layer/IAudioResources.h"
#include "app/resources/ResourceKeyOrder.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <cstring>

namespace Audio
{

// Key arrays are read as plain words and handed out as ResourceKey pointers, so the type must have
// no padding or extra members.
static_assert(sizeof(Zo::ResourceKey) == 12, "a key array element is three words");

namespace
{

// These two are flags as the stream holds them, apart from the in-memory kVariantFlag values.
// Either bit of 0x30 alone, 0x10 or 0x20, makes a stored value an array.
constexpr uint16_t kStoredArrayFlags = 0x30;
constexpr uint16_t kStoredIndirectFlag = 0x40;
constexpr uint16_t kArrayFlags = kVariantFlagArray | kVariantFlagHeap;

bool IsArray(const ZoVariant& value) { return (value.GetFlags() & kVariantFlagArray) != 0; }

// The single value of a type when the variant holds exactly that.
const void* Single(const ZoVariant* value, uint16_t type)
{
    // Null, another type and an array all give null, so the getters can pass on a failed lookup
    // without testing it first.
    if (value == nullptr || value->GetType() != type || IsArray(*value))
        return nullptr;
    return value->GetDataPtr();
}

// Copies sizeof(T) bytes, so T must be as wide as the stored type. Number types are not converted:
// an Int32 value is not found by GetUInt32. On false, out keeps what it held.
template <typename T>
bool ReadSingle(const ZoVariant* value, uint16_t type, T& out)
{
    const void* data = Single(value, type);
    if (data == nullptr)
        return false;
    std::memcpy(&out, data, sizeof out);
    return true;
}

// The counterpart of Single: a single value is not passed off as an array of one element.
const ZoVariant* ArrayOf(const ZoVariant* value, uint16_t type)
{
    if (value == nullptr || value->GetType() != type || !IsArray(*value))
        return nullptr;
    return value;
}

// The bytes of one element of the fixed-width types (the variant's numbers, and keys); 0 for
// texts and raw types.
uint32_t FixedSize(uint16_t type)
{
    return type == kVariantTypeKey ? 12 : GetVariantScalarSize(type);
}

bool IsText(uint16_t type) { return type == kVariantTypeString8 || type == kVariantTypeString16; }

// Reads one element of a fixed-width type into out (native order); numbers are big-endian,
// keys are three words in the writer's own (little-endian) order.
bool ReadFixed(Zo::IO::IStream* stream, uint16_t type, uint8_t* out)
{
    // The width decides, not the type: a float takes the 4-byte case as plain bits, with only its
    // byte order changed.
    switch (FixedSize(type))
    {
    case 1:
    {
        uint8_t byte = 0;
        if (!Zo::IO::ReadUint8(stream, byte))
            return false;
        // A stored bool may be any byte; 5 becomes 1.
        out[0] = type == kVariantTypeBool ? uint8_t(byte != 0) : byte;
        return true;
    }
    case 2:
    {
        uint16_t word = 0;
        if (!Zo::IO::ReadUint16(stream, word, Zo::IO::kEndianBig))
            return false;
        std::memcpy(out, &word, 2);
        return true;
    }
    case 4:
    {
        uint32_t word = 0;
        if (!Zo::IO::ReadUint32(stream, word, Zo::IO::kEndianBig))
            return false;
        std::memcpy(out, &word, 4);
        return true;
    }
    case 8:
    {
        uint64_t word = 0;
        if (!Zo::IO::ReadUint64(stream, word, Zo::IO::kEndianBig))
            return false;
        std::memcpy(out, &word, 8);
        return true;
    }
    case 12:
    {
        uint32_t words[3];
        if (!Zo::IO::ReadUint32Array(stream, words, 3, Zo::IO::kEndianLittle))
            return false;
        std::memcpy(out, words, 12);
        return true;
    }
    default:
        return false;
    }
}

bool ReadText8(Zo::IO::IStream* stream, std::string& out)
{
    uint32_t count = 0;
    // The count is held against the bytes left before the text is resized, so a damaged count
    // fails instead of asking for gigabytes.
    if (!Zo::IO::ReadUint32(stream, count, Zo::IO::kEndianBig) || count > stream->GetAvailable())
        return false;
    out.resize(count);
    return count == 0 || Zo::IO::ReadBytes(stream, out.data(), count);
}

bool ReadText16(Zo::IO::IStream* stream, std::u16string& out)
{
    uint32_t count = 0;
    // The count is in characters of two bytes. It is widened first because 0x80000000 * 2 would
    // wrap to 0 in 32 bits and pass the test. The count is big-endian, while the characters after
    // it are little-endian.
    if (!Zo::IO::ReadUint32(stream, count, Zo::IO::kEndianBig) || uint64_t(count) * 2 > stream->GetAvailable())
        return false;
    std::vector<uint16_t> characters(count);
    if (count != 0 && !Zo::IO::ReadUint16Array(stream, characters.data(), count, Zo::IO::kEndianLittle))
        return false;
    out.assign(characters.begin(), characters.end());
    return true;
}

ResourceConfiguration* LookupInResourceManager(const Zo::ResourceKey& key, void*)
{
    IAudioResources* resources = GetAudioResources();
    IResourceObject* object = nullptr;
    if (resources == nullptr || !resources->GetResource(key, &object) || object == nullptr)
        return nullptr;
    // The reference that came with the object goes on to the caller, and Read gives it back after
    // attaching the parent. An object of another class is released here.
    if (auto* configuration = dynamic_cast<ResourceConfiguration*>(object))
        return configuration;
    object->Release();
    return nullptr;
}

uint32_t HashText(const std::string& text)
{
    // Letters are hashed in lower case, so "Music" and "music" give the same id.
    return Zo::StdC::FNV1HashString8(text.c_str(), Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

} // namespace

ResourceConfiguration::ResourceConfiguration() = default;

ResourceConfiguration::~ResourceConfiguration()
{
    if (mParent)
    {
        // The parent lists its children without references, so the entry must go before this
        // object does. It also has to go before the release below, which may delete the parent
        // together with its list.
        auto& siblings = mParent->mChildren;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        mParent->Release();
        mParent = nullptr;
    }
    // The cached groups refer to the storage of mMergedGroups, so the caches are emptied here,
    // while the members still exist.
    mCachedGain.Clear(true);
    mCachedGroups.Clear(true);
    // Children hold a reference on their parent: none is left by now.
}

int32_t ResourceConfiguration::AddRef() { return mRefCount.fetch_add(1) + 1; }

int32_t ResourceConfiguration::Release()
{
    const int32_t left = mRefCount.fetch_sub(1) - 1;
    if (left > 0)
        return left;
    // Code that adds and releases a reference during destruction moves the count from 1 to 2 and
    // back, so it does not reach 0 and delete a second time.
    mRefCount.store(1);
    delete this;
    return 0;
}

void* ResourceConfiguration::QueryInterface(uint32_t interfaceId)
{
    // The pointer comes without a reference of its own.
    return interfaceId == kInterfaceId || interfaceId == kRefCountInterfaceId ? this : nullptr;
}

// A binary search, so the table must be sorted by id: SetValue inserts in place and Read sorts at
// its end. The pointer holds until the table changes.
const ZoVariant* ResourceConfiguration::FindOwn(uint32_t id) const
{
    const auto at = std::lower_bound(mProperties.begin(), mProperties.end(), id,
                                     [](const auto& entry, uint32_t key) { return entry.first < key; });
    return at != mProperties.end() && at->first == id ? &at->second : nullptr;
}

ZoVariant* ResourceConfiguration::FindOwn(uint32_t id)
{
    // The cast takes back only the const added in this line, as this overload runs on a non-const
    // object.
    return const_cast<ZoVariant*>(static_cast<const ResourceConfiguration*>(this)->FindOwn(id));
}

// The nearest level with an answer wins. On each level the derived gain or groups come before the
// stored ones: with multiplying on, an own gain of 0.5 under a parent's 0.5 gives the cached 0.25.
// A level that has neither passes the question up, so a child without own groups gets its parent's
// merged list.
const ZoVariant* ResourceConfiguration::Lookup(uint32_t id) const
{
    for (const ResourceConfiguration* c = this; c != nullptr; c = c->mParent)
    {
        if (!c->mRecomputing)
        {
            if (id == kGain && c->HasCachedGain())
                return &c->mCachedGain;
            if (id == kGroups && c->HasCachedGroups())
                return &c->mCachedGroups;
        }
        if (const ZoVariant* own = c->FindOwn(id))
            return own;
        if (c->mRecomputing)
            return nullptr; // only own values are seen while recomputing
    }
    return nullptr;
}

bool ResourceConfiguration::InheritsFrom(uint32_t instance) const
{
    // The walk starts at this configuration, so it counts as inheriting from itself. Only the
    // instance part of the key is compared.
    for (const ResourceConfiguration* c = this; c != nullptr; c = c->mParent)
        if (c->mKey.mInstance == instance)
            return true;
    return false;
}

void ResourceConfiguration::CollectIds(std::set<uint32_t>& ids, bool clear) const
{
    // Without clear the ids join those already in the set, so several lists can be gathered into
    // one; an id set on several levels appears once.
    if (clear)
        ids.clear();
    // A level that is recomputing ends the climb, as it does in Lookup.
    for (const ResourceConfiguration* c = this; c != nullptr; c = c->mRecomputing ? nullptr : c->mParent)
        for (const auto& entry : c->mProperties)
            ids.insert(entry.first);
}

// Sets the value on this level only; a parent's value of the same id stays and is hidden. The
// caches are not touched, so a new gain under multiplying shows after the next Recompute.
void ResourceConfiguration::SetValue(uint32_t id, const ZoVariant& value)
{
    // Everything is taken from the value before the table changes: it may be one of ours.
    // Texts of a text array are copied into storage of this configuration, so the new value
    // never refers to texts another list may let go of.
    const bool array = IsArray(value) && value.GetDataPtr() != nullptr;
    // An array without data counts as no array here: it is copied whole like a single value.
    const uint32_t count = array ? value.GetCount() : 0;
    std::vector<std::string> texts8;
    std::vector<std::u16string> texts16;
    ZoVariant copy;
    if (array && value.GetType() == kVariantTypeString8)
    {
        const auto* texts = static_cast<const std::string*>(value.GetDataPtr());
        texts8.assign(texts, texts + count);
    }
    else if (array && value.GetType() == kVariantTypeString16)
    {
        const auto* texts = static_cast<const std::u16string*>(value.GetDataPtr());
        texts16.assign(texts, texts + count);
    }
    else
        copy = value;

    ZoVariant* own = FindOwn(id);
    if (own == nullptr)
    {
        const auto at = std::lower_bound(mProperties.begin(), mProperties.end(), id,
                                         [](const auto& entry, uint32_t key) { return entry.first < key; });
        // Inserted at the lower bound to keep the table sorted for the binary search; the empty
        // value is filled in below.
        own = &mProperties.emplace(at, id, ZoVariant())->second;
    }
    DropTextArray(id); // the old value referred to it only
    if (value.GetType() == kVariantTypeString8 && array)
    {
        // The variant holds only a pointer into this vector. It stays good until the id is set
        // again or removed, or Read starts over, and each of these replaces or drops the variant
        // too.
        std::vector<std::string>& kept = mTextArrays8[id] = std::move(texts8);
        own->Assign(kVariantTypeString8, kVariantFlagArray | kVariantFlagReference, kept.data(),
                    uint32_t(sizeof(std::string)), count);
    }
    else if (value.GetType() == kVariantTypeString16 && array)
    {
        std::vector<std::u16string>& kept = mTextArrays16[id] = std::move(texts16);
        own->Assign(kVariantTypeString16, kVariantFlagArray | kVariantFlagReference, kept.data(),
                    uint32_t(sizeof(std::u16string)), count);
    }
    else
        *own = copy;
}

void ResourceConfiguration::RemoveValue(uint32_t id)
{
    const auto at = std::lower_bound(mProperties.begin(), mProperties.end(), id,
                                     [](const auto& entry, uint32_t key) { return entry.first < key; });
    if (at == mProperties.end() || at->first != id)
        return;
    // The entry goes before the texts it may refer to. Afterwards a parent's value of this id
    // shows through again.
    mProperties.erase(at);
    DropTextArray(id);
}

void ResourceConfiguration::DropTextArray(uint32_t id)
{
    mTextArrays8.erase(id);
    mTextArrays16.erase(id);
}

bool ResourceConfiguration::HasValue(uint32_t id) const
{
    for (const ResourceConfiguration* c = this; c != nullptr; c = c->mParent)
        if (c->FindOwn(id))
            return true;
    return false;
}

bool ResourceConfiguration::FindValue(uint32_t id, ZoVariant*& out)
{
    const ZoVariant* found = Lookup(id);
    if (found == nullptr)
        return false;
    // This is the stored variant itself, not a copy. It may belong to an ancestor or be a cached
    // result, so a write through it is seen by every configuration that inherits it.
    out = const_cast<ZoVariant*>(found);
    return true;
}

bool ResourceConfiguration::FindValueConst(uint32_t id, const ZoVariant*& out) const
{
    const ZoVariant* found = Lookup(id);
    if (found == nullptr)
        return false;
    out = found;
    return true;
}

bool ResourceConfiguration::GetBool(uint32_t id, bool& out) const
{
    // Read as a byte and then compared, because copying a byte other than 0 or 1 straight into a
    // bool would be undefined.
    uint8_t byte = 0;
    if (!ReadSingle(Lookup(id), kVariantTypeBool, byte))
        return false;
    out = byte != 0;
    return true;
}

bool ResourceConfiguration::GetInt32(uint32_t id, int32_t& out) const
{
    return ReadSingle(Lookup(id), kVariantTypeInt32, out);
}

bool ResourceConfiguration::GetUInt32(uint32_t id, uint32_t& out) const
{
    return ReadSingle(Lookup(id), kVariantTypeUInt32, out);
}

bool ResourceConfiguration::GetFloat(uint32_t id, float& out) const
{
    return ReadSingle(Lookup(id), kVariantTypeFloat, out);
}

bool ResourceConfiguration::GetKey(uint32_t id, Zo::ResourceKey& out) const
{
    return ReadSingle(Lookup(id), kVariantTypeKey, out);
}

bool ResourceConfiguration::GetKeyInstance(uint32_t id, uint32_t& out) const
{
    Zo::ResourceKey key;
    if (!GetKey(id, key))
        return false;
    out = key.mInstance;
    return true;
}

bool ResourceConfiguration::GetNameId(uint32_t id, uint32_t& out) const
{
    std::string text;
    // A 16-bit text works as well, since GetString8 converts it before the hash is taken.
    if (!GetString8(id, text))
        return false;
    out = HashText(text);
    return true;
}

bool ResourceConfiguration::GetString16(uint32_t id, std::u16string& out) const
{
    const ZoVariant* value = Lookup(id);
    if (value == nullptr || IsArray(*value))
        return false;
    // Only the const is cast away to reach the text accessor; the value is read, not changed.
    auto* variant = const_cast<ZoVariant*>(value);
    if (value->GetType() == kVariantTypeString16)
        out = *variant->GetString16Ptr();
    else if (value->GetType() == kVariantTypeString8)
        out = ConvertToString16FromString8(*variant->GetString8Ptr());
    else
        return false;
    return true;
}

bool ResourceConfiguration::GetString8(uint32_t id, std::string& out) const
{
    const ZoVariant* value = Lookup(id);
    if (value == nullptr || IsArray(*value))
        return false;
    auto* variant = const_cast<ZoVariant*>(value);
    if (value->GetType() == kVariantTypeString8)
        out = *variant->GetString8Ptr();
    else if (value->GetType() == kVariantTypeString16)
        out = ConvertToString8FromString16(*variant->GetString16Ptr());
    else
        return false;
    return true;
}

const char16_t* ResourceConfiguration::GetString16Chars(uint32_t id) const
{
    const ZoVariant* value = Lookup(id);
    // Unlike GetString16 this does not convert an 8-bit text: the pointer has to refer to a stored
    // text, and a converted one would be gone on return.
    if (value == nullptr || value->GetType() != kVariantTypeString16 || IsArray(*value))
        return nullptr;
    return const_cast<ZoVariant*>(value)->GetString16Ptr()->c_str();
}

const char* ResourceConfiguration::GetString8Chars(uint32_t id) const
{
    const ZoVariant* value = Lookup(id);
    if (value == nullptr || value->GetType() != kVariantTypeString8 || IsArray(*value))
        return nullptr;
    return const_cast<ZoVariant*>(value)->GetString8Ptr()->c_str();
}

bool ResourceConfiguration::GetFloatArray(uint32_t id, uint32_t& count, const float*& data) const
{
    const ZoVariant* value = ArrayOf(Lookup(id), kVariantTypeFloat);
    if (value == nullptr)
        return false;
    // The array is handed out in place, so the pointer lasts only until the value is replaced or
    // removed. On false neither count nor data is written.
    count = value->GetCount();
    data = static_cast<const float*>(value->GetDataPtr());
    return true;
}

bool ResourceConfiguration::GetUInt32Array(uint32_t id, uint32_t& count, const uint32_t*& data) const
{
    const ZoVariant* value = ArrayOf(Lookup(id), kVariantTypeUInt32);
    if (value == nullptr)
        return false;
    count = value->GetCount();
    data = static_cast<const uint32_t*>(value->GetDataPtr());
    return true;
}

bool ResourceConfiguration::GetKeyArray(uint32_t id, uint32_t& count, const Zo::ResourceKey*& data) const
{
    const ZoVariant* value = ArrayOf(Lookup(id), kVariantTypeKey);
    if (value == nullptr)
        return false;
    // For kGroups this is the merged list when Recompute has cached one.
    count = value->GetCount();
    data = static_cast<const Zo::ResourceKey*>(value->GetDataPtr());
    return true;
}

bool ResourceConfiguration::SetParent(ResourceConfiguration* parent)
{
    // The walk begins at the new parent itself, so a configuration cannot be its own parent
    // either. A refusal comes before any change, and the old parent stays.
    for (const ResourceConfiguration* c = parent; c != nullptr; c = c->mParent)
        if (c == this)
            return false; // the configuration would become its own ancestor
    // Leaving the old list first and joining at the end keeps the configuration listed once, even
    // when the same parent is set again.
    if (mParent)
    {
        auto& siblings = mParent->mChildren;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    if (parent != mParent)
    {
        // The new parent gets its reference before the old one loses its own. When moving up to
        // the grandparent, the old parent may hold the last reference on it, and releasing first
        // would delete it.
        if (parent)
            parent->AddRef();
        ResourceConfiguration* old = mParent;
        mParent = parent;
        if (old)
            old->Release();
    }
    // A null parent only detaches: the old link is gone by now and nothing is joined.
    if (mParent)
        mParent->mChildren.push_back(this);
    return true;
}

// Sorts in place for the set operations in Recompute, which need both sides in the same key order.
// Only the own array is touched; an inherited one is left to its owner.
void ResourceConfiguration::SortOwnKeyArray(uint32_t id)
{
    ZoVariant* value = FindOwn(id);
    if (value == nullptr || value->GetType() != kVariantTypeKey || !IsArray(*value) || value->GetDataPtr() == nullptr)
        return;
    auto* keys = static_cast<Zo::ResourceKey*>(value->GetDataPtr());
    std::sort(keys, keys + value->GetCount(), ResourceKeyLess());
}

// Must run on a parent before its children, since they start from its merged groups; the loop at
// the end keeps that order.
void ResourceConfiguration::Recompute()
{
    // The old results go first, or the lookups below would start from the last merged list instead
    // of the stored or inherited one. The variant is emptied before the vector it refers to.
    mCachedGain.Clear(true);
    mCachedGroups.Clear(true);
    mMergedGroups.clear();

    bool multiply = false;
    // The switch may be inherited. Without it no gain is cached, and Lookup finds the nearest one.
    if (GetBool(kMultiplyGains, multiply) && multiply)
    {
        // Multiplies the stored gains of each level, not the cached ones: gains 0.5, 0.5 and 0.8
        // up the chain give 0.2. Taking the parent's cached 0.4 and climbing on would count 0.8
        // twice. A level without a gain is left out.
        float product = 1.0f;
        for (const ResourceConfiguration* c = this; c != nullptr; c = c->mParent)
        {
            float gain = 0.0f;
            if (ReadSingle(c->FindOwn(kGain), kVariantTypeFloat, gain))
                product *= gain;
        }
        mCachedGain.SetFloat(product);
    }

    // Only the sorting runs under this flag. It must be off again before GetKeyArray below, which
    // could not climb to the parent's groups otherwise.
    mRecomputing = true;
    SortOwnKeyArray(kGroups);
    SortOwnKeyArray(kAddGroups);
    SortOwnKeyArray(kRemoveGroups);
    mRecomputing = false;

    // The start is the own group list or else the inherited one, which its owner's Recompute has
    // to have sorted. It is copied, so the parent's array stays as it is; when there is none, the
    // count stays 0 and the copy is empty.
    uint32_t baseCount = 0;
    const Zo::ResourceKey* base = nullptr;
    GetKeyArray(kGroups, baseCount, base);
    std::vector<Zo::ResourceKey> merged(base, base + baseCount);
    bool changed = false;
    const ResourceKeyLess less;

    const ZoVariant* remove = ArrayOf(FindOwn(kRemoveGroups), kVariantTypeKey);
    if (!merged.empty() && remove && remove->GetCount() != 0)
    {
        const auto* removed = static_cast<const Zo::ResourceKey*>(remove->GetDataPtr());
        std::vector<Zo::ResourceKey> kept;
        // Groups {A, B, C} without {B, D} leave {A, C}; D is not there and has no effect. The
        // smaller size tells that something was taken out.
        std::set_difference(merged.begin(), merged.end(), removed, removed + remove->GetCount(),
                            std::back_inserter(kept), less);
        changed = kept.size() != merged.size();
        merged.swap(kept);
    }
    const ZoVariant* add = ArrayOf(FindOwn(kAddGroups), kVariantTypeKey);
    if (add && add->GetCount() != 0)
    {
        const auto* added = static_cast<const Zo::ResourceKey*>(add->GetDataPtr());
        std::vector<Zo::ResourceKey> joined;
        // Adding comes after removing, so a key in both lists ends up in the result. {A, C} joined
        // with {C, E} gives {A, C, E}; a union does not shrink its input, so comparing sizes shows
        // whether a key was new.
        std::set_union(merged.begin(), merged.end(), added, added + add->GetCount(), std::back_inserter(joined),
                       less);
        changed = changed || joined.size() != merged.size();
        merged.swap(joined);
    }
    // Without a change the cache stays empty, and Lookup goes on to the stored or inherited list,
    // which has the same keys.
    if (changed)
    {
        mMergedGroups = std::move(merged);
        // The variant refers to the buffer of mMergedGroups, which therefore must not change while
        // the variant is in use.
        mCachedGroups.Assign(kVariantTypeKey, kVariantFlagArray | kVariantFlagReference, mMergedGroups.data(),
                             uint32_t(sizeof(Zo::ResourceKey)), uint32_t(mMergedGroups.size()));
    }

    // Derived values flow from the top of the tree down. A child's Recompute leaves the list
    // alone, so a copy is not needed.
    for (size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->Recompute();
}

// A value starts with its type and flags, two big-endian 16-bit words. A single value then follows
// as text, number or 16-byte payload; an array gives its count and element size before its
// elements. The id serves only to keep the texts of text arrays.
bool ResourceConfiguration::ReadValue(Zo::IO::IStream* stream, uint32_t id, ZoVariant& value)
{
    uint16_t type = 0, flags = 0;
    if (!Zo::IO::ReadUint16(stream, type, Zo::IO::kEndianBig) || !Zo::IO::ReadUint16(stream, flags, Zo::IO::kEndianBig))
        return false;
    const bool array = (flags & kStoredArrayFlags) != 0;
    if (type == kVariantTypeIUnknownRC || (array && (flags & kStoredIndirectFlag)))
        return false; // counted objects and indirect arrays cannot come from a file

    if (!array)
    {
        if (type == kVariantTypeString8)
        {
            std::string text;
            if (!ReadText8(stream, text))
                return false;
            value.SetString8(&text);
            return true;
        }
        if (type == kVariantTypeString16)
        {
            std::u16string text;
            if (!ReadText16(stream, text))
                return false;
            value.SetString16(&text);
            return true;
        }
        const uint32_t size = FixedSize(type);
        // Keys are left out: their 12 bytes would not fit the buffer below, and a single key is
        // stored as a 16-byte payload.
        if (size != 0 && type != kVariantTypeKey)
        {
            uint8_t bytes[8] = {};
            if (!ReadFixed(stream, type, bytes))
                return false;
            value.Assign(type, 0, bytes, size, 1);
            return true;
        }
        // Any other single value is its whole 16-byte payload as the writer held it; of the
        // stored flags nothing is kept (they describe the writer's memory).
        uint8_t payload[16];
        if (!Zo::IO::ReadBytes(stream, payload, sizeof payload))
            return false;
        if (type == kVariantTypeKey)
        {
            // The key is in the first 12 bytes, as three little-endian words: the bytes 78 56 34
            // 12 make 0x12345678. The last four bytes are not used.
            uint32_t words[3];
            for (int i = 0; i < 3; ++i)
                words[i] = uint32_t(payload[4 * i]) | uint32_t(payload[4 * i + 1]) << 8 |
                           uint32_t(payload[4 * i + 2]) << 16 | uint32_t(payload[4 * i + 3]) << 24;
            ZoVariant::Key key;
            std::memcpy(key.mIds, words, 12);
            value.SetKey(key);
        }
        else
            value.Assign(type, 0, payload, sizeof payload, 1);
        return true;
    }

    uint32_t count = 0, elementSize = 0;
    if (!Zo::IO::ReadUint32(stream, count, Zo::IO::kEndianBig) ||
        !Zo::IO::ReadUint32(stream, elementSize, Zo::IO::kEndianBig))
        return false;
    // Measured after the count and element size were read, so it is the room left for the elements
    // themselves.
    const uint64_t available = stream->GetAvailable();
    if (IsText(type))
    {
        if (mTextArrays8.count(id) != 0 || mTextArrays16.count(id) != 0)
            return false; // a repeated id: the texts of the first value stay where it refers
        // Each text has at least its count word; the stored element size describes the
        // writer's string objects and is not used.
        if (uint64_t(count) * 4 > available)
            return false;
        if (type == kVariantTypeString8)
        {
            // The texts are read into a local vector and move into the map only when all of them
            // came through, so a failed read leaves no entry for the id.
            std::vector<std::string> texts(count);
            for (std::string& text : texts)
                if (!ReadText8(stream, text))
                    return false;
            std::vector<std::string>& kept = mTextArrays8[id] = std::move(texts);
            value.Assign(type, kVariantFlagArray | kVariantFlagReference, kept.data(), uint32_t(sizeof(std::string)),
                         count);
        }
        else
        {
            std::vector<std::u16string> texts(count);
            for (std::u16string& text : texts)
                if (!ReadText16(stream, text))
                    return false;
            std::vector<std::u16string>& kept = mTextArrays16[id] = std::move(texts);
            value.Assign(type, kVariantFlagArray | kVariantFlagReference, kept.data(),
                         uint32_t(sizeof(std::u16string)), count);
        }
        return true;
    }

    const uint32_t fixed = FixedSize(type);
    // Elements of a known type have its size; raw elements have the stored size, which must
    // not be 0 for a non-empty array. Either way the data must fit in what is left.
    if ((fixed != 0 && elementSize != fixed) || (elementSize == 0 && count != 0) ||
        uint64_t(count) * elementSize > available)
        return false;
    // The test above limits this size to the bytes left in the stream. Its product of two 32-bit
    // numbers fits in 64 bits and cannot wrap.
    std::vector<uint8_t> data(size_t(count) * elementSize);
    if (fixed != 0 && type != kVariantTypeKey)
    {
        // Numbers are read one by one, because each is turned from big-endian into native order.
        for (uint32_t i = 0; i < count; ++i)
            if (!ReadFixed(stream, type, data.data() + size_t(i) * elementSize))
                return false;
    }
    else if (type == kVariantTypeKey)
    {
        // Three words per key: 5 keys are read as 15 words.
        if (count != 0 && !Zo::IO::ReadUint32Array(stream, reinterpret_cast<uint32_t*>(data.data()), count * 3,
                                                   Zo::IO::kEndianLittle))
            return false;
    }
    else if (!data.empty() && !Zo::IO::ReadBytes(stream, data.data(), uint32_t(data.size())))
        return false;
    // Unlike the text arrays this data is in a local buffer that ends with the call, so the
    // variant must not be given the reference flag here.
    value.Assign(type, kArrayFlags, data.data(), elementSize, count);
    return true;
}

// Replaces the own values with those of the stream. False can also come after some values were
// loaded, and those stay. The caches are not computed here; Recompute has to follow.
bool ResourceConfiguration::Read(Zo::IO::IStream* stream, ParentLookup lookup, void* context)
{
    uint32_t header = 0;
    if (stream == nullptr || !Zo::IO::ReadUint32(stream, header, Zo::IO::kEndianBig))
        return false;
    // The top bit says that a parent key follows, the other 31 bits are the number of records:
    // 0x80000003 means a parent and three records.
    if (header & 0x80000000u)
    {
        uint32_t words[3];
        // The parent key is big-endian, unlike keys stored as values.
        if (!Zo::IO::ReadUint32Array(stream, words, 3, Zo::IO::kEndianBig))
            return false;
        const Zo::ResourceKey parentKey{words[0], words[1], words[2]};
        ResourceConfiguration* parent = (lookup ? lookup : &LookupInResourceManager)(parentKey, context);
        if (parent == nullptr)
            return false;
        // SetParent takes its own reference, so the one from the lookup is given back whether the
        // parent was accepted or not.
        const bool attached = SetParent(parent);
        parent->Release();
        if (!attached)
            return false;
    }

    const uint32_t count = header & 0x7FFFFFFFu;
    // The values go before the texts that some of them refer to.
    mProperties.clear();
    mTextArrays8.clear();
    mTextArrays16.clear();
    // Each record takes at least 8 bytes: room for no more than the block can hold.
    mProperties.reserve(std::min<uint64_t>(count, stream->GetAvailable() / 8));
    bool complete = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t id = 0;
        ZoVariant value;
        if (!Zo::IO::ReadUint32(stream, id, Zo::IO::kEndianBig) || !ReadValue(stream, id, value))
        {
            // Where the next record begins is unknown after a failed one, so reading stops. The
            // records before it are kept and still sorted below.
            complete = false;
            break;
        }
        mProperties.emplace_back(id, value);
    }

    // Lookups search by id: records out of order are sorted, and a repeated id fails the read
    // (its first value stays).
    std::stable_sort(mProperties.begin(), mProperties.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The stable sort keeps equal ids in stream order, and unique keeps the first of each run:
    // records 3, 1, 3 are sorted to 1, 3, 3 and end as 1, 3 with the first value of 3.
    const auto repeated = std::unique(mProperties.begin(), mProperties.end(),
                                      [](const auto& a, const auto& b) { return a.first == b.first; });
    if (repeated != mProperties.end())
    {
        mProperties.erase(repeated, mProperties.end());
        complete = false;
    }
    return complete;
}

} // namespace Audio
