/*
 * Reads a layout document from a stream and turns its elements into live objects. The first bytes
 * choose a text or a token source behind one pull interface, and a one-shot loader walks it
 * recursively: objects come from the class registry, and their properties are matched to
 * descriptors, parsed and stored. A property that refers to objects is queued as a fixup and
 * stored after the whole document has been read, so it may name an object that comes later. Two
 * arenas, one shared fixup list and a map of ids carry the state between those phases. Completion
 * then runs on success and failure alike, and a failed load also empties the graph. The
 * deserializer base holds the descriptor lookup, the storage choice and the final store that the
 * loader relies on.
 */
#include "ui/controls/framework/XmlLayoutReader.h"

#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "Core/AxlKernel/io/ExpatTokenReader.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/StackAllocator.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/resources/ResourceKeyForms.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "app/script/xml/TokenStream.h"
#include "app/script/xml/XmlTokenFileReader.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

namespace {

using std::u16string_view;

// A null text equals nothing, not even an empty expected string, so the result of a missing
// attribute can be passed in directly.
bool Equals(const char16_t* text, u16string_view expected) { return text && u16string_view(text) == expected; }

// The pull reader over either form: current node type (1 start, 2 end, 4 text), name,
// attributes, text.
class cNodeSource
{
public:
    // The loader holds its source by reference to this base and does not care which form the
    // document has. Reading is strictly forward: name, attributes and text describe the node the
    // last Next stopped on.
    virtual ~cNodeSource() = default;
    // False at the end of input or on a reader error.
    virtual bool Next() = 0;
    virtual int32_t Type() const = 0;
    virtual const char16_t* Name() const = 0;
    virtual const char16_t* Attribute(const char16_t* name) const = 0;
    virtual const char16_t* Text(size_t& length) const = 0;
    // Asked for after Next returned false. The end-of-input code is how the loader tells a
    // finished document from a broken one, so an implementation must give that code at a plain
    // end.
    virtual uint32_t Error() const = 0;
};

class cTextSource final : public cNodeSource
{
public:
    bool Open(IO::IStream* stream, const char16_t* name) { return mReader.OpenStream(stream, name); }
    bool Next() override { return mReader.Next(); }
    int32_t Type() const override { return mReader.GetNodeType(); }
    const char16_t* Name() const override { return mReader.GetName(); }
    const char16_t* Attribute(const char16_t* name) const override { return mReader.FindAttribute(name); }
    const char16_t* Text(size_t& length) const override
    {
        length = size_t(mReader.GetTextLength());
        return mReader.GetValue();
    }
    // The reader's code 0 becomes the end-of-input code: Next stopped without an error of its own,
    // which means the input ran out.
    uint32_t Error() const override
    {
        const int32_t error = mReader.GetError();
        return error ? uint32_t(error) : uint32_t(IO::kTokenErrorEndOfInput);
    }

private:
    IO::ExpatTokenReader mReader;
};

class cTokenSource final : public cNodeSource
{
public:
    bool Open(IO::IStream* stream) { return mReader.OpenStream(stream); }
    bool Next() override { return mReader.NextToken(); }
    // Without a current token the type is 0, which is none of the node types the loader acts on,
    // so such a node is passed over.
    int32_t Type() const override { return mReader.GetToken() ? int32_t(mReader.GetToken()->mnKind) : 0; }
    const char16_t* Name() const override { return mReader.GetToken() ? mReader.GetToken()->mpName : nullptr; }
    const char16_t* Attribute(const char16_t* name) const override
    {
        // Only start elements are searched. The attributes lie in one flat array of pairs, name at
        // 2 * i and value at 2 * i + 1, so the third attribute (i = 2) is at entries 4 and 5.
        const Xml::cXmlToken* token = mReader.GetToken();
        if (!token || token->mnKind != 1 || !token->mpAttributes)
            return nullptr;
        for (uint32_t i = 0; i < token->mnAttributeCount; ++i)
            if (Equals(token->mpAttributes[2 * i], name))
                return token->mpAttributes[2 * i + 1] ? token->mpAttributes[2 * i + 1] : u"";
        return nullptr;
    }
    const char16_t* Text(size_t& length) const override
    {
        const Xml::cXmlToken* token = mReader.GetToken();
        // The token carries no length, so the text is measured up to its terminator; without a
        // value the length is 0 and the result null.
        const char16_t* text = token ? token->mpValue : nullptr;
        length = text ? std::char_traits<char16_t>::length(text) : 0;
        return text;
    }
    uint32_t Error() const override { return uint32_t(IO::kTokenErrorEndOfInput); }

private:
    Xml::cXmlTokenFileReader mReader;
};

// An intrusive list with a tail pointer: appending takes constant time and keeps document order.
// Copying it copies two pointers, so the copy shares the nodes, which is how a structure's nested
// list moves into its own fixup.
struct FixupList
{
    struct Fixup* mpFirst = nullptr;
    struct Fixup* mpLast = nullptr;
    bool Empty() const { return mpFirst == nullptr; }
};

// A store put off until the document has been read. It is either a reference property, with ids to
// turn into objects, or a structure property, with nested fixups to finish first. It lives in the
// string arena and no destructor runs for it, so it must not own anything that needs one.
struct Fixup
{
    Fixup* mpNext = nullptr;
    // The fixups of the structure's members. They are resolved before this one, because a setter
    // may copy the structure as soon as it is stored.
    FixupList mNested;
    // The object or base part that declares the property, as FindDescriptor gave it, which need
    // not be the outermost object.
    ValueRef mObject;
    // Where the resolved pointers or structure elements stand until the store. Storage from the
    // value arena has to survive until Resolve, which is why ReadProperties keeps it when a fixup
    // was added.
    ValueRef mValue;
    const PropertyDescriptor* mpDescriptor = nullptr;
    // One id for each element of a reference property, with 0 for a null reference; null for a
    // structure fixup and for an empty list.
    uint32_t* mpIds = nullptr;
    uint32_t mIdCount = 0;
};

// Relies on the new fixup's mpNext being null, as its initializer leaves it; a node that is
// already in a list must not be appended again.
void Append(FixupList& list, Fixup* fixup)
{
    if (list.mpLast)
        list.mpLast->mpNext = fixup;
    else
        list.mpFirst = fixup;
    list.mpLast = fixup;
}

// Base 0 takes the C prefixes, so "0x1F" gives 31 and "31" gives the same. The result is cut to
// its low 32 bits, and text without a number gives 0.
uint32_t ParseU32(const char16_t* text) { return static_cast<uint32_t>(StdC::StrtoU64(text, nullptr, 0)); }

// Exactly count integers (decimal) or decimals separated by single commas.
template <typename T>
bool ScanList(const char16_t* text, T* out, int count)
{
    // For count 4, "1,2,3,4" is accepted, while "1,2" fails at the third round because the
    // terminator stands where a comma is due. Text after the last number is not looked at. Values
    // read before a failure are already in out, so callers pass a scratch array.
    const char16_t* p = text;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            if (*p != u',')
                return false;
            ++p;
        }
        const char16_t* end = p;
        if constexpr (std::is_same_v<T, int32_t>)
            out[i] = static_cast<int32_t>(StdC::StrtoI64(p, &end, 10));
        else
            out[i] = static_cast<float>(StdC::Atof16(p, &end));
        // The conversion consumed nothing, so there is no number here: an empty entry as in "1,,2"
        // ends up at this test.
        if (end == p)
            return false;
        p = end;
    }
    return true;
}

