/*
 * Builds vertex layouts and keeps equal ones on a single Direct3D vertex declaration. Init with
 * descriptions, Load and CopyTo end in CreateOrShare, which searches the list starting at
 * gFirstGroup: group heads are linked through next, and the further records of a group hang on
 * their head through sibling. Finalize completes elements left partly open and computes stride and
 * masks, but only when kDeclarationRebuild is set. Release takes a record off the list and must
 * run before its memory is reused.
 */
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include "compat/d3d9/d3d9.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/TypeRegistry.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tz::graphics {

namespace {

VertexDeclaration* gFirstGroup = nullptr;
constexpr uint32_t kMaxStreams = 16;

struct KindInfo
{
    uint8_t usage;
    uint8_t index;
    uint8_t type; // the default when the device has no special support
    uint8_t special; // 0 none, 1 DEC3N, 2 USHORT4N
};

// Indexed by semantic kind, so the row order is fixed: kKindOf in SetElement, the bits of kindMask
// and the kinds stored in loaded data all count on it. Kinds 6 to 13 are texture coordinates 0 to
// 7, and row 19 is the tangent.
const KindInfo kKinds[kSemanticKinds] = {
    {D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3, 0},      {D3DDECLUSAGE_POSITIONT, 0, D3DDECLTYPE_FLOAT4, 0},
    {D3DDECLUSAGE_NORMAL, 0, D3DDECLTYPE_FLOAT3, 1},        {D3DDECLUSAGE_COLOR, 0, D3DDECLTYPE_D3DCOLOR, 0},
    {D3DDECLUSAGE_COLOR, 0, D3DDECLTYPE_D3DCOLOR, 0},       {D3DDECLUSAGE_COLOR, 1, D3DDECLTYPE_D3DCOLOR, 0},
    {D3DDECLUSAGE_TEXCOORD, 0, D3DDECLTYPE_FLOAT2, 0},      {D3DDECLUSAGE_TEXCOORD, 1, D3DDECLTYPE_FLOAT2, 0},
    {D3DDECLUSAGE_TEXCOORD, 2, D3DDECLTYPE_FLOAT2, 0},      {D3DDECLUSAGE_TEXCOORD, 3, D3DDECLTYPE_FLOAT2, 0},
    {D3DDECLUSAGE_TEXCOORD, 4, D3DDECLTYPE_FLOAT2, 0},      {D3DDECLUSAGE_TEXCOORD, 5, D3DDECLTYPE_FLOAT2, 0},
    {D3DDECLUSAGE_TEXCOORD, 6, D3DDECLTYPE_FLOAT2, 0},      {D3DDECLUSAGE_TEXCOORD, 7, D3DDECLTYPE_FLOAT2, 0},
    {D3DDECLUSAGE_BLENDINDICES, 0, D3DDECLTYPE_SHORT4, 0},  {D3DDECLUSAGE_BLENDWEIGHT, 0, D3DDECLTYPE_FLOAT4, 2},
    {D3DDECLUSAGE_PSIZE, 0, D3DDECLTYPE_FLOAT1, 0},         {D3DDECLUSAGE_POSITION, 1, D3DDECLTYPE_FLOAT3, 0},
    {D3DDECLUSAGE_NORMAL, 1, D3DDECLTYPE_FLOAT3, 1},        {D3DDECLUSAGE_TANGENT, 0, D3DDECLTYPE_FLOAT3, 1},
    {D3DDECLUSAGE_BINORMAL, 0, D3DDECLTYPE_FLOAT3, 1},      {D3DDECLUSAGE_FOG, 0, D3DDECLTYPE_FLOAT1, 0},
    {D3DDECLUSAGE_BLENDINDICES, 1, D3DDECLTYPE_SHORT4, 0},  {D3DDECLUSAGE_BLENDWEIGHT, 1, D3DDECLTYPE_FLOAT4, 2},
};

// Picks a packed type, DEC3N (4 bytes instead of 12) or USHORT4N (8 instead of 16), when the
// device has vertex shader 2.0 or later and lists the type in DeclTypes. One kind can therefore
// give different strides on different devices.
uint8_t DefaultType(int32_t kind)
{
    if (kind < 0 || kind >= int32_t(kSemanticKinds))
        return 0xFF;
    const KindInfo& k = kKinds[kind];
    const D3DCAPS9& caps = GetDevice()->caps;
    const bool vs2 = (caps.VertexShaderVersion & 0xFFFF) >= 0x200 && caps.VertexShaderVersion != 0;
    if (k.special == 1 && vs2 && (caps.DeclTypes & D3DDTCAPS_DEC3N))
        return D3DDECLTYPE_DEC3N;
    if (k.special == 2 && vs2 && (caps.DeclTypes & D3DDTCAPS_USHORT4N))
        return D3DDECLTYPE_USHORT4N;
    return k.type;
}

uint32_t UsageBits(uint32_t usage, uint32_t index)
{
    // Usages of one family take neighbouring bits: texture coordinate 3 gives 0x10000 << 3 =
    // 0x80000. The shift runs in 64 bits and is cut to 32, so a bit moved past 31 drops out.
    const uint32_t i = index & 31;
    auto shl = [i](uint32_t base) { return uint32_t(uint64_t(base) << i); };
    switch (usage) {
    case D3DDECLUSAGE_POSITION: return shl(1);
    case D3DDECLUSAGE_BLENDWEIGHT: return shl(0x10000000);
    case D3DDECLUSAGE_BLENDINDICES: return shl(0x40000000);
    case D3DDECLUSAGE_NORMAL: return shl(0x1000000);
    case D3DDECLUSAGE_TEXCOORD: return shl(0x10000);
    case D3DDECLUSAGE_TANGENT: return shl(0x100);
    case D3DDECLUSAGE_BINORMAL: return shl(0x10);
    case D3DDECLUSAGE_COLOR: return shl(0x1000);
    default: return 0;
    }
}

// Compares the elements byte for byte, kind included, so offsets and types must be final first; an
// offset still at kOffsetAfterPrevious would not match the same layout with its offset worked out.
bool SameLayout(const VertexDeclaration* a, const VertexDeclaration* b)
{
    return a->count == b->count && a->kindMask == b->kindMask &&
           std::memcmp(a->Elements(), b->Elements(), size_t(a->count) * sizeof(VertexElement)) == 0;
}

// Shares the Direct3D declaration of an equal group, or heads a new group with a new one.
bool CreateOrShare(VertexDeclaration* decl)
{
    for (VertexDeclaration* g = gFirstGroup; g; g = SlotAs<VertexDeclaration>(g->next)) {
        if (g == decl || !SameLayout(g, decl) || !g->D3DDeclaration())
            continue;
        VertexDeclaration* last = g;
        while (VertexDeclaration* s = SlotAs<VertexDeclaration>(last->sibling))
            last = s;
        AssignSlot(last->sibling, decl);
        IDirect3DVertexDeclaration9* shared = g->D3DDeclaration();
        // Each record of a group holds its own reference, which its Release gives back, so the
        // declaration outlives the record that created it while others still use it.
        shared->AddRef();
        AssignSlot(decl->declaration, shared);
        return true;
    }
    IDirect3DDevice9* device = D3DDevice();
    if (!device)
        return false;
    std::vector<D3DVERTEXELEMENT9> elements(decl->count + 1);
    // VertexElement begins with the 8 bytes of D3DVERTEXELEMENT9; the copy leaves out kind, which
    // Direct3D does not know.
    for (uint32_t i = 0; i < decl->count; ++i)
        std::memcpy(&elements[i], &decl->Elements()[i], sizeof(D3DVERTEXELEMENT9));
    elements[decl->count] = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
    IDirect3DVertexDeclaration9* made = nullptr;
    if (Failed(device->CreateVertexDeclaration(elements.data(), &made)) || !made)
        return false;
    // The record joins the list only once creation has succeeded, so a failure leaves the list as
    // it was.
    AssignSlot(decl->declaration, made);
    AssignSlot(decl->next, gFirstGroup);
    gFirstGroup = decl;
    return true;
}

} // namespace

