/*
 * Fills in the uncompiled description of a draw's state before it is turned into a block. Init
 * zeroes caller-supplied storage and sets a few defaults; the setters then pair a stored value
 * with a mask or section bit, so an unset state can be told from one set to zero. Shader-data
 * items sit directly behind the record and either borrow the caller's pointer or own an aligned
 * heap copy. Those copies outlive the setter calls and are released by Clear, so Clear has to run
 * before the storage is dropped or initialised again.
 */
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"

#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/core/MemoryHooks.h"

#include <cstring>

namespace tz::graphics {
namespace {

// The hook is looked up at each call, and FreeAligned does the same. Memory is therefore returned
// through whichever hook is installed at that time, so the hooks must not change while item copies
// are held.
void* AllocAligned(size_t size, size_t alignment)
{
    if (alignment < alignof(void*))
        alignment = alignof(void*);
    if (core::AlignedAllocHook hook = core::GetAlignedAllocHook())
        return hook(size, alignment);
    return core::SystemAlignedAlloc(size, alignment);
}

void FreeAligned(void* p)
{
    if (!p)
        return;
    if (core::AlignedFreeHook hook = core::GetAlignedFreeHook())
        hook(p);
    else
        core::SystemAlignedFree(p);
}

// Items of these two kinds own no memory, so their data must not be passed to FreeAligned.
bool IsPointerKind(uint32_t kind) { return kind == kItemPointer || kind == kItemNoData; }

} // namespace

core::MemoryRequirement RenderStateDescription::GetSizeRequirements(uint32_t itemCapacity)
{
    core::MemoryRequirement r;
    // Room for one item is reserved even at capacity 0, matching the size that Init clears.
    const uint32_t items = itemCapacity ? itemCapacity : 1;
    r.kinds[core::kMemoryMain] = {uint32_t(sizeof(RenderStateDescription) + items * sizeof(RenderStateItem)), 16};
    return r;
}

RenderStateDescription* RenderStateDescription::Init(void* storage, uint32_t pipelineId, uint32_t itemCapacity)
{
    auto* d = static_cast<RenderStateDescription*>(storage);
    // The storage must have been sized for the same itemCapacity, since the trailing items are
    // cleared too. A zero id is what marks an item slot as free.
    std::memset(static_cast<void*>(d), 0, sizeof *d + (itemCapacity ? itemCapacity : 1) * sizeof(RenderStateItem));
    d->primitiveType = -1;
    // The capacity is kept as given, so a description made with 0 accepts no shader data despite
    // the spare item.
    d->itemCapacity = itemCapacity;
    if (pipelineId)
    {
        d->pipeline = FindPipeline(pipelineId);
        d->sections |= kSecPipeline;
    }
    d->colour[0] = d->colour[1] = d->colour[2] = d->colour[3] = 1.0f;
    d->valueZ = 1.0f;
    d->vectorX[0] = d->vectorX[1] = d->vectorX[2] = 1.0f;
    return d;
}

void RenderStateDescription::SetRenderState(uint32_t state, uint32_t value, bool flag)
{
    if (state < 7 || state >= 210)
        return;
    // The masks start at state 7 while the values are indexed by the state itself. State 40
    // becomes bit 33, which is bit 1 of mask word 1, and its value goes to renderStateValues[40].
    const uint32_t bit = state - 7;
    renderStateMask[bit >> 5] |= 1u << (bit & 31);
    if (flag)
        renderStateFlags[bit >> 5] |= 1u << (bit & 31);
    else
        renderStateFlags[bit >> 5] &= ~(1u << (bit & 31));
    renderStateValues[state] = value;
}

void RenderStateDescription::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    if (stage >= 17 || type < 1 || type > 32)
        return;
    // Types count from 1, so type 1 uses bit 0 and type 32 uses bit 31; slot 0 of the value row
    // stays unused.
    stageMasks[stage] |= 1u << (type - 1);
    stageValues[stage][type] = value;
}

void RenderStateDescription::SetSamplerState(uint32_t stage, uint32_t type, uint32_t value)
{
    if (stage >= 17 || type < 1 || type > 13)
        return;
    samplerMasks[stage] |= 1u << (type - 1);
    samplerValues[stage][type] = value;
}