// One loader serves one document: construct it, set the count limit, call Run once. It is also the
// deserializer that accessors and setters receive, so the storage they ask it for comes from its
// value arena.
class cLoader final : public LayoutDeserializer
{
public:
    // The source and the provider vector are kept by reference and must outlive the loader. The
    // graph and the callback may be null, and every use of them checks for that.
    cLoader(cNodeSource& source, const char16_t* name, ILayoutGraph* graph,
            const std::vector<ISerializationProvider*>& providers, LayoutErrorCallback callback, uint32_t userData)
        : mSource(source), mpName(name), mpGraph(graph), mProviders(providers), mpCallback(callback),
          mUserData(userData)
    {
        // The context has to be filled in before the arenas are initialised, as both get its
        // address for their allocation callbacks.
        mIOContext.mTag = "AxlWin/LayoutDeserializer";
        mIOContext.mAllocator = GetDefaultCoreAllocator();
        mStrings.Init(nullptr, 0, &IO::TokenIOContext::Allocate, &IO::TokenIOContext::Free, &mIOContext);
        mValues.Init(nullptr, 0, &IO::TokenIOContext::Allocate, &IO::TokenIOContext::Free, &mIOContext);
    }

    void* Allocate(size_t size, size_t alignment) override
    {
        // A request for 0 bytes still takes one, so null keeps the single meaning of "no storage".
        // The alignment is raised to at least 8. The memory may be given back as soon as the
        // current property has been read, unless a fixup holds on to it.
        return mValues.Allocate(size ? size : 1, alignment < 8 ? 8 : alignment);
    }

    // The phases have a fixed order: read, check what follows the root, resolve the fixups,
    // complete. Fixups are resolved only for a document that was read to its end without a fatal
    // error, so a half-read document stores no references.
    uint32_t Run()
    {
        if (mpGraph)
            mpGraph->Clear();
        if (ReadDocument() && ReadEpilogue())
        {
            Resolve(mTop);
            mbResolved = true;
        }
        // Runs after a failure too: the loader's references, the providers' load state and the
        // arenas have to be given up either way.
        Complete();
        if (mbFatal && mpGraph)
        {
            // A refused document leaves nothing of itself behind: no objects read before the
            // failure and no ids they published.
            mpGraph->Clear();
            for (uint32_t id : mPublishedIds)
                mpGraph->Publish(id, nullptr);
        }
        // A load that only reported problems still returns kLayoutOk, and the callback is the one
        // place where those are heard. After a fatal error the last code is the one that ended the
        // load.
        return mbFatal ? mLastError : kLayoutOk;
    }

private:
    // Counts the recursion of CreateObject and ReadProperty, so a deeply nested document ends in
    // an error instead of exhausting the stack. An object inside an object property costs two
    // levels, one for the property and one for the object; a structure inside a structure costs
    // one.
    class DepthGuard
    {
    public:
        explicit DepthGuard(cLoader& loader) : mLoader(loader) { ++mLoader.mNesting; }
        ~DepthGuard() { --mLoader.mNesting; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
        // The guard has already counted its own level, so exactly kMaxLayoutNesting levels are
        // allowed and the next one is refused.
        bool TooDeep() const { return mLoader.mNesting > kMaxLayoutNesting; }

    private:
        cLoader& mLoader;
    };

    // Reports without stopping the load. The code is also remembered, so a later report replaces
    // an earlier one.
    void Report(uint32_t code)
    {
        mLastError = code;
        if (mpCallback)
            mpCallback(code, mpName, 0, 0, mUserData);
    }
    // Always false, so that a reading method can report, mark the load as failed and return in one
    // statement. Callers pass the false on up to Run without reporting again.
    bool Fatal(uint32_t code)
    {
        Report(code);
        mbFatal = true;
        return false;
    }
    bool ReaderFailed() { return Fatal(mSource.Error()); }

    // Moves to the next node; a failure is the reader's fatal error.
    bool Advance() { return mSource.Next() || ReaderFailed(); }

    // From a start element to its end element.
    bool SkipElement()
    {
        // The start element itself counts as the first level. For an element with one child the
        // depth goes 1, 2, 1, 0, and the loop stops on the element's own end.
        int depth = 1;
        while (depth > 0)
        {
            if (!Advance())
                return false;
            if (mSource.Type() == IO::kTokenStartElement)
                ++depth;
            else if (mSource.Type() == IO::kTokenEndElement)
                --depth;
        }
        return true;
    }
    // Inside an element: to its end element.
    bool SkipRest()
    {
        // Starts at 0 because the enclosing element was entered earlier. With one child left, its
        // start raises the depth to 1, its end finds 1 and lowers it to 0, and the next end finds
        // 0 and is the enclosing one.
        int depth = 0;
        for (;;)
        {
            if (!Advance())
                return false;
            if (mSource.Type() == IO::kTokenStartElement)
                ++depth;
            else if (mSource.Type() == IO::kTokenEndElement && depth-- == 0)
                return true;
        }
    }
    // From a start element to its end: the element's own text in the string arena (null
    // when it has none).
    bool ReadElementText(const char16_t*& text)
    {
        // The text may arrive in several pieces, split by child elements or by the reader. Each
        // piece gets a new block that holds everything so far: "ab" takes 3 characters with its
        // terminator, then "cd" takes 5 for "abcd". The earlier blocks stay in the arena until
        // completion.
        text = nullptr;
        std::u16string_view first;
        char16_t* joined = nullptr;
        size_t joinedLength = 0;
        for (;;)
        {
            if (!Advance())
                return false;
            const int32_t type = mSource.Type();
            if (type == IO::kTokenEndElement)
                break;
            if (type == IO::kTokenStartElement)
            {
                // A child element is passed over whole, its text included, so "a", a child holding
                // "x", and "c" give "ac".
                if (!SkipElement())
                    return false;
                continue;
            }
            if (type != IO::kTokenText)
                continue;
            size_t length = 0;
            const char16_t* part = mSource.Text(length);
            if (!part || length == 0)
                continue;
            // Room for the old text, the new piece and a terminator, which makes the result a
            // complete string after every round.
            auto* grown = static_cast<char16_t*>(mStrings.Allocate((joinedLength + length + 1) * sizeof(char16_t)));
            if (!grown)
                return Fatal(kLayoutNoStorage);
            if (joinedLength)
                std::memcpy(grown, joined, joinedLength * sizeof(char16_t));
            std::memcpy(grown + joinedLength, part, length * sizeof(char16_t));
            joinedLength += length;
            grown[joinedLength] = 0;
            joined = grown;
        }
        (void)first;
        text = joined;
        return true;
    }