// Types not named here take 4 bytes, such as D3DCOLOR, UBYTE4 or SHORT2. D3DDECLTYPE_UNUSED and
// larger values, kFromKind among them, give 0, so an element without a real type takes no room in
// the layout.
uint32_t DeclarationTypeSize(uint32_t type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT2: case D3DDECLTYPE_SHORT4: case D3DDECLTYPE_SHORT4N: case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4:
        return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    default: return type < D3DDECLTYPE_UNUSED ? 4 : 0;
    }
}

VertexDeclaration* FirstDeclarationGroup() { return gFirstGroup; }

IDirect3DVertexDeclaration9* VertexDeclaration::D3DDeclaration() const
{
    return SlotAs<IDirect3DVertexDeclaration9>(declaration);
}

// Storage must hold SizeFor(count) bytes, 60 for three elements (24 + 3 * 12), and becomes the
// record. The limit on count comes from its 16-bit field.
VertexDeclaration* VertexDeclaration::Init(void* storage, uint32_t count, const VertexElementDescription* descriptions)
{
    if (!storage || count > 0xFFFF)
        return nullptr;
    auto* d = static_cast<VertexDeclaration*>(storage);
    std::memset(d, 0, sizeof *d);
    d->count = uint16_t(count);
    if (descriptions) {
        d->flags = kDeclarationRebuild;
        for (uint32_t i = count; i-- > 0;)
            d->SetElement(i, descriptions[i]);
        return d->Finalize();
    }
    // Without descriptions the elements are placeholders on stream 0 and no Direct3D declaration
    // is made yet. Giving an element a kind is enough for Finalize to derive type, usage and
    // offset, provided kDeclarationRebuild is set first.
    for (uint32_t i = 0; i < count; ++i)
        d->Elements()[i] = {0, kOffsetAfterPrevious, kFromKind, 0, kFromKind, kFromKind, -1};
    return d;
}

