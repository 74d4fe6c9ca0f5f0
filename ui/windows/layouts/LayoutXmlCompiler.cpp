/*
 * Compiles a flat list of XML tokens into the binary layout stream, version 3. Work runs in two
 * passes. Run finds the first graph element and reads its object children into records, with
 * ReadObject, ReadStruct, ReadProp and ReadValue calling one another for nested content. Write
 * then numbers the table entries, registers object ids and emits header, keys, class ids, object
 * records and trailer. The passes share mObjects and mValues, whose order fixes the table indices,
 * so reading has to be complete before anything is written. Records point into the token strings,
 * so the tokens must outlive the compile.
 */
#include "ui/windows/layouts/LayoutXmlCompiler.h"

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/resources/ResourceKeyForms.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceManager.h"
#include "app/script/xml/TokenStream.h"
#include "ui/controls/framework/HitMask.h"
#include "ui/windows/layouts/LayoutStreamReader.h"

namespace Zo::AxlWin {

namespace {

using std::u16string_view;
using Xml::cXmlToken;

// Pairs a type name used in the XML with the code written to the stream. Names whose values are
// all written as a table index (hitmask, image, object, texture) share code 19.
struct TypeName
{
    const char16_t* mpName;
    uint16_t mCode;
};
// Sorted by name.
constexpr TypeName kTypeNames[] = {
    {u"bool", 2},     {u"double", 12},   {u"float", 11},     {u"hitmask", 19}, {u"image", 19},
    {u"int16", 4},    {u"int32", 5},     {u"int64", 6},      {u"int8", 3},     {u"object", 19},
    {u"point", 15},   {u"pointf", 17},   {u"rect", 14},      {u"rectf", 16},   {u"string", 18},
    {u"struct", 20},  {u"texture", 19},  {u"transform", 13}, {u"uint16", 8},   {u"uint32", 9},
    {u"uint64", 10},  {u"uint8", 7},
};

// Exact, case-sensitive comparison; a null text matches nothing, so missing names and attributes
// can be passed straight in.
bool Equals(const char16_t* text, u16string_view expected)
{
    return text && u16string_view(text) == expected;
}

// Folds only the letters A to Z, so other characters must match exactly. Null matches nothing.
bool EqualsNoCase(const char16_t* text, u16string_view expected)
{
    if (!text)
        return false;
    const u16string_view word(text);
    if (word.size() != expected.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
    {
        const char16_t a = word[i] >= u'A' && word[i] <= u'Z' ? char16_t(word[i] + 32) : word[i];
        const char16_t b = expected[i] >= u'A' && expected[i] <= u'Z' ? char16_t(expected[i] + 32) : expected[i];
        if (a != b)
            return false;
    }
    return true;
}

// Used for error messages: each UTF-16 unit outside ASCII becomes a question mark, and null gives
// an empty string.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(*text < 128 ? char(*text) : '?');
    return out;
}

// Base 0 lets the text choose its base, so "0x10" gives 16 and "10" gives 10. Null or text without
// a number gives 0; callers narrow the result themselves.
uint64_t ParseNumber(const char16_t* text)
{
    return text ? StdC::StrtoU64(text, nullptr, 0) : 0;
}

int64_t ParseSigned(const char16_t* text)
{
    return text ? StdC::StrtoI64(text, nullptr, 0) : 0;
}

struct PropRecord;
struct ObjectRecord;
using PropList = std::vector<PropRecord*>;

// One value of a property. ReadValue and ReadProp fill in at most one source (text, a key, an
// object id, a structure or an inline object), and WriteValue picks the one that suits the
// property's type. The record's address is the key of the image, texture and hit mask maps, so it
// must not be copied or moved once read.
struct ValueRecord
{
    const char16_t* mpValue = nullptr;
    std::u16string mJoined; // text content gathered from text tokens
    // Kept apart from mJoined because text content may be present and yet empty.
    bool mHasJoined = false;
    const char16_t* mpStringKey = nullptr;
    const char16_t* mpImageKey = nullptr;
    const char16_t* mpTextureKey = nullptr;
    const char16_t* mpHitMaskKey = nullptr;
    const char16_t* mpObjectId = nullptr;
    PropList* mpStruct = nullptr;
    ObjectRecord* mpInline = nullptr;