    // Makes a copy that lasts until completion, wherever the reader moves meanwhile. The text must
    // not be null; the result is null when the arena has no room.
    const char16_t* CopyText(const char16_t* text)
    {
        const size_t length = std::char_traits<char16_t>::length(text);
        auto* copy = static_cast<char16_t*>(mStrings.Allocate((length + 1) * sizeof(char16_t)));
        if (copy)
            std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
        return copy;
    }

    bool ReadDocument()
    {
        // Whatever comes before the root element, such as blank text or comments, is passed over.
        // Input that ends before a root appears is a fatal reader error through Advance.
        do
        {
            if (!Advance())
                return false;
        } while (mSource.Type() != IO::kTokenStartElement);
        if (Equals(mSource.Name(), u"graph"))
            return ReadGraph();
        if (Equals(mSource.Name(), u"object"))
        {
            IClassObject* object = nullptr;
            uint32_t id = 0;
            if (!CreateObject(object, id))
                return false;
            // Added after its properties were read, but before its references are resolved:
            // whoever looks at the graph now sees reference properties that are not yet set.
            if (mpGraph)
                mpGraph->Add(object);
            return true;
        }
        return Fatal(kLayoutUnexpectedElement);
    }

    // After the root element: a document holds nothing but blank text, comments and
    // processing instructions to its end (no second root, no text).
    bool ReadEpilogue()
    {
        // Calls the source directly, because here the end of input is the expected result, while
        // Advance would turn it into a fatal error.
        while (mSource.Next())
        {
            const int32_t type = mSource.Type();
            if (type == IO::kTokenStartElement || type == IO::kTokenEndElement)
                return Fatal(kLayoutUnexpectedElement);
            if (type != IO::kTokenText)
                continue;
            size_t length = 0;
            const char16_t* text = mSource.Text(length);
            for (size_t i = 0; text && i < length; ++i)
                if (text[i] != u' ' && text[i] != u'\t' && text[i] != u'\r' && text[i] != u'\n')
                    return Fatal(kLayoutUnexpectedElement);
        }
        // Next returned false either at the real end or on a reader error such as malformed markup
        // after the root; the second still fails the load.
        const uint32_t error = mSource.Error();
        return error == uint32_t(IO::kTokenErrorEndOfInput) || Fatal(error);
    }

    bool ReadGraph()
    {
        for (;;)
        {
            if (!Advance())
                return false;
            const int32_t type = mSource.Type();
            // This end element is the graph's own, because each branch below reads its child up to
            // and including the child's end. A new branch must keep to that, or the loop would end
            // too early.
            if (type == IO::kTokenEndElement)
                return true;
            if (type != IO::kTokenStartElement)
                continue;
            if (Equals(mSource.Name(), u"object"))
            {
                IClassObject* object = nullptr;
                uint32_t id = 0;
                if (!CreateObject(object, id))
                    return false;
                // The graph receives the objects directly under the root. Objects written inside a
                // property are made by ReadReferences and reach other code through the reference
                // that holds them.
                if (mpGraph)
                    mpGraph->Add(object);
            }
            else if (Equals(mSource.Name(), u"prologue"))
            {
                if (!ReadPrologue())
                    return false;
            }
            else
                return Fatal(kLayoutUnexpectedElement);
        }
    }

    // Sets properties on something that already exists instead of making an object: the first
    // provider that knows the handler id supplies the target. The children are then read like
    // those of an object, with their fixups on the top list.
    bool ReadPrologue()
    {
        const char16_t* handler = mSource.Attribute(u"handler");
        if (!handler)
            return Fatal(kLayoutNoHandler);
        const uint32_t handlerId = ParseU32(handler);
        for (ISerializationProvider* provider : mProviders)
        {
            ValueRef object;
            if (provider && provider->GetHandler(handlerId, object))
                return ReadProperties(object, mTop);
        }
        // No provider knows the id, which is fatal just like a missing handler attribute.
        return Fatal(kLayoutNoHandler);
    }

    // On an "object" start element: makes it, enters its id, reads its properties; ends on
    // its end element.
    bool CreateObject(IClassObject*& object, uint32_t& id)
    {
        DepthGuard guard(*this);
        if (guard.TooDeep())
            return Fatal(kLayoutUnexpectedElement);
        const char16_t* clsid = mSource.Attribute(u"clsid");
        if (!clsid)
            return Fatal(kLayoutNoObject);
        const uint32_t classId = ParseU32(clsid);
        ClassFactoryRegistry* registry = GetClassFactoryRegistry();
        // A missing registry and a class id it cannot create end the same way: no object, and a
        // fatal error.
        object = registry ? static_cast<IClassObject*>(registry->CreateInterfaceById(classId, kIID_RefCounted, nullptr))
                          : nullptr;
        if (!object)
            return Fatal(kLayoutNoObject);
        object->AddRef(); // the loader's own, dropped at completion
        // Creation order is kept, as the post-load calls in Complete follow it.
        mCreated.push_back(object);

        if (const char16_t* idText = mSource.Attribute(u"id"))
        {
            id = ParseU32(idText);
            // Id 0 stands for the null reference, so an object written with it is made but entered
            // nowhere and cannot be referred to.
            if (id != 0)
            {
                // An id in the private range stays within this document: it goes into the local
                // map but is not published, whatever the graph's flags say.
                const bool isPrivate = id >= kPrivateIdFirst && id <= kPrivateIdLast;
                if (!isPrivate && mpGraph && (mpGraph->GetFlags() & kGraphPublishIds))
                {
                    mpGraph->Publish(id, object);
                    // Remembered so that Run can withdraw the id if the load fails later.
                    mPublishedIds.push_back(id);
                }
                // Entered before the properties are read, so an object can refer to itself or be
                // named by the objects inside it. An id used twice names the later object.
                mLocalIds[id] = object;
            }
        }
        else
        {
            // An object without an id still needs one, because a reference to an object written in
            // place goes through a fixup that holds ids. The caller gets it back through the id
            // parameter.
            id = mNextAutomaticId++;
            mLocalIds[id] = object;
        }

        // An object that offers no ISerializable has no properties to set. Its content is passed
        // over and the object itself stays in use.
        auto* serializable = static_cast<ISerializable*>(object->AsInterface(kIID_ISerializable));
        if (!serializable)
            return SkipElement();
        ClassValueRef descriptor;
        serializable->GetClassDescriptor(descriptor);
        // Fixups go to the top list even when this object stands inside a structure, whose own
        // nested list covers just that structure's members.
        return ReadProperties(descriptor, mTop);
    }