void VertexDeclaration::SetElement(uint32_t index, const VertexElementDescription& desc)
{
    if (index >= count)
        return;
    static const uint8_t kUsages[8] = {D3DDECLUSAGE_POSITION, D3DDECLUSAGE_TEXCOORD, D3DDECLUSAGE_COLOR,
                                       D3DDECLUSAGE_NORMAL,   D3DDECLUSAGE_TANGENT,  D3DDECLUSAGE_BINORMAL,
                                       D3DDECLUSAGE_BLENDINDICES, D3DDECLUSAGE_BLENDWEIGHT};
    VertexElement& e = Elements()[index];
    e.stream = desc.stream;
    e.offset = kOffsetAfterPrevious;
    e.method = 0;
    e.usageIndex = uint8_t(desc.usageIndex);
    if (desc.usage < 8) {
        e.usage = kUsages[desc.usage];
        static const int32_t kKindOf[8] = {0, 6, 3, 2, 19, 20, 14, 15};
        e.kind = kKindOf[desc.usage];
        // Texture coordinate 3 becomes kind 9; indices from 8 on have no kind, so they set no bit
        // in kindMask.
        if (desc.usage == 1)
            e.kind = desc.usageIndex < 8 ? 6 + int32_t(desc.usageIndex) : -1;
    } else {
        e.usage = 0xFF;
        e.kind = -1;
    }
    switch (desc.type) {
    case 0: e.type = D3DDECLTYPE_FLOAT1; break;
    case 1: e.type = D3DDECLTYPE_FLOAT2; break;
    case 2: e.type = D3DDECLTYPE_FLOAT3; break;
    case 3: e.type = D3DDECLTYPE_FLOAT4; break;
    case 5: e.type = D3DDECLTYPE_SHORT2; break;
    case 7: e.type = D3DDECLTYPE_SHORT4; break;
    case 9: e.type = D3DDECLTYPE_SHORT2N; break;
    case 11: e.type = D3DDECLTYPE_SHORT4N; break;
    case 17: e.type = D3DDECLTYPE_USHORT2N; break;
    case 19: e.type = D3DDECLTYPE_USHORT4N; break;
    case 23: e.type = D3DDECLTYPE_UBYTE4; break;
    case 31: e.type = D3DDECLTYPE_UBYTE4N; break;
    case 34: e.type = D3DDECLTYPE_UDEC3; break;
    case 35: e.type = D3DDECLTYPE_DEC3N; break;
    case 38: e.type = D3DDECLTYPE_FLOAT16_2; break;
    case 40: e.type = D3DDECLTYPE_FLOAT16_4; break;
    case 41: e.type = D3DDECLTYPE_D3DCOLOR; break;
    // Code 42 stores the same D3DCOLOR as 41 but forces kind 4 over the one chosen from the usage,
    // so the type has to be handled after the usage.
    case 42:
        e.type = D3DDECLTYPE_D3DCOLOR;
        e.kind = 4;
        break;
    default: e.type = D3DDECLTYPE_UNUSED; break;
    }
}