    // Never null: without text content or a value attribute it gives an empty string, which
    // WriteValue turns into 0, false or a string of length 0.
    const char16_t* Text() const { return mHasJoined ? mJoined.c_str() : mpValue ? mpValue : u""; }
};

// One property as read. Once ReadProp succeeds, mValues holds exactly mCount records, which
// WriteProperty relies on when it writes mCount ahead of the values.
struct PropRecord
{
    uint32_t mId = 0;
    uint16_t mType = 0;
    uint16_t mCount = 0;
    const char16_t* mpPropId = nullptr;
    std::vector<ValueRecord*> mValues;
};

// One object element. mIndex is its place in the table shared by images, textures, hit masks and
// objects, and has no meaning until Write assigns it. mRoot is set by Run for direct children of
// the graph only.
struct ObjectRecord
{
    const char16_t* mpClassId = nullptr;
    const char16_t* mpId = nullptr;
    PropList* mpProps = nullptr;
    uint32_t mIndex = 0;
    bool mRoot = false;
};

// A resource key with its table index; the index stays 0 until Write has collected the entries of
// all kinds.
struct Entry
{
    ResourceKey mKey;
    uint32_t mIndex = 0;
};

// Growing byte buffer that writes numbers low byte first whatever the host's byte order:
// U16(0x1234) appends 34 then 12.
class cWriter
{
public:
    void U8(uint8_t v) { mBytes.push_back(v); }
    void U16(uint16_t v)
    {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    void U64(uint64_t v)
    {
        U32(uint32_t(v));
        U32(uint32_t(v >> 32));
    }
    // The order instance, type, group is the stream's key layout and must not change.
    void Key(const ResourceKey& key)
    {
        U32(key.mInstance);
        U32(key.mType);
        U32(key.mGroup);
    }
    size_t Tell() const { return mBytes.size(); }
    // Overwrites four bytes that were already written, so at + 4 may not exceed Tell(). It serves
    // lengths known only after their content.
    void Patch32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            mBytes[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
    std::vector<uint8_t>& Bytes() { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

// Up to count integers (decimal) or floats separated by commas; fields not read stay 0.
template <typename T>
void ScanFields(const char16_t* text, T* out, int count)
{
    // Scanning stops at the first field that does not fit. For two integers, "10, 20" gives 10 and
    // 20, while "1.5,2" gives 1 and 0, because the character after the 1 is not a comma. A blank
    // before a comma stops it the same way; blanks after a comma are skipped.
    const char16_t* p = text;
    for (int i = 0; i < count; ++i)
    {
        while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r')
            ++p;
        const char16_t* end = p;
        if constexpr (std::is_same_v<T, int32_t>)
            out[i] = int32_t(StdC::StrtoI64(p, &end, 10));
        else
            out[i] = float(StdC::Atof16(p, &end));
        // No character was consumed, so there is no number here; the field holds the 0 just
        // stored.
        if (end == p)
            return;
        p = end;
        if (i + 1 < count)
        {
            if (*p != u',')
                return;
            ++p;
        }
    }
}

// Bounds the recursion of both passes, so deeply nested input fails instead of exhausting the
// stack.
constexpr int kMaxDepth = 256;

class cCompiler
{
public:
    cCompiler(const cXmlToken* tokens, std::string* error) : mpError(error)
    {
        // Copying the linked tokens into a vector lets the readers name a node by its position and
        // scan forward from it. The list ends at null or at a token of kind 0.
        for (const cXmlToken* t = tokens; t && t->mnKind != 0; t = t->mpNext)
            mTokens.push_back(t);
    }

    bool Run(std::vector<uint8_t>& out)
    {
        size_t graph = 0;
        for (;; ++graph)
        {
            if (graph >= mTokens.size())
                return Fail("no \"graph\" element");
            if (mTokens[graph]->mnKind == Xml::kTokenElementStart && Equals(mTokens[graph]->mpName, u"graph"))
                break;
        }
        for (size_t child : Children(graph))
        {
            // Only direct object children become roots; other elements and text under the graph
            // are skipped without an error.
            if (mTokens[child]->mnKind != Xml::kTokenElementStart || !Equals(mTokens[child]->mpName, u"object"))
                continue;
            ObjectRecord* object = ReadObject(child, 0);
            if (!object)
                return false;
            object->mRoot = true;
        }
        return Write(out);
    }

private:
    // Keeps the first message only, since the innermost failure is the most exact and the callers
    // report theirs afterwards. Returns false so that callers can return its result.
    bool Fail(const std::string& message)
    {
        if (mpError && mpError->empty())
            *mpError = message;
        return false;
    }
    // The store owns the record until the compiler is destroyed. Each record has its own
    // allocation, so the raw pointers kept in lists and maps stay valid while the store grows.
    template <typename T>
    T* Keep(std::deque<std::unique_ptr<T>>& store)
    {
        store.push_back(std::make_unique<T>());
        return store.back().get();
    }

    // Null means the attribute is absent; one present without a value gives an empty string, so
    // callers can tell the two apart. The attribute array alternates names and values.
    const char16_t* Attribute(size_t node, u16string_view name) const
    {
        const cXmlToken* t = mTokens[node];
        if (t->mnKind != Xml::kTokenElementStart || !t->mpAttributes)
            return nullptr;
        for (uint32_t i = 0; i < t->mnAttributeCount; ++i)
            if (Equals(t->mpAttributes[2 * i], name))
                return t->mpAttributes[2 * i + 1] ? t->mpAttributes[2 * i + 1] : u"";
        return nullptr;
    }

    // The direct element and text children of an element.
    std::vector<size_t> Children(size_t node) const
    {
        std::vector<size_t> out;
        // The tokens are flat, and depth alone gives the nesting. For an element at depth 2,
        // tokens at depth 3 are taken, those at depth 4 are passed over, and the first at depth 2
        // or less ends the walk.
        const uint32_t depth = mTokens[node]->mnDepth;
        for (size_t i = node + 1; i < mTokens.size(); ++i)
        {
            const cXmlToken* t = mTokens[i];
            if (t->mnDepth <= depth)
                break;
            if (t->mnDepth == depth + 1 && (t->mnKind == Xml::kTokenElementStart || t->mnKind == Xml::kTokenCharacterData))
                out.push_back(i);
        }
        return out;
    }
    std::vector<size_t> ChildElements(size_t node) const
    {
        std::vector<size_t> out;
        for (size_t child : Children(node))
            if (mTokens[child]->mnKind == Xml::kTokenElementStart)
                out.push_back(child);
        return out;
    }

    ObjectRecord* ReadObject(size_t node, int depth)
    {
        const cXmlToken* t = mTokens[node];
        const char16_t* clsid = Attribute(node, u"clsid");
        if (t->mnKind != Xml::kTokenElementStart || !Equals(t->mpName, u"object") || !clsid)
        {
            Fail("an \"object\" element without \"clsid\"");
            return nullptr;
        }
        // An object nested in another uses two levels, one for itself and one for its property
        // list: the root is at depth 0 with its list at 1, an inline child at 2 with its list at
        // 3.
        if (depth > kMaxDepth)
        {
            Fail("objects nested too deep");
            return nullptr;
        }
        ObjectRecord* object = Keep(mObjectStore);
        object->mpClassId = clsid;
        object->mpId = Attribute(node, u"id");
        object->mpProps = ReadStruct(node, depth + 1);
        if (!object->mpProps)
        {
            // A bad property list fails the compile, rather than an object with no properties.
            const std::string what = "object clsid=\"" + Narrow(clsid) + "\"";
            // Each enclosing object puts its class id in front, so the message for a nested
            // failure reads as a path from the outermost object to the fault.
            if (mpError && !mpError->empty())
                *mpError = what + ": " + *mpError;
            else
                Fail("the properties of " + what + " cannot be read");
            return nullptr;
        }
        // Added after its properties have been read, so inline objects come before the object that
        // holds them. This order gives the table indices, the class id list and the order of the
        // records.
        mObjects.push_back(object);
        return object;
    }

    PropList* ReadStruct(size_t node, int depth)
    {
        if (depth > kMaxDepth)
            return nullptr;
        PropList* list = Keep(mListStore);
        for (size_t child : ChildElements(node))
        {
            PropRecord* prop = ReadProp(child, depth);
            if (!prop)
                return nullptr;
            // A type name that LayoutTypeCode does not know drops the property without an error.
            // Its values were read all the same, so resource keys and inline objects in it still
            // get table entries.
            if (prop->mType != 0)
                list->push_back(prop);
        }
        return list;
    }

    PropRecord* ReadProp(size_t node, int depth)
    {
        const cXmlToken* t = mTokens[node];
        const char16_t* propId = Attribute(node, u"propid");
        const char16_t* typeName = Attribute(node, u"type");
        if (!Equals(t->mpName, u"prop") || !propId || !typeName)
        {
            Fail("\"" + Narrow(t->mpName) + "\" where a \"prop\" with \"propid\" and \"type\" belongs");
            return nullptr;
        }
        // The word Comment is accepted for this number because ParseNumber would give 0 for it.
        if (EqualsNoCase(propId, u"Comment"))
            propId = u"0xeec1b00f";
        PropRecord* prop = Keep(mPropStore);
        prop->mpPropId = propId;
        prop->mId = uint32_t(ParseNumber(propId));
        prop->mType = LayoutTypeCode(typeName);
        const char16_t* countText = Attribute(node, u"count");
        // Without a count attribute the property has one value. A count of 0 is allowed and writes
        // a property with no values.
        prop->mCount = countText ? uint16_t(ParseNumber(countText)) : uint16_t(1);
        const auto failProp = [&](const char* why) -> PropRecord* {
            Fail("property " + Narrow(propId) + ": " + why);
            return nullptr;
        };
        // All records are made up front, so the element loop only has to fill them and compare how
        // many were used with the count.
        for (uint16_t i = 0; i < prop->mCount; ++i)
            prop->mValues.push_back(Keep(mValueStore));
        const std::vector<size_t> children = Children(node);
        if (!children.empty())
        {
            size_t read = 0;
            for (size_t child : children)
            {
                const cXmlToken* c = mTokens[child];
                // Text directly inside a property is ignored here, yet it makes the child list
                // non-empty, so the values must still come from elements.
                if (c->mnKind != Xml::kTokenElementStart)
                    continue;
                if (read >= prop->mCount)
                    return failProp("more values than its count");
                ValueRecord* value = prop->mValues[read++];
                if (Equals(c->mpName, u"value"))
                {
                    if (!ReadValue(*value, typeName, child, depth))
                        return failProp("a value cannot be read");
                }
                else if (Equals(c->mpName, u"object"))
                {
                    value->mpInline = ReadObject(child, depth + 1);
                    // ReadObject has already recorded the reason, so no property message is added.
                    if (!value->mpInline)
                        return nullptr;
                }
                else if (Equals(c->mpName, u"struct"))
                {
                    value->mpStruct = ReadStruct(child, depth + 1);
                    if (!value->mpStruct)
                        return failProp("a structure cannot be read");
                }
                else
                    return failProp("an element that is no value");
            }
            if (read < prop->mCount)
                return failProp("fewer values than its count");
        }
        else
        {
            if (prop->mCount > 1)
                return failProp("fewer values than its count");
            // Without children the property element itself is read as the single value, from its
            // key or value attribute. A number with neither attribute is written as 0; an object
            // or structure fails, having no child to read.
            if (prop->mCount == 1 && !ReadValue(*prop->mValues[0], typeName, node, depth))
                return failProp("its value cannot be read");
        }
        // Values join the list after their nested content, so the values of an inline object or
        // structure precede the one that holds it. Write numbers images, textures and hit masks in
        // this order.
        for (ValueRecord* value : prop->mValues)
            mValues.push_back(value);
        return prop;
    }

    // Sources are tried in a fixed order: the key attribute, the value attribute, then content.
    // False means the source does not suit the type or nested content could not be read.
    bool ReadValue(ValueRecord& value, const char16_t* defaultType, size_t node, int depth)
    {
        const char16_t* ownType = Attribute(node, u"type");
        // The value's own type decides only how it is read; the property's type decides how it is
        // written. An object property may thus hold a value of type image with a key, since both
        // are written as a table index.
        const char16_t* typeName = ownType ? ownType : defaultType;
        if (const char16_t* key = Attribute(node, u"key"))
        {
            if (Equals(typeName, u"image"))
                value.mpImageKey = key;
            else if (Equals(typeName, u"texture"))
                value.mpTextureKey = key;
            else if (Equals(typeName, u"hitmask"))
                value.mpHitMaskKey = key;
            else if (Equals(typeName, u"string"))
                value.mpStringKey = key;
            else
                return false;
            return true;
        }
        if (const char16_t* text = Attribute(node, u"value"))
        {
            if (Equals(typeName, u"object"))
                value.mpObjectId = text;
            else
                value.mpValue = text;
            return true;
        }
        // Text content: the text tokens that follow a "value" element.
        bool hasText = false;
        std::u16string joined;
        // Only text directly after the start of the element is gathered; the first token of
        // another kind ends it. Several adjacent text tokens are joined into one string.
        if (Equals(mTokens[node]->mpName, u"value"))
            for (size_t i = node + 1; i < mTokens.size() && mTokens[i]->mnKind == Xml::kTokenCharacterData; ++i)
            {
                hasText = true;
                const cXmlToken* t = mTokens[i];
                // A stored length of 0 means the text is measured up to its terminating zero.
                if (t->mpValue)
                    joined.append(t->mpValue, t->mnTextLength ? t->mnTextLength
                                                              : std::char_traits<char16_t>::length(t->mpValue));
            }
        if (Equals(typeName, u"object"))
        {
            if (hasText)
            {
                value.mJoined = std::move(joined);
                value.mHasJoined = true;
                // Points into the record's own string, so it must be set after the move, and
                // mJoined may not change later.
                value.mpObjectId = value.mJoined.c_str();
                return true;
            }
            const std::vector<size_t> elements = ChildElements(node);
            if (elements.empty() || !Equals(mTokens[elements[0]]->mpName, u"object"))
                return false;
            value.mpInline = ReadObject(elements[0], depth + 1);
            return value.mpInline != nullptr;
        }
        if (Equals(typeName, u"struct"))
        {
            const std::vector<size_t> elements = ChildElements(node);
            if (elements.empty() || !Equals(mTokens[elements[0]]->mpName, u"struct"))
                return false;
            value.mpStruct = ReadStruct(elements[0], depth + 1);
            return value.mpStruct != nullptr;
        }
        if (hasText)
        {
            value.mJoined = std::move(joined);
            value.mHasJoined = true;
        }
        return true;
    }

    static bool ParseKey(const char16_t* text, ResourceKey& key)
    {
        key = {};
        return text && ParseResourceKeyHex(text, key);
    }

    // Assigns every index before writing the first byte, because a record may refer to an object
    // that comes later in the stream.
    bool Write(std::vector<uint8_t>& out)
    {
        // A key that does not parse gets no table entry; WriteValue then finds none for the value
        // and writes 0xFFFF. Equal keys on two values make two entries, as the maps go by value.
        for (ValueRecord* value : mValues)
        {
            ResourceKey key;
            if (ParseKey(value->mpTextureKey, key))
                mTextures[value] = {key, 0};
            else if (ParseKey(value->mpImageKey, key))
                mImages[value] = {key, 0};
            else if (ParseKey(value->mpHitMaskKey, key))
                mHitMasks[value] = {key, 0};
        }
        // Map order is value-list order.
        uint32_t index = 0;
        // The maps hash addresses, so their own order could differ from run to run. Walking
        // mValues instead gives the same stream for the same input. The entry pointers stay valid
        // because nothing is erased from the maps.
        std::vector<std::pair<ValueRecord*, Entry*>> images, textures, masks;
        for (ValueRecord* value : mValues)
            if (auto it = mImages.find(value); it != mImages.end())
                images.push_back({value, &it->second});
        for (ValueRecord* value : mValues)
            if (auto it = mTextures.find(value); it != mTextures.end())
                textures.push_back({value, &it->second});
        for (ValueRecord* value : mValues)
            if (auto it = mHitMasks.find(value); it != mHitMasks.end())
                masks.push_back({value, &it->second});
        // One counter runs through all kinds. With two images, one texture, no hit masks and three
        // objects, the images get 0 and 1, the texture 2 and the objects 3 to 5.
        for (auto* list : {&images, &textures, &masks})
            for (auto& [value, entry] : *list)
                entry->mIndex = index++;
        for (ObjectRecord* object : mObjects)
        {
            object->mIndex = index++;
            const uint64_t id = ParseNumber(object->mpId);
            // Id 0 counts as no id. If two objects share an id, the later one in mObjects takes
            // it.
            if (object->mpId && uint32_t(id) != 0)
                mIds[uint32_t(id)] = object;
        }
        // Checked before the header is written, so the counts and indices below fit their 16-bit
        // fields.
        if (index > kLayoutStreamMaxEntries)
            return Fail("more than 6000 table entries");

        cWriter w;
        w.U32(kLayoutStreamMagic);
        w.U16(kLayoutStreamVersion);
        w.U16(uint16_t(images.size()));
        w.U16(uint16_t(textures.size()));
        w.U16(uint16_t(masks.size()));
        w.U16(uint16_t(mObjects.size()));
        for (auto& [value, entry] : images)
            w.Key(entry->mKey);
        for (auto& [value, entry] : textures)
            w.Key(entry->mKey);
        for (auto& [value, entry] : masks)
            if (!WriteInlineHitMask(w, entry->mKey))
                return Fail("the hit mask of key \"" + Narrow(value->mpHitMaskKey) + "\" cannot be loaded");
        for (ObjectRecord* object : mObjects)
            w.U32(uint32_t(ParseNumber(object->mpClassId)));
        for (ObjectRecord* object : mObjects)
        {
            if (object->mpProps->size() > kLayoutStreamMaxProperties)
                return Fail("object clsid=\"" + Narrow(object->mpClassId) + "\" has more than 200 properties");
            w.U16(kLayoutRecordMarker);
            w.U16(uint16_t(object->mIndex));
            // At most 200 properties leaves bit 15 free for the root flag: a root with three
            // properties gives 0x8003.
            w.U16(uint16_t(object->mpProps->size() | (object->mRoot ? kLayoutRootBit : 0)));
            for (PropRecord* prop : *object->mpProps)
                if (!WriteProperty(w, *prop, 0))
                    return false;
        }
        // A marker with index 0xFFFF ends the records; the table limit keeps real indices well
        // below that.
        w.U16(kLayoutRecordMarker);
        w.U16(kLayoutNoIndex);
        w.U32(kLayoutStreamTrailer);
        out = std::move(w.Bytes());
        return true;
    }

    // Structure members come through here again by way of WriteValue, so a nested structure
    // carries its own length inside the outer one.
    bool WriteProperty(cWriter& w, const PropRecord& prop, int depth)
    {
        if (depth > kMaxDepth)
            return Fail("structures nested too deep");
        w.U32(prop.mId);
        w.U16(prop.mType);
        w.U16(prop.mCount);
        size_t placeholder = 0;
        if (prop.mType == 20)
        {
            placeholder = w.Tell();
            w.U32(0);
        }
        for (const ValueRecord* value : prop.mValues)
            if (!WriteValue(w, *value, prop, depth))
                return false;
        // The length covers what follows the length field itself. One structure with a single
        // int32 member takes 2 bytes for the member count, 8 for id, type and count and 4 for the
        // number, so 14 is stored.
        if (prop.mType == 20)
            w.Patch32(placeholder, uint32_t(w.Tell() - placeholder - 4));
        return true;
    }

    bool WriteValue(cWriter& w, const ValueRecord& value, const PropRecord& prop, int depth)
    {
        const char16_t* text = value.Text();
        switch (prop.mType)
        {
        case 2:
            // Only the word true, in any case, gives 1; other text, "1" included, gives 0.
            w.U8(EqualsNoCase(text, u"True") ? 1 : 0);
            return true;
        case 3:
            // Narrowing keeps the low bits here and in the integer cases below: "-1" as int8 is
            // written as 0xFF, and "300" as 44.
            w.U8(uint8_t(ParseSigned(text)));
            return true;
        case 7:
            w.U8(uint8_t(ParseNumber(text)));
            return true;
        case 4:
            w.U16(uint16_t(ParseSigned(text)));
            return true;
        case 8:
            w.U16(uint16_t(ParseNumber(text)));
            return true;
        case 5:
            w.U32(uint32_t(ParseSigned(text)));
            return true;
        case 9:
            w.U32(uint32_t(ParseNumber(text)));
            return true;
        case 6:
            w.U64(uint64_t(ParseSigned(text)));
            return true;
        case 10:
            w.U64(ParseNumber(text));
            return true;
        case 11:
        {
            const float f = float(StdC::Atof16(text, nullptr));
            uint32_t bits = 0;
            // Copies the bit pattern, so the float goes through the same low-byte-first writer as
            // the integers.
            std::memcpy(&bits, &f, 4);
            w.U32(bits);
            return true;
        }
        case 12:
        {
            const double d = StdC::Atof16(text, nullptr);
            uint64_t bits = 0;
            std::memcpy(&bits, &d, 8);
            w.U64(bits);
            return true;
        }
        case 13:
            // The reader expects the framework's 68-byte transform, which a text cannot give.
            return Fail("property " + Narrow(prop.mpPropId) + ": a transform cannot be compiled");
        case 14:
        case 15:
        {
            int32_t v[4] = {};
            const int n = prop.mType == 14 ? 4 : 2;
            ScanFields(text, v, n);
            for (int i = 0; i < n; ++i)
                w.U32(uint32_t(v[i]));
            return true;
        }
        case 16:
        case 17:
        {
            float v[4] = {};
            const int n = prop.mType == 16 ? 4 : 2;
            ScanFields(text, v, n);
            for (int i = 0; i < n; ++i)
            {
                uint32_t bits = 0;
                std::memcpy(&bits, &v[i], 4);
                w.U32(bits);
            }
            return true;
        }
        case 18:
        {
            if (value.mpStringKey)
            {
                ResourceKey key;
                if (ParseKey(value.mpStringKey, key))
                {
                    // 0xFFFF in place of a length announces a key, of which only group and
                    // instance are written. A key that does not parse becomes an empty string.
                    w.U16(0xFFFF);
                    w.U32(key.mGroup);
                    w.U32(key.mInstance);
                }
                else
                    w.U16(0);
                return true;
            }
            // The cap of 65534 keeps a literal's length from being taken for the 0xFFFF that
            // announces a key; longer text is cut.
            const size_t length = std::min<size_t>(std::char_traits<char16_t>::length(text), 65534);
            w.U16(uint16_t(length));
            for (size_t i = 0; i < length; ++i)
                w.U16(uint16_t(text[i]));
            return true;
        }
        case 19:
        {
            // Stays 0xFFFF, meaning no object, when the value has no source or its id names no
            // object.
            uint32_t index = kLayoutNoIndex;
            if (value.mpInline)
                index = value.mpInline->mIndex;
            else if (value.mpObjectId)
            {
                const uint32_t id = uint32_t(ParseNumber(value.mpObjectId));
                // Ids are looked up only now, after Write has registered all objects, so a
                // reference may point forward as well as back.
                if (auto it = mIds.find(id); id != 0 && it != mIds.end())
                    index = it->second->mIndex;
            }
            else if (auto it = mImages.find(const_cast<ValueRecord*>(&value)); it != mImages.end())
                index = it->second.mIndex;
            else if (auto t = mTextures.find(const_cast<ValueRecord*>(&value)); t != mTextures.end())
                index = t->second.mIndex;
            else if (auto m = mHitMasks.find(const_cast<ValueRecord*>(&value)); m != mHitMasks.end())
                index = m->second.mIndex;
            w.U16(uint16_t(index));
            return true;
        }
        case 20:
        {
            if (!value.mpStruct)
                return Fail("property " + Narrow(prop.mpPropId) + ": a structure value is missing");
            if (value.mpStruct->size() > kLayoutStreamMaxProperties)
                return Fail("property " + Narrow(prop.mpPropId) + ": more than 200 structure members");
            w.U16(uint16_t(value.mpStruct->size()));
            for (const PropRecord* member : *value.mpStruct)
                if (!WriteProperty(w, *member, depth + 1))
                    return false;
            return true;
        }
        default:
            // Every code in kTypeNames has a case above, and ReadStruct drops properties of code
            // 0, so this catches a code added to the table without a writer.
            return Fail("property " + Narrow(prop.mpPropId) + ": unknown type");
        }
    }

    // Stores the mask's data in the stream in place of its key. Loading it needs the resource
    // manager, so a layout with hit masks cannot be compiled without one. False leaves the writer
    // untouched.
    bool WriteInlineHitMask(cWriter& w, ResourceKey key)
    {
        ResourceManager* resources = ResourceManager::Get();
        if (!resources)
            return false;
        // Whatever type the XML key names, the run-length form is requested; key is a copy, so the
        // table entry keeps its own.
        key.mType = kClassRLEHitMask;
        IResourceObject* object = nullptr;
        if (!resources->GetResource(key, &object) || !object)
            return false;
        auto* mask = dynamic_cast<HitMaskResource*>(object);
        bool ok = mask != nullptr;
        // Each run is written in 16 bits, so one larger value rejects the whole mask before any
        // byte goes out.
        if (ok)
            for (uint32_t run : mask->Transitions())
                ok = ok && run <= 0xFFFF;
        if (ok)
        {
            w.U8(1);
            w.U32(uint32_t(mask->GetSize()[0]));
            w.U32(uint32_t(mask->GetSize()[1]));
            w.U32(uint32_t(mask->Transitions().size()));
            for (uint32_t run : mask->Transitions())
                w.U16(uint16_t(run));
        }
        // Reached on success and on a failed check alike, to give back the reference from
        // GetResource. The runs are already copied into the writer by now.
        object->Release();
        return ok;
    }

    std::string* mpError;
    std::vector<const cXmlToken*> mTokens;
    std::deque<std::unique_ptr<ObjectRecord>> mObjectStore;
    std::deque<std::unique_ptr<PropRecord>> mPropStore;
    std::deque<std::unique_ptr<ValueRecord>> mValueStore;
    std::deque<std::unique_ptr<PropList>> mListStore;
    std::vector<ObjectRecord*> mObjects;
    std::vector<ValueRecord*> mValues;
    // Keyed by the value that holds the key, so WriteValue can go from a value to its table index.
    std::unordered_map<ValueRecord*, Entry> mImages, mTextures, mHitMasks;
    std::unordered_map<uint32_t, ObjectRecord*> mIds;
};

} // namespace

// Binary search with exact case, so kTypeNames must stay sorted by UTF-16 code unit: int8 belongs
// after int64. Looking for "rect" probes pointf, transform, string and rectf before it finds code
// 14. Null or an unknown name gives 0.
uint16_t LayoutTypeCode(const char16_t* name)
{
    if (!name)
        return 0;
    size_t low = 0, high = std::size(kTypeNames);
    const u16string_view wanted(name);
    while (low < high)
    {
        const size_t mid = (low + high) / 2;
        const u16string_view here(kTypeNames[mid].mpName);
        if (here == wanted)
            return kTypeNames[mid].mCode;
        if (here < wanted)
            low = mid + 1;
        else
            high = mid;
    }
    return 0;
}

// Fills out only on success; on failure it keeps its former content. The error string should be
// empty on entry, since text already in it keeps the first message from being stored. It may be
// null.
bool CompileLayoutXml(const Xml::cXmlToken* tokens, std::vector<uint8_t>& out, std::string* error)
{
    cCompiler compiler(tokens, error);
    std::vector<uint8_t> bytes;
    if (!compiler.Run(bytes))
        return false;
    out = std::move(bytes);
    return true;
}

} // namespace Zo::AxlWin