    // Inside an element whose children are "prop" elements: reads them up to its end.
    bool ReadProperties(const ValueRef& object, FixupList& pending)
    {
        for (;;)
        {
            if (!Advance())
                return false;
            const int32_t type = mSource.Type();
            if (type == IO::kTokenEndElement)
                return true;
            if (type != IO::kTokenStartElement)
                continue;
            if (!Equals(mSource.Name(), u"prop"))
                return Fatal(kLayoutUnexpectedElement);
            // Marks the value arena before the property. If no fixup was added, the property has
            // been stored and the storage it took goes back. If one was added, Resolve still needs
            // that storage, so it stays. This keeps a long document from piling up storage for
            // values that are already in their objects.
            char* marker = mValues.GetTop();
            Fixup* lastBefore = pending.mpLast;
            const bool ok = ReadProperty(object, pending);
            if (pending.mpLast == lastBefore)
                mValues.FreeTo(marker);
            if (!ok)
                return false;
        }
    }

    // Temporary structure elements (a structure property with a setter) give back the
    // strings and references their members took once the setter has copied them.
    void ReleaseTemporaryStructs(const PropertyDescriptor& descriptor, const ValueRef& value, int depth = 0)
    {
        // Without a setter the structure was filled in place inside the object, and clearing its
        // members would wipe the real field. Only the separate copy made for a setter is released.
        const bool temporary = descriptor.mpAccessor && descriptor.mpAccessor->mpSetter;
        if (!temporary || !value.mpAddress || !value.mpType || depth > kMaxLayoutNesting)
            return;
        ReleaseStructMembers(value, depth);
    }
    // Parses text by the type code into one element of temporary or field form.
    bool ParseValue(uint16_t code, const char16_t* text, void* element)
    {
        // A missing text is read as an empty one, so a number becomes 0, a bool false and a string
        // empty, while a rectangle or point fails.
        if (!text)
            text = u"";
        switch (code)
        {
        case kTypeBool:
        {
            const u16string_view word(text);
            // Only the four letters of "true", in any case, give 1; "1" and "yes" give 0. Setting
            // bit 0x20 lowers an ASCII capital: 'T' is 0x54 and becomes 0x74, 't'.
            bool isTrue = word.size() == 4;
            for (size_t i = 0; isTrue && i < 4; ++i)
                isTrue = (word[i] | 0x20) == u"true"[i];
            *static_cast<uint8_t*>(element) = isTrue ? 1 : 0;
            return true;
        }
        case kTypeInt8:
        case kTypeUInt8:
        {
            // Parsed at 64 bits and then cut to the low byte without a range check: "-1" as a
            // signed value gives 0xFF, and "300" as an unsigned one gives 300 - 256 = 44.
            const auto v = static_cast<uint8_t>(code == kTypeInt8 ? uint64_t(StdC::StrtoI64(text, nullptr, 0))
                                                                  : StdC::StrtoU64(text, nullptr, 0));
            std::memcpy(element, &v, sizeof(v));
            return true;
        }
        case kTypeInt16:
        case kTypeUInt16:
        {
            // The same narrowing to 16 bits: "65537" gives 1.
            const auto v = static_cast<uint16_t>(code == kTypeInt16 ? uint64_t(StdC::StrtoI64(text, nullptr, 0))
                                                                    : StdC::StrtoU64(text, nullptr, 0));
            std::memcpy(element, &v, sizeof(v));
            return true;
        }
        case kTypeInt32:
        case kTypeUInt32:
        {
            // Signed and unsigned text go through different parsers but end as the same 32 bits,
            // so one copy serves both.
            const auto v = static_cast<uint32_t>(code == kTypeInt32 ? uint64_t(StdC::StrtoI64(text, nullptr, 0))
                                                                    : StdC::StrtoU64(text, nullptr, 0));
            std::memcpy(element, &v, sizeof(v));
            return true;
        }
        case kTypeInt64:
        case kTypeUInt64:
        {
            const uint64_t v = code == kTypeInt64 ? uint64_t(StdC::StrtoI64(text, nullptr, 0))
                                                  : StdC::StrtoU64(text, nullptr, 0);
            std::memcpy(element, &v, sizeof(v));
            return true;
        }
        case kTypeFloat:
        {
            const auto v = static_cast<float>(StdC::Atof16(text, nullptr));
            std::memcpy(element, &v, sizeof(v));
            return true;
        }
        case kTypeDouble:
        {
            const double v = StdC::Atof16(text, nullptr);
            std::memcpy(element, &v, sizeof(v));
            return true;
        }
        case kTypeTransform:
            return true;
        case kTypeRect:
        case kTypePoint:
        {
            // Parsed into a local array first, so a list that fails leaves the element as it was.
            // A rectangle copies four values, 16 bytes, and a point two, 8 bytes.
            int32_t v[4] = {};
            const int count = code == kTypeRect ? 4 : 2;
            if (!ScanList(text, v, count))
                return false;
            std::memcpy(element, v, sizeof(int32_t) * size_t(count));
            return true;
        }
        case kTypeRectF:
        case kTypePointF:
        {
            float v[4] = {};
            const int count = code == kTypeRectF ? 4 : 2;
            if (!ScanList(text, v, count))
                return false;
            std::memcpy(element, v, sizeof(float) * size_t(count));
            return true;
        }
        case kTypeString:
        {
            // The element receives a pointer to a copy in the string arena, not a WinString. Store
            // later turns that temporary form into the field's own string.
            const char16_t* copy = CopyText(text);
            if (!copy)
                return false;
            std::memcpy(element, &copy, sizeof(copy));
            return true;
        }
        // Structures and references are read by ReadStructs and ReadReferences and have no form as
        // a single text.
        default:
            return false;
        }
    }

    // Offers the key to the providers in order; false when none takes it.
    bool OfferKey(const ValueRef& value, uint32_t written, const ResourceKey& key)
    {
        // The first provider that accepts the key ends the search, so the order of the provider
        // vector decides who wins. Null entries are passed over.
        for (ISerializationProvider* provider : mProviders)
            if (provider && provider->ResolveKey(value, written, key))
                return true;
        return false;
    }

