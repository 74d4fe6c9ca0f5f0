#pragma once
// A vertex declaration: one vertex layout with the semantic kind of each element, the
// stride and two masks summarising the kinds and Direct3D usages it holds. Equal layouts
// share one Direct3D vertex declaration. The record is also the stored form of layouts in
// loaded data: a 24-byte header followed by count elements of 12 bytes; its link and
// declaration fields hold slots (GraphicsSlot.h) while live.

#include <cstddef>
#include <cstdint>

class IDirect3DVertexDeclaration9;

namespace tz::core {
struct ArenaContext;
}

namespace tz::graphics {

inline constexpr uint32_t kVertexDeclarationType = 0x20004;
inline constexpr uint16_t kOffsetAfterPrevious = 0xFFFF;
inline constexpr uint8_t kFromKind = 0xFF;
inline constexpr uint8_t kDeclarationRebuild = 0x2;
inline constexpr uint32_t kSemanticKinds = 24;

struct VertexElement
{
    uint16_t stream;
    uint16_t offset; // 0xFFFF: after the previous element of the stream
    uint8_t type;    // 0xFF: the kind's default
    uint8_t method;
    uint8_t usage;      // 0xFF: from the kind
    uint8_t usageIndex; // 0xFF: from the kind
    int32_t kind;       // -1: none
};
static_assert(sizeof(VertexElement) == 12);

// Input of Init: usage code 0-7 (position, texture coordinate, colour, normal, tangent,
// binormal, blend indices, blend weights), type code, stream, usage index.
struct VertexElementDescription
{
    uint32_t usage;
    uint32_t type;
    uint16_t stream;
    uint16_t usageIndex;
};

struct VertexDeclaration
{
    uint32_t next;        // slot: next group head in the list of unique layouts
    uint32_t sibling;     // slot: next declaration sharing this group's Direct3D declaration
    uint32_t declaration; // slot: the Direct3D vertex declaration
    uint16_t count;
    uint8_t flags; // bit 1: complete the elements and rebuild
    uint8_t stride;
    uint32_t kindMask;
    uint32_t usageMask;

    VertexElement* Elements() { return reinterpret_cast<VertexElement*>(this + 1); }
    const VertexElement* Elements() const { return reinterpret_cast<const VertexElement*>(this + 1); }
    static size_t SizeFor(uint32_t count) { return sizeof(VertexDeclaration) + count * sizeof(VertexElement); }

    static VertexDeclaration* Init(void* storage, uint32_t count, const VertexElementDescription* descriptions);
    VertexDeclaration* Finalize();
    void SetElement(uint32_t index, const VertexElementDescription& description);
    int FindElement(int32_t kind) const;
    VertexDeclaration* CopyTo(VertexDeclaration* destination) const;
    void Release();
    // Release that also forgets the record as the state cache's current declaration.
    void ReleaseAndForget();
    IDirect3DVertexDeclaration9* D3DDeclaration() const;

    static int Load(void* object, tz::core::ArenaContext* context);
    static void ReleaseObject(void* object);
};
static_assert(sizeof(VertexDeclaration) == 24);

int VertexDeclarationEquals(const VertexDeclaration* a, const VertexDeclaration* b);
// Byte size of a Direct3D declaration type.
uint32_t DeclarationTypeSize(uint32_t type);
void RegisterVertexDeclarationType();
// The head of the list of unique layouts (for tests).
VertexDeclaration* FirstDeclarationGroup();

} // namespace tz::graphics