VertexDeclaration* VertexDeclaration::Finalize()
{
    flags &= ~1u;
    if (!(flags & kDeclarationRebuild))
        return this;
    // Leaves the old group and drops the old Direct3D declaration first; CreateOrShare fills the
    // links and the declaration slot anew and expects the record to be off the list.
    Release();
    kindMask = 0;
    usageMask = 0;
    // The end of the data seen so far in each stream. Position and normal as FLOAT3 and a FLOAT2
    // texture coordinate in one stream get offsets 0, 12 and 24, and the stride becomes 32.
    uint32_t ends[kMaxStreams] = {};
    uint32_t lastEnd = 0;
    for (uint32_t i = 0; i < count; ++i) {
        VertexElement& e = Elements()[i];
        if (e.stream >= kMaxStreams)
            return nullptr; // beyond the streams a layout can name
        const bool known = e.kind >= 0 && e.kind < int32_t(kSemanticKinds);
        // Open fields are filled from the kind before the size is taken, because a kFromKind type
        // would count as 0 bytes.
        if (known) {
            if (e.type == kFromKind)
                e.type = DefaultType(e.kind);
            if (e.usage == kFromKind)
                e.usage = kKinds[e.kind].usage;
            if (e.usageIndex == kFromKind)
                e.usageIndex = kKinds[e.kind].index;
        }
        const uint32_t size = DeclarationTypeSize(e.type);
        if (e.offset == kOffsetAfterPrevious) {
            e.offset = uint16_t(ends[e.stream]);
            ends[e.stream] += size;
        } else {
            // An explicit offset may point back into earlier data, so the end is only ever moved
            // forward.
            ends[e.stream] = std::max(ends[e.stream], uint32_t(e.offset) + size);
        }
        if (known)
            kindMask |= 1u << e.kind;
        usageMask |= UsageBits(e.usage, e.usageIndex);
        lastEnd = uint32_t(e.offset) + size;
    }
    stride = uint8_t(lastEnd);
    flags &= ~kDeclarationRebuild;
    return CreateOrShare(this) ? this : nullptr;
}

int VertexDeclaration::FindElement(int32_t kind) const
{
    for (uint32_t i = 0; i < count; ++i)
        if (Elements()[i].kind == kind)
            return int(i);
    return -1;
}

// Two null layouts count as equal, a null and a real one do not. Unlike the check for sharing,
// this one also needs equal strides.
int VertexDeclarationEquals(const VertexDeclaration* a, const VertexDeclaration* b)
{
    if (!a || !b)
        return a == b;
    return a->count == b->count && a->stride == b->stride && a->kindMask == b->kindMask &&
           std::memcmp(a->Elements(), b->Elements(), size_t(a->count) * sizeof(VertexElement)) == 0;
}