    // On a "prop" start element; ends on its end element (unless fatal).
    bool ReadProperty(const ValueRef& object, FixupList& pending)
    {
        DepthGuard guard(*this);
        if (guard.TooDeep())
            return Fatal(kLayoutUnexpectedElement);
        const char16_t* propIdText = mSource.Attribute(u"propid");
        if (!propIdText)
            return Fatal(kLayoutNoPropId);
        const char16_t* typeText = mSource.Attribute(u"type");
        uint16_t written = typeText ? TypeCodeForName(typeText) : 0;
        // A missing type attribute and a type name that is not known both end here, before
        // anything has been looked up or stored.
        if (written == 0)
            return Fatal(kLayoutUnknownType);
        ValueRef owner;
        const PropertyDescriptor* descriptor = FindDescriptor(object, ParseU32(propIdText), owner);
        // A property the class does not declare is passed over without a report, so the rest of
        // the object still loads.
        if (!descriptor)
            return SkipElement();
        // Whole-number areas and points are read into their float forms as they are (every
        // value they can hold is exact in a float); other mismatches are reported and skipped.
        if ((written == kTypeRect && descriptor->TypeCode() == kTypeRectF) ||
            (written == kTypePoint && descriptor->TypeCode() == kTypePointF))
            written = descriptor->TypeCode();
        if (!TypesCompatible(written, descriptor->TypeCode()))
        {
            Report(kLayoutIncompatibleType);
            return SkipElement();
        }
        const char16_t* countText = mSource.Attribute(u"count");
        // Without a count the property has one value. A property with a fixed count must match it
        // exactly: a field of 4 needs count "4", and leaving the attribute out counts as 1 and is
        // reported.
        const uint32_t n = countText ? ParseU32(countText) : 1;
        if (!descriptor->IsVariableCount() && n != descriptor->mCount)
        {
            Report(kLayoutBadCount);
            return SkipElement();
        }
        // A counted list's values are elements of the document: more of them than it has
        // bytes cannot be there, and no storage is taken for them.
        if (countText && n > mCountLimit)
            return Fatal(kLayoutNoStorage);
        // Depending on the property, the value points straight into the object or at zeroed
        // storage in the value arena. The branches below fill it the same way.
        ValueRef value;
        if (!PrepareValues(*descriptor, owner, n, value, true))
            return Fatal(kLayoutNoStorage);

        if (written == kTypeObject)
        {
            auto* fixup = static_cast<Fixup*>(mStrings.Allocate(sizeof(Fixup)));
            // The ids are kept apart from the value storage and in the string arena, so the
            // release in ReadProperties cannot take them.
            auto* ids = n ? static_cast<uint32_t*>(mStrings.Allocate(sizeof(uint32_t) * size_t(n))) : nullptr;
            if (!fixup || (n && !ids))
                return Fatal(kLayoutNoStorage);
            // The arena returns raw memory, so the fixup's default members, the null mpNext among
            // them, exist only after this construction.
            new (fixup) Fixup;
            if (n)
                std::memset(ids, 0, sizeof(uint32_t) * size_t(n));
            fixup->mObject = owner;
            fixup->mValue = value;
            fixup->mpDescriptor = descriptor;
            fixup->mpIds = ids;
            fixup->mIdCount = n;
            // Appended before the references are read: the changed tail tells ReadProperties that
            // the value storage must be kept.
            Append(pending, fixup);
            return ReadReferences(*fixup);
        }
        if (written == kTypeStruct)
        {
            // The members get a list of their own, because the whole structure may be stored only
            // after its references are known. Putting them on the caller's list would lose that
            // tie between members and structure.
            FixupList nested;
            if (!ReadStructs(value, n, nested))
                return false;
            // At least one member waits for an object, so storing the structure is put off as a
            // whole and its members' fixups travel with it. Otherwise the structure is complete
            // and can be stored at once.
            if (!nested.Empty())
            {
                auto* fixup = static_cast<Fixup*>(mStrings.Allocate(sizeof(Fixup)));
                if (!fixup)
                    return Fatal(kLayoutNoStorage);
                new (fixup) Fixup;
                fixup->mNested = nested;
                fixup->mObject = owner;
                fixup->mValue = value;
                fixup->mpDescriptor = descriptor;
                Append(pending, fixup);
                return true;
            }
            if (!Store(*descriptor, owner, value))
                Report(kLayoutStoreFailed);
            // Has to follow the store: the setter reads the strings and references that this gives
            // back.
            ReleaseTemporaryStructs(*descriptor, value);
            return true;
        }

        // Tells whether the reader already stands on the property's end element. ReadValueList
        // reads up to it; the key and value forms leave the reader on the start element, and
        // SkipElement has to finish the job.
        bool consumed = false;
        if (countText)
        {
            if (!ReadValueList(*descriptor, value, n))
                return false;
            consumed = true;
        }
        else if (const char16_t* keyText = mSource.Attribute(u"key"))
        {
            ResourceKey key;
            // The provider writes into the value storage itself. A key that no provider takes is
            // reported and the load goes on.
            if (ParseResourceKeyHex(keyText, key) && !OfferKey(value, written, key))
                Report(kLayoutKeyNotResolved);
        }
        else if (const char16_t* valueText = mSource.Attribute(u"value"))
        {
            if (n == 0 || !value.mpAddress || !ParseValue(written, valueText, value.mpAddress))
            {
                // Ends the load without a report.
                mLastError = kLayoutBadValue;
                mbFatal = true;
                return false;
            }
        }
        // For a field that was filled in place this finds nothing left to copy. For a setter, a
        // string or temporary storage, the value reaches the object here.
        if (!Store(*descriptor, owner, value))
            Report(kLayoutStoreFailed);
        return consumed ? true : SkipElement();
    }

    // Inside a property with a "count": its "value" children, up to the property's end.
    bool ReadValueList(const PropertyDescriptor& descriptor, const ValueRef& value, uint32_t n)
    {
        const uint16_t declared = descriptor.TypeCode();
        // An accessor may locate elements of another type than the property declares. When that
        // type is a plain value or a string, the text is parsed as that type, so that the element
        // written has the size the stride below assumes.
        const uint16_t elementCode =
            value.mpType && value.mpType->mKind >= kTypeBool && value.mpType->mKind <= kTypeString
                ? uint16_t(value.mpType->mKind)
                : declared;
        const size_t elementSize = value.mpType ? value.mpType->mSize : 0;
        uint32_t read = 0;
        for (;;)
        {
            if (!Advance())
                return false;
            const int32_t type = mSource.Type();
            // Too few values are fatal: with count "3", an end element after two values stops the
            // load.
            if (type == IO::kTokenEndElement)
                return read == n || Fatal(kLayoutBadCount);
            if (type != IO::kTokenStartElement)
                continue;
            if (!Equals(mSource.Name(), u"value"))
                return Fatal(kLayoutUnexpectedElement);
            // Checked before the element address is worked out, so nothing is written past the
            // prepared storage. With count "0" the address is null and the first value is already
            // one too many.
            if (read >= n)
                return Fatal(kLayoutBadCount);
            // Elements lie one after another: with a size of 4, the third value (read = 2) goes 8
            // bytes in.
            void* element = static_cast<char*>(value.mpAddress) + elementSize * read;
            uint16_t written = 0;
            if (const char16_t* typeText = mSource.Attribute(u"type"))
            {
                written = TypeCodeForName(typeText);
                if (written == 0)
                    return Fatal(kLayoutUnknownType);
                if (!TypesCompatible(written, declared))
                {
                    Report(kLayoutIncompatibleType);
                    // The reader still stands on this value's start element, so two steps are
                    // needed: past this value, then to the end of the property. True means that
                    // the caller goes on to store the list, in which this and the later elements
                    // were not written.
                    return SkipElement() && SkipRest();
                }
            }
            if (const char16_t* keyText = mSource.Attribute(u"key"))
            {
                ResourceKey key;
                // The provider is offered one element as a value of count 1, not the whole list.
                if (ParseResourceKeyHex(keyText, key) && !OfferKey(ValueRef{value.mpType, element, 1}, written, key))
                    Report(kLayoutKeyNotResolved);
                if (!SkipElement())
                    return false;
            }
            else
            {
                // The attribute is preferred; without it the text inside the element is the value.
                // An element with neither gives null, which ParseValue reads as empty.
                const char16_t* text = mSource.Attribute(u"value");
                if (text)
                {
                    // Copied before SkipElement moves the reader off the element the attribute
                    // belongs to.
                    text = CopyText(text);
                    if (!text || !SkipElement())
                        return text ? false : Fatal(kLayoutNoStorage);
                }
                else if (!ReadElementText(text))
                    return false;
                if (!ParseValue(elementCode, text, element))
                {
                    Report(kLayoutBadValue);
                    // Both ways of getting the text end on the value's end element, so just the
                    // rest of the property is left to pass over. The load goes on.
                    return SkipRest();
                }
            }
            ++read;
        }
    }

