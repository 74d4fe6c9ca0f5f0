#pragma once
// Layout documents: XML text, or the binary token form when the first two bytes are zero.
//
//   <graph> <object clsid="0x4EC1B8D8" id="5"> <prop propid="…" type="int32" value="3"/> …
//   </object> <prologue handler="…"> <prop …/> </prologue> </graph>    (or a single <object>)
//
// Objects are made through the class registry by class id; properties are found by id in the
// object's type record (bases included) and stored by type; references ("object" values) are
// ids resolved after the document, within it first and then in the graph; keys go to the
// providers. Reading nothing is written.

#include <cstdint>
#include <vector>

#include "ui/controls/framework/LayoutGraphInterfaces.h"

namespace Zo::IO {
class IStream;
}

namespace Zo::AxlWin {

// Result and report codes.
enum : uint32_t
{
    kLayoutOk = 0,
    kLayoutNoStorage = 3,
    kLayoutUnexpectedElement = 0x2FC50001u,
    kLayoutNoObject = 0x2FC50002u,
    kLayoutNoPropId = 0x2FC50003u,
    kLayoutUnknownType = 0x2FC50004u,
    kLayoutIncompatibleType = 0x2FC50005u,
    kLayoutBadValue = 0x2FC50006u,
    kLayoutBadCount = 0x2FC50007u,
    kLayoutNoHandler = 0x2FC50008u,
    kLayoutKeyNotResolved = 0x2FC50009u,
    kLayoutStoreFailed = 0x2FC5000Au,
    kLayoutCannotOpen = 0x2FC5000Bu,
};

inline constexpr uint32_t kFirstAutomaticId = 0xEF54054Cu;
// Ids in this range are private to their document.
inline constexpr uint32_t kPrivateIdFirst = 0xFFFF0000u;
inline constexpr uint32_t kPrivateIdLast = 0xFFFF7FFFu;
// Elements nested deeper than this fail with kLayoutUnexpectedElement.
inline constexpr int32_t kMaxLayoutNesting = 256;

using LayoutErrorCallback = void (*)(uint32_t code, const char16_t* name, int32_t line, int32_t column,
                                     uint32_t userData);

// The deserializer of one load as accessors see it.
class LayoutDeserializer
{
public:
    // Temporary memory for the rest of the current property (null when short).
    virtual void* Allocate(size_t size, size_t alignment) = 0;

protected:
    ~LayoutDeserializer() = default;

    // The entry for the id in the record of object, base tables searched where they stand;
    // owner receives the object (or base) that holds it.
    const PropertyDescriptor* FindDescriptor(const ValueRef& object, uint32_t id, ValueRef& owner, int depth = 0);
    // The destination of a descriptor's value in the object and its element record.
    bool Locate(const PropertyDescriptor& descriptor, const ValueRef& object, ValueRef& located);
    // Where n values of the descriptor go: the field itself for plain types without a setter,
    // else zeroed memory from Allocate of n elements. Elements of no size get one byte when
    // emptyElements, else fail.
    bool PrepareValues(const PropertyDescriptor& descriptor, const ValueRef& object, uint32_t n, ValueRef& value,
                       bool emptyElements);
    // Hands the values to the descriptor's setter, or copies them into the field (texts
    // assigned, references taken); values already in the field are left as they are.
    bool Store(const PropertyDescriptor& descriptor, const ValueRef& object, const ValueRef& value);
    // Clears the texts and drops the references the members of scratch structure elements
    // hold (nested structures included), once a setter has taken its own copies.
    void ReleaseStructMembers(const ValueRef& value, int depth);
};

// Reads one document from the stream's position into the graph (cleared first). 0 on
// success, else the last error code; kLayoutCannotOpen when the first bytes cannot be read
// or the reader does not open.
uint32_t ReadXmlLayout(IO::IStream* stream, const char16_t* name, ILayoutGraph* graph,
                       const std::vector<ISerializationProvider*>& providers, LayoutErrorCallback callback,
                       uint32_t userData);

} // namespace Zo::AxlWin