void VertexDeclaration::Release()
{
    // Leave the list: a head hands its place to its first sibling (or to the next group);
    // a sibling leaves its group's chain.
    VertexDeclaration* previous = nullptr;
    for (VertexDeclaration* g = gFirstGroup; g; previous = g, g = SlotAs<VertexDeclaration>(g->next)) {
        if (g == this) {
            // With groups A (siblings A1, A2) and B, releasing A makes A1 the head: it keeps A2 as
            // its sibling and takes over B as its next. Without siblings, B moves up into A's
            // place.
            VertexDeclaration* successor = SlotAs<VertexDeclaration>(sibling);
            VertexDeclaration* after = SlotAs<VertexDeclaration>(next);
            if (successor)
                AssignSlot(successor->next, after);
            else
                successor = after;
            if (previous)
                AssignSlot(previous->next, successor);
            else
                gFirstGroup = successor;
            break;
        }
        bool found = false;
        for (VertexDeclaration* s = g; !found && s->sibling; s = SlotAs<VertexDeclaration>(s->sibling))
            if (SlotAs<VertexDeclaration>(s->sibling) == this) {
                AssignSlot(s->sibling, SlotAs<VertexDeclaration>(sibling));
                found = true;
            }
        if (found)
            break;
    }
    if (IDirect3DVertexDeclaration9* d3d = D3DDeclaration()) {
        // The driver's shadow state is cleared before the reference is given back, so it cannot go
        // on naming a declaration this call may destroy.
        if (Driver().shadow.d3dDeclaration == d3d)
            Driver().shadow.d3dDeclaration = nullptr;
        d3d->Release();
    }
    AssignSlot(declaration, nullptr);
    AssignSlot(sibling, nullptr);
    AssignSlot(next, nullptr);
}

void VertexDeclaration::ReleaseAndForget()
{
    if (Driver().shadow.declaration == this)
        ForgetVertexDeclaration();
    Release();
}

VertexDeclaration* VertexDeclaration::CopyTo(VertexDeclaration* destination) const
{
    if (!destination)
        return nullptr;
    if (Driver().shadow.declaration == this)
        ForgetVertexDeclaration();
    // The destination is read before it is written: it must be a live record or have its
    // declaration field at 0, and its storage must hold SizeFor(count) bytes.
    if (destination->declaration)
        destination->Release();
    destination->next = destination->sibling = destination->declaration = 0;
    destination->count = count;
    destination->stride = stride;
    destination->kindMask = kindMask;
    destination->usageMask = usageMask;
    destination->flags = 0;
    std::memmove(destination->Elements(), Elements(), size_t(count) * sizeof(VertexElement));
    // A copy of a listed layout finds its group here and becomes a sibling instead of creating a
    // new declaration.
    return CreateOrShare(destination) ? destination : nullptr;
}

// Loaded records do not pass through Finalize, so their offsets, types, stride and masks must be
// stored complete.
int VertexDeclaration::Load(void* object, tz::core::ArenaContext* context)
{
    auto* d = static_cast<VertexDeclaration*>(object);
    // The record and its elements must lie inside the loaded entry.
    if (!d || !context || context->currentSize < SizeFor(0) || SizeFor(d->count) > context->currentSize)
        return 0;
    // Stored link values are not slots; left in place, they would be followed by the list walks
    // and by Release.
    d->next = d->sibling = d->declaration = 0;
    for (uint32_t i = 0; i < d->count; ++i)
        if (d->Elements()[i].stream >= kMaxStreams)
            return 0;
    return CreateOrShare(d) ? 1 : 0;
}

void VertexDeclaration::ReleaseObject(void* object)
{
    if (object)
        static_cast<VertexDeclaration*>(object)->ReleaseAndForget();
}

void RegisterVertexDeclarationType()
{
    if (tz::core::TypeRecord* t = tz::core::TypeRegistry::FindOrAdd(kVertexDeclarationType)) {
        t->Fixup = VertexDeclaration::Load;
        t->Release = VertexDeclaration::ReleaseObject;
    }
}

} // namespace tz::graphics