    // Inside a "struct" property: its "struct" children, up to the property's end.
    bool ReadStructs(const ValueRef& value, uint32_t n, FixupList& nested)
    {
        const size_t size = value.mpType ? value.mpType->mSize : 0;
        uint32_t read = 0;
        for (;;)
        {
            if (!Advance())
                return false;
            const int32_t type = mSource.Type();
            if (type == IO::kTokenEndElement)
                return read == n || Fatal(kLayoutBadCount);
            if (type != IO::kTokenStartElement)
                continue;
            if (!Equals(mSource.Name(), u"struct"))
                return Fatal(kLayoutUnexpectedElement);
            // Covers a structure too many as well as a value without storage, before the element
            // address is formed from it.
            if (read >= n || !value.mpAddress)
                return Fatal(kLayoutBadCount);
            // One element presented as an object of its own type, so the same property reader
            // fills members and top-level objects, with offsets counted from this element.
            const ValueRef element{value.mpType, static_cast<char*>(value.mpAddress) + size * read, 1};
            // The elements share one nested list. Each fixup remembers its own owner, so
            // references of different elements do not mix.
            if (!ReadProperties(element, nested))
                return false;
            ++read;
        }
    }

    // Inside an "object" property: the ids of its references.
    bool ReadReferences(Fixup& fixup)
    {
        const uint32_t n = fixup.mIdCount;
        // The short form: a single reference in the property's own value attribute. The word
        // "null" gives id 0, as does the number 0.
        if (n == 1)
            if (const char16_t* text = mSource.Attribute(u"value"))
            {
                fixup.mpIds[0] = Equals(text, u"null") ? 0 : ParseU32(text);
                return SkipElement();
            }
        // The long form, with one child for each reference. The children may be ids or whole
        // objects, in any mix, and their order is the order of the elements.
        uint32_t read = 0;
        for (;;)
        {
            if (!Advance())
                return false;
            const int32_t type = mSource.Type();
            if (type == IO::kTokenEndElement)
                return read == n || Fatal(kLayoutBadCount);
            if (type != IO::kTokenStartElement)
                continue;
            uint32_t id = 0;
            if (Equals(mSource.Name(), u"value"))
            {
                // The type is compulsory on each of these children: a missing one fails the
                // comparison just like a wrong one.
                if (!Equals(mSource.Attribute(u"type"), u"object"))
                    return Fatal(kLayoutIncompatibleType);
                if (read >= n)
                    return Fatal(kLayoutBadCount);
                if (mSource.Attribute(u"key"))
                {
                    if (!SkipElement())
                        return false;
                }
                else if (const char16_t* text = mSource.Attribute(u"value"))
                {
                    id = ParseU32(text);
                    if (!SkipElement())
                        return false;
                }
                else
                {
                    const char16_t* inner = nullptr;
                    if (!ReadElementText(inner))
                        return false;
                    if (!inner)
                        return Fatal(kLayoutBadValue);
                    id = ParseU32(inner);
                }
            }
            else if (Equals(mSource.Name(), u"object"))
            {
                // The room in the id list is checked before the object is made, so a surplus
                // object is refused without being created.
                if (read >= n)
                    return Fatal(kLayoutBadCount);
                IClassObject* object = nullptr;
                // The object is read in full here, with its own properties, and hands back the id
                // it was entered under. What is kept is that id; the pointer is looked up in
                // Resolve like any other.
                if (!CreateObject(object, id))
                    return false;
            }
            else
                return Fatal(kLayoutUnexpectedElement);
            fixup.mpIds[read++] = id;
        }
    }

    // Ids of this document come before those the graph knows, so a local object hides an outside
    // one with the same id. Without a graph, an unknown id gives null.
    IClassObject* Find(uint32_t id)
    {
        if (id == 0)
            return nullptr;
        if (auto it = mLocalIds.find(id); it != mLocalIds.end())
            return it->second;
        return mpGraph ? mpGraph->Lookup(id) : nullptr;
    }

    // Goes depth first: the members of a structure are filled in before the structure itself is
    // stored, so a setter that copies it sees finished references.
    void Resolve(FixupList& list, int depth = 0)
    {
        for (Fixup* fixup = list.mpFirst; fixup; fixup = fixup->mpNext)
        {
            if (depth < kMaxLayoutNesting)
                Resolve(fixup->mNested, depth + 1);
            if (!fixup->mpDescriptor)
                continue;
            if (fixup->mpIds && fixup->mValue.mpAddress)
            {
                auto* objects = static_cast<IClassObject**>(fixup->mValue.mpAddress);
                // Puts plain pointers, without references of their own, into the waiting storage.
                // Store takes the reference when it writes the field; a setter gets the pointers
                // as they are.
                for (uint32_t i = 0; i < fixup->mIdCount; ++i)
                    objects[i] = Find(fixup->mpIds[i]);
            }
            if (!Store(*fixup->mpDescriptor, fixup->mObject, fixup->mValue))
                Report(kLayoutStoreFailed);
            // Comes after the store for the same reason as in ReadProperty: the temporary copy
            // gives up its members once the setter has had them.
            if (fixup->mpDescriptor->TypeCode() == kTypeStruct)
                ReleaseTemporaryStructs(*fixup->mpDescriptor, fixup->mValue);
        }
    }

    // After a fatal error the fixups stay unresolved: their temporary structures still hold
    // what their members took.
    void ReleaseUnresolved(FixupList& list, int depth = 0)
    {
        for (Fixup* fixup = list.mpFirst; fixup; fixup = fixup->mpNext)
        {
            if (depth < kMaxLayoutNesting)
                ReleaseUnresolved(fixup->mNested, depth + 1);
            if (fixup->mpDescriptor && fixup->mpDescriptor->TypeCode() == kTypeStruct)
                ReleaseTemporaryStructs(*fixup->mpDescriptor, fixup->mValue);
        }
    }