void RenderStateDescription::SetTexture(uint32_t stage, Raster* raster)
{
    if (stage >= 17)
        return;
    // The bit is set for a null raster too, which records "no texture" as an explicit choice.
    textureMask |= 1u << stage;
    textures[stage] = raster;
}

void RenderStateDescription::SetDeclaration(VertexDeclaration* decl, uint32_t kind)
{
    sections |= kSecDeclaration;
    declaration = decl;
    SetSectionKind(kSecDeclaration, kind);
}

// A section has at most one kind, so its bits are removed from the three masks first. Kinds 3 and
// 4 share the last mask, and any other kind, such as 0, leaves the bits clear everywhere.
void RenderStateDescription::SetSectionKind(uint32_t bits, uint32_t kind)
{
    for (uint32_t& m : kindMasks)
        m &= ~bits;
    if (kind == 1)
        kindMasks[0] |= bits;
    else if (kind == 2)
        kindMasks[1] |= bits;
    else if (kind == 3 || kind == 4)
        kindMasks[2] |= bits;
}

// Looks for an item with the same id and remembers the first free slot in case there is none. An
// existing copy is reused when the new data fits its recorded length, otherwise it is freed and
// allocated again.
bool RenderStateDescription::SetShaderData(uint32_t id, const void* data, uint32_t length, uint32_t alignment,
                                           uint32_t value, uint32_t kind)
{
    RenderStateItem* items = Items();
    RenderStateItem* item = nullptr;
    RenderStateItem* empty = nullptr;
    for (uint32_t i = 0; i < itemCapacity; ++i)
    {
        if (items[i].id == id && id != 0)
        {
            item = &items[i];
            break;
        }
        if (items[i].id == 0 && !empty)
            empty = &items[i];
    }
    // Lengths are rounded up to whole words, 10 becoming 12, and the copy below reads the rounded
    // length, so the source must be readable that far. The limit keeps the result within the
    // 16-bit length field.
    length = (length + 3) & ~3u;
    if (length > 0xFFFC)
        return false;
    if (item)
    {
        // A borrowed pointer is dropped without being freed, because the caller owns it.
        if (IsPointerKind(item->kind))
            item->data = nullptr;
        else if (item->data && (IsPointerKind(kind) || item->length < length))
        {
            FreeAligned(item->data);
            item->data = nullptr;
        }
    }
    else if (empty)
        item = empty;
    else
        return false;

    sections |= kSecShaderData;
    if (kind == kItemPointer)
        item->data = const_cast<void*>(data);
    else if (kind == kItemNoData)
        item->data = nullptr;
    else
    {
        if (!item->data)
            item->data = AllocAligned(length ? length : 4, alignment ? alignment : 4);
        if (!item->data)
            return false;
        if (data && length)
            std::memcpy(item->data, data, length);
    }
    item->alignment = uint16_t(alignment);
    item->id = id;
    item->length = uint16_t(length);
    item->kind = kind;
    item->value = value;
    return true;
}

void RenderStateDescription::Clear()
{
    // Marks the 17 stages as set while their textures are null, so a cleared description asks for
    // empty stages. Sections and the other state masks are left as they are.
    textureMask = 0x1FFFF;
    for (Raster*& t : textures)
        t = nullptr;
    RenderStateItem* items = Items();
    for (uint32_t i = 0; i < itemCapacity; ++i)
    {
        if (items[i].id && items[i].data && !IsPointerKind(items[i].kind))
            FreeAligned(items[i].data);
        if (items[i].id)
            items[i] = RenderStateItem{};
    }
}

bool VertexCursor::Get(Element* out, uint32_t elementIndex) const
{
    // On failure out is left untouched. The address is relative to data, so moving the cursor on
    // by stride reaches the same element of the next vertex.
    const VertexDeclaration* decl = buffer ? buffer->Declaration() : nullptr;
    if (!decl || elementIndex >= decl->count)
        return false;
    out->stride = decl->stride;
    out->address = data + decl->Elements()[elementIndex].offset;
    return true;
}

} // namespace tz::graphics