    // The order matters. Fixups go first, while their storage exists; providers hear the end of
    // the load before the post-load calls; the arenas are emptied last, as the steps before may
    // still use what lies in them.
    void Complete()
    {
        if (!mbResolved)
            ReleaseUnresolved(mTop);
        // The nodes lie in the string arena that is emptied below, so the list must not keep
        // pointing at them.
        mTop = {};
        for (ISerializationProvider* provider : mProviders)
            if (provider)
                provider->EndLoad();
        for (IClassObject* object : mCreated)
        {
            if (auto* serializable = static_cast<ISerializable*>(object->AsInterface(kIID_ISerializable)))
            {
                ClassValueRef descriptor;
                serializable->GetClassDescriptor(descriptor);
                // Called when every object has been read and, after a successful load, its
                // references are set, so a post-load function can look at its neighbours. It also
                // runs for the objects a failed load had made.
                if (descriptor.mpType && descriptor.mpType->mpPostLoad)
                    descriptor.mpType->mpPostLoad(serializable);
            }
            // Drops the reference taken in CreateObject. From here on an object lives by the
            // references that others took, and the loader must not touch it again.
            object->Release();
        }
        mCreated.clear();
        mLocalIds.clear();
        mStrings.Reset();
        mValues.Reset();
    }

    cNodeSource& mSource;
    const char16_t* mpName;
    ILayoutGraph* mpGraph;
    const std::vector<ISerializationProvider*>& mProviders;
    LayoutErrorCallback mpCallback;
    uint32_t mUserData;
    // Declared before the arenas, so it is destroyed after them: they keep its address for giving
    // memory back.
    IO::TokenIOContext mIOContext;
    // Holds what has to last until completion: copied text, fixups and id lists. It is apart from
    // the value arena because that one is cut back after most properties, which would take these
    // with it.
    StackAllocator mStrings;
    // Holds temporary property values and what accessors ask for through Allocate. It works as a
    // stack, cut back to the marker that ReadProperties took.
    StackAllocator mValues;
    uint32_t mNextAutomaticId = kFirstAutomaticId;
    uint32_t mLastError = 0;
    bool mbFatal = false;
    bool mbResolved = false;
    int32_t mNesting = 0;
    // The fixups of every object and of the prologue, in document order, which is also the order
    // in which they are stored.
    FixupList mTop;
    // Plain pointers; the references in mCreated keep the objects alive while the map is in use.
    std::unordered_map<uint32_t, IClassObject*> mLocalIds{1};
    std::vector<IClassObject*> mCreated;
    std::vector<uint32_t> mPublishedIds; // what this load published, withdrawn if it fails

public:
    // The most values a counted list of the document can hold (its length in bytes).
    void SetCountLimit(uint32_t limit) { mCountLimit = limit; }

private:
    // Without a call to SetCountLimit the highest 32-bit value stands, which no count can exceed.
    uint32_t mCountLimit = std::numeric_limits<uint32_t>::max();
};

} // namespace

const PropertyDescriptor* LayoutDeserializer::FindDescriptor(const ValueRef& object, uint32_t id, ValueRef& owner,
                                                             int depth)
{
    const TypeRecord* record = object.mpType;
    // The limit ends a chain of base links that would otherwise recurse without end, as when a
    // record leads back to itself.
    if (!record || depth > kMaxLayoutNesting)
        return nullptr;
    for (uint32_t i = 0; i < record->mPropertyCount; ++i)
    {
        const PropertyDescriptor& descriptor = record->mpProperties[i];
        // A base link is an entry of the table that leads to the base class's part. It is searched
        // at its place in the table, so when an id occurs twice the first one met in this
        // depth-first order wins.
        if (descriptor.TypeCode() == kTypeBaseLink)
        {
            ValueRef base;
            if (descriptor.mpAccessor && descriptor.mpAccessor->mpLocate &&
                descriptor.mpAccessor->mpLocate(base, object, descriptor, this))
                if (const PropertyDescriptor* found = FindDescriptor(base, id, owner, depth + 1))
                    return found;
            continue;
        }
        if (descriptor.mId == id)
        {
            // The owner is the part whose record holds the descriptor. For an inherited property
            // that is the base part, and the descriptor's offset counts from there, not from the
            // object the search began with.
            owner = object;
            return &descriptor;
        }
    }
    return nullptr;
}

bool LayoutDeserializer::Locate(const PropertyDescriptor& descriptor, const ValueRef& object, ValueRef& located)
{
    // A property with its own locate function decides itself where and of what type its value is.
    // It must also give a type, as the callers read the element size from it.
    if (descriptor.mpAccessor && descriptor.mpAccessor->mpLocate)
        return descriptor.mpAccessor->mpLocate(located, object, descriptor, this) && located.mpType;
    // The plain case: the field lies mOffset bytes into the object. A null object gives a null
    // address but can still succeed, so callers that need the address test it.
    located.mpType = BuiltInTypeRecord(descriptor.TypeCode());
    located.mpAddress = object.mpAddress ? static_cast<char*>(object.mpAddress) + descriptor.mOffset : nullptr;
    located.mCount = descriptor.mCount;
    return located.mpType != nullptr;
}

bool LayoutDeserializer::PrepareValues(const PropertyDescriptor& descriptor, const ValueRef& object, uint32_t n,
                                       ValueRef& value, bool emptyElements)
{
    ValueRef located;
    if (!Locate(descriptor, object, located))
        return false;
    // The type and count are filled in even for an empty list, so a setter can be handed a list of
    // no elements with a null address.
    value = {located.mpType, nullptr, n};
    if (n == 0)
        return true;
    const uint16_t declared = descriptor.TypeCode();
    const bool hasSetter = descriptor.mpAccessor && descriptor.mpAccessor->mpSetter;
    // Plain values and structures without a setter are written directly into the field, with no
    // later copy. Strings and references always take temporary storage, because they are read as
    // bare pointers and must become an owned string or a counted reference in Store.
    if (declared != kTypeString && declared != kTypeObject && !hasSetter)
    {
        value.mpAddress = located.mpAddress;
        return value.mpAddress != nullptr;
    }
    // Worked out at 64 bits so that it cannot wrap: 0x40000000 elements of 8 bytes make
    // 0x200000000, which is refused below, while 32 bits would have given 0.
    const uint64_t bytes = uint64_t(n) * uint64_t(located.mpType->mSize);
    if ((bytes == 0 && !emptyElements) || bytes > std::numeric_limits<uint32_t>::max())
        return false;
    void* memory = Allocate(size_t(bytes), 8);
    if (!memory)
        return false;
    // Zeroed so that an element the document leaves out reads as 0, as an empty string or as a
    // null reference. The one byte for an empty size matches what the loader's Allocate hands out
    // at least.
    std::memset(memory, 0, size_t(bytes ? bytes : 1));
    value.mpAddress = memory;
    return true;
}

bool LayoutDeserializer::Store(const PropertyDescriptor& descriptor, const ValueRef& object, const ValueRef& value)
{
    // A setter takes over completely: neither the count nor the field's address is looked at here.
    if (descriptor.mpAccessor && descriptor.mpAccessor->mpSetter)
        return descriptor.mpAccessor->mpSetter(object, value, descriptor, this);
    // A plain field has a fixed number of elements, so a list of variable length can be stored
    // only through a setter.
    if (descriptor.IsVariableCount() || value.mCount != descriptor.mCount)
        return false;
    ValueRef located;
    if (!Locate(descriptor, object, located))
        return false;
    // PrepareValues let the value be written directly into the field, so there is nothing to copy.
    if (located.mpAddress == value.mpAddress)
        return true;
    if (!located.mpAddress || !value.mpAddress)
        return false;
    const uint16_t declared = descriptor.TypeCode();
    if (declared == kTypeString)
    {
        auto* source = static_cast<const char16_t* const*>(value.mpAddress);
        auto* destination = static_cast<WinString*>(located.mpAddress);
        for (uint32_t i = 0; i < value.mCount; ++i)
        {
            // A null pointer and an empty text both clear the field. If an assignment fails, the
            // strings before it keep their new values.
            if (!source[i] || !*source[i])
                destination[i].Clear();
            else if (!destination[i].Assign(std::u16string_view(source[i])))
                return false;
        }
        return true;
    }
    if (declared == kTypeObject)
    {
        // The field keeps a reference of its own; its class releases it.
        auto* source = static_cast<IClassObject* const*>(value.mpAddress);
        auto* destination = static_cast<IClassObject**>(located.mpAddress);
        for (uint32_t i = 0; i < value.mCount; ++i)
        {
            // The new reference is taken before the old one is dropped. If the field already holds
            // the same object, the reverse order could let its count reach 0 in between.
            IClassObject* incoming = source[i];
            if (incoming)
                incoming->AddRef();
            IClassObject* old = destination[i];
            destination[i] = incoming;
            if (old)
                old->Release();
        }
        return true;
    }
    // The type codes in this range are copied as raw bytes, count times element size. Strings were
    // dealt with above, and a structure that gets this far without a setter is refused.
    if (declared >= kTypeBool && declared <= kTypePointF)
    {
        std::memcpy(located.mpAddress, value.mpAddress, size_t(value.mCount) * FieldElementSize(declared));
        return true;
    }
    return false;
}

// Undoes what reading put into a temporary structure: its strings are cleared and its references
// released. The elements' own memory belongs to the arena and is not freed here.
void LayoutDeserializer::ReleaseStructMembers(const ValueRef& value, int depth)
{
    const TypeRecord* record = value.mpType;
    if (!record || !value.mpAddress || depth > kMaxLayoutNesting)
        return;
    for (uint32_t k = 0; k < value.mCount; ++k)
    {
        char* element = static_cast<char*>(value.mpAddress) + size_t(record->mSize) * k;
        for (uint32_t i = 0; i < record->mPropertyCount; ++i)
        {
            const PropertyDescriptor& member = record->mpProperties[i];
            // Only members that lie in the element with a fixed count are visited; base links and
            // lists of variable length are passed over.
            if (member.TypeCode() == kTypeBaseLink || member.IsVariableCount())
                continue;
            // A member with a setter was handed to that setter instead of being written at its
            // offset, so this code has no claim on the bytes there.
            if (member.mpAccessor && member.mpAccessor->mpSetter)
                continue;
            if (member.TypeCode() == kTypeString)
                for (uint32_t j = 0; j < member.mCount; ++j)
                    reinterpret_cast<WinString*>(element + member.mOffset)[j].Clear();
            else if (member.TypeCode() == kTypeObject)
                for (uint32_t j = 0; j < member.mCount; ++j)
                {
                    IClassObject*& slot = reinterpret_cast<IClassObject**>(element + member.mOffset)[j];
                    if (slot)
                        slot->Release();
                    // Set to null after the release, so a second pass over the same structure
                    // would not release the object twice.
                    slot = nullptr;
                }
            else if (member.TypeCode() == kTypeStruct)
            {
                ValueRef nested;
                // The element is passed as an object of its own, so that the member's place is
                // worked out in the same way as when it was filled.
                if (Locate(member, ValueRef{record, element, 1}, nested))
                    ReleaseStructMembers(nested, depth + 1);
            }
        }
    }
}

uint32_t ReadXmlLayout(IO::IStream* stream, const char16_t* name, ILayoutGraph* graph,
                       const std::vector<ISerializationProvider*>& providers, LayoutErrorCallback callback,
                       uint32_t userData)
{
    // There is no loader yet at this stage, so the callback is told directly. The graph has not
    // been cleared either: a stream that cannot be opened leaves it as it was.
    auto failOpen = [&] {
        if (callback)
            callback(kLayoutCannotOpen, name, 0, 0, userData);
        return kLayoutCannotOpen;
    };
    if (!stream)
        return failOpen();
    // The document may begin in the middle of a stream; this position is where the form is tested
    // and where the chosen reader starts.
    const int32_t start = stream->GetPosition();
    uint16_t word = 0xFFFF;
    const uint32_t got = stream->Read(&word, sizeof(word));
    // One byte is enough to go on, as a text document, though the test for the token form needs
    // both. A failed read, an empty rest and a negative position are refused.
    if (got == IO::kSizeTypeError || got == 0 || start < 0)
        return failOpen();
    // Puts the two tested bytes back in front of the reader, which expects the document from its
    // first byte.
    if (!stream->SetPosition(start))
        return failOpen();
    const uint32_t size = stream->GetSize();
    // The bytes left from the start position: a size of 100 with a start at 20 gives 80.
    // ReadProperty refuses a count above this before taking storage for it. When the size is not
    // known there is no such limit.
    const uint32_t limit = size != IO::kSizeTypeError && size >= uint32_t(start) ? size - uint32_t(start)
                                                                                 : std::numeric_limits<uint32_t>::max();
    // Two zero bytes choose the token form. Text in UTF-8 or UTF-16 does not begin like that, so
    // the two forms cannot be confused.
    if (got == sizeof(word) && word == 0)
    {
        // Declared before the loader, which refers to it, and so destroyed after it.
        cTokenSource source;
        if (!source.Open(stream))
            return failOpen();
        cLoader loader(source, name, graph, providers, callback, userData);
        loader.SetCountLimit(limit);
        return loader.Run();
    }
    cTextSource source;
    if (!source.Open(stream, name))
        return failOpen();
    cLoader loader(source, name, graph, providers, callback, userData);
    loader.SetCountLimit(limit);
    return loader.Run();
}

} // namespace Zo::AxlWin
