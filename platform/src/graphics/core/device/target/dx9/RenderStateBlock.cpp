/*
 * Packs a RenderStateDescription into one contiguous block and replays such blocks on the Direct3D
 * 9 device. Emit runs twice over a description, once without storage to measure and once to write,
 * so both passes must take the same branches. The block stores no offsets: cSections finds each
 * section again from the flag words in the header, and apply, load, release and the editors build
 * on that walk. Apply compares against the shadow state in Driver() to save device calls and
 * leaves change bits for later work. A block from loaded data has to go through Load first, which
 * validates it and turns stored references into slots in place.
 */
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"

#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/Light.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/TypeRegistry.h"

#include <cstring>

namespace tz::graphics {
namespace {

// Ends the lists in a block. It also fills the palette word or a stage's texture word when the
// block leaves that item alone.
constexpr uint32_t kEnd = 0xFFFFFFFFu;
// These bits sit above bits 0-16, which stand for the textures of stages 0-16. The same layout
// serves stateFlags (which lists the block carries) and overrideFlags (which mask tables it
// carries).
constexpr uint32_t kStateRenderList = 0x20000, kStateStages = 0x40000, kStateSamplers = 0x80000,
                   kStatePalette = 0x100000;
constexpr uint16_t kItemSkipped = 1; // an item whose stored id could not be mapped at load

// Shared by every block: the coordinate bytes applied last, with the mask and maximum derived from
// them, and the current lights sorted by type.
CoordinateState gCoordinates;
LightGroups gLightGroups;

// Item head: {id, padding, length, flags}.
struct ItemHead
{
    uint16_t id;
    uint16_t padding;
    // Zero means that a 4-byte slot word follows the head. Otherwise padding bytes come first and
    // then this many bytes of inline data.
    uint16_t length;
    uint16_t flags;
};
static_assert(sizeof(ItemHead) == 8);

bool IsPointerKind(uint32_t kind) { return kind == kItemPointer || kind == kItemNoData; }
// Id 0 is refused because a zero head ends the item list. Pointer kinds count even when their
// pointer is null, while inline kinds need data to copy.
bool ItemHasData(const RenderStateItem& i)
{
    return i.id != 0 && i.id < kShaderDataCount && (IsPointerKind(i.kind) || i.data);
}

// Stages at or beyond this count lose their stage-state masks in Emit; textures and sampler states
// are not limited by it. A device count of 0 keeps all 17.
uint32_t BlendStages()
{
    const uint32_t n = DeviceStageCount();
    return n ? n : 17;
}

// Writes (or, without a base, measures) a block.
class cWriter
{
public:
    explicit cWriter(uint8_t* base) : mBase(base) {}
    void Word(uint32_t v)
    {
        if (mBase)
            std::memcpy(mBase + mPos, &v, 4);
        mPos += 4;
    }
    void Bytes(const void* p, uint32_t n)
    {
        if (mBase && n)
            std::memcpy(mBase + mPos, p, n);
        mPos += n;
    }
    void Zero(uint32_t n)
    {
        if (mBase)
            std::memset(mBase + mPos, 0, n);
        mPos += n;
    }
    // The measuring pass writes 0 instead of acquiring a slot, so that a slot is taken only once
    // for each stored pointer.
    void Slot(const void* p) { Word(mBase ? AcquireSlot(p) : 0); }
    void Advance(uint32_t n) { mPos += n; }
    uint8_t* Here() { return mBase ? mBase + mPos : nullptr; }
    uint32_t Pos() const { return mPos; }
    bool Measuring() const { return !mBase; }

private:
    uint8_t* mBase;
    uint32_t mPos = 0;
};

// Reads words and bytes at any alignment.
struct cReader
{
    uint8_t* p;
    uint32_t Word()
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        p += 4;
        return v;
    }
    void Put(uint32_t v) { std::memcpy(p - 4, &v, 4); } // rewrites the word just read
    float Float()
    {
        float v;
        std::memcpy(&v, p, 4);
        p += 4;
        return v;
    }
};

// Writes the sections in a fixed order that cSections and Validate repeat; a section added or
// moved here must be added or moved there too. Nothing checks the room left in the storage, so it
// must hold the size measured beforehand for the same description.
void Emit(cWriter& w, const RenderStateDescription* d)
{
    const uint32_t blend = BlendStages();
    const RenderStateItem* items = d->Items();
    bool anyItem = false;
    for (uint32_t i = 0; i < d->itemCapacity; ++i)
        anyItem |= ItemHasData(items[i]);
    // Section bits without data behind them are cleared before the header is written, because
    // cSections would otherwise step over bytes that were never stored. A missing matrix clears
    // the pointer bit along with the world bit.
    uint32_t sections = d->sections & 0x1FFFFF;
    if (!anyItem)
        sections &= ~kSecShaderData;
    if (!d->declaration)
        sections &= ~kSecDeclaration;
    if (!d->matrix)
        sections &= ~(kSecWorld | kSecMatrixPointer);
    const uint32_t overrides = sections & 0xFFFFD;

    // Kept so that the size and both flag words can be filled in at the end, when they are known.
    // It is null while measuring.
    uint8_t* header = w.Here();
    w.Word(0); // size, written at the end
    w.Word(uint32_t(d->primitiveType));
    w.Word(sections | (d->matrixKind & 7) << 28);
    w.Word(overrides);
    w.Word(0); // stateFlags
    w.Word(0); // overrideFlags
    w.Slot(sections & kSecPipeline ? d->pipeline : nullptr);
    w.Zero(kBlockDataOffset - w.Pos());

    if (sections & kSecWorld)
    {
        if (sections & kSecMatrixPointer)
            w.Slot(d->matrix);
        else
        {
            // The fourth column of an inline matrix is forced to 0, 0, 0, 1. A matrix stored by
            // pointer gets the same treatment in ApplyBlockSections, when the block is applied.
            float m[16];
            std::memcpy(m, d->matrix, sizeof m);
            m[3] = m[7] = m[11] = 0.0f;
            m[15] = 1.0f;
            w.Bytes(m, sizeof m);
        }
    }
    if (sections & kSecDeclaration)
    {
        const uint32_t n = uint32_t(VertexDeclaration::SizeFor(d->declaration->count));
        if (!w.Measuring())
        {
            // Cleared first so that bytes CopyTo may leave alone do not keep old storage contents.
            std::memset(w.Here(), 0, n);
            d->declaration->CopyTo(reinterpret_cast<VertexDeclaration*>(w.Here()));
        }
        w.Advance(n);
    }
    if (sections & kSecShaderData)
    {
        for (uint32_t i = 0; i < d->itemCapacity; ++i)
        {
            const RenderStateItem& item = items[i];
            if (!ItemHasData(item))
                continue;
            // An inline item of length 0 is also stored as a pointer, since length 0 in the head
            // is what marks a slot word.
            if (IsPointerKind(item.kind) || item.length == 0)
            {
                const ItemHead head{uint16_t(item.id), 0, 0, 0};
                w.Bytes(&head, sizeof head);
                w.Slot(item.kind == kItemNoData ? nullptr : item.data);
                continue;
            }
            // Padding brings the data, not the head, to the wanted alignment, counted from the
            // start of the block. At position 100 with alignment 16 the data goes to RoundUp(108,
            // 16) = 112, so the padding is 4. An alignment that is not a power of two, such as 12,
            // falls back to 4.
            const uint32_t align = item.alignment > 1 ? item.alignment : 1;
            const uint32_t dataAt = core::RoundUp(w.Pos() + 8, align & (align - 1) ? 4 : align);
            const ItemHead head{uint16_t(item.id), uint16_t(dataAt - w.Pos() - 8), item.length, 0};
            w.Bytes(&head, sizeof head);
            w.Zero(head.padding);
            w.Bytes(item.data, item.length);
        }
        // The zero head that stops SkipItems and ForEachItem. It is written even though the number
        // of items is known here, as the block keeps no count.
        w.Zero(sizeof(ItemHead));
    }
    if (sections & kSecColour)
        w.Bytes(d->colour, 16);
    if (sections & kSecVector)
        w.Bytes(d->vector, 12);
    for (uint32_t l = 0; l < 8; ++l)
        if (sections & (kSecLight0 << l))
            w.Slot(d->lights[l]);
    // With 17 bytes here, the words that follow can lie at any alignment, which is why they are
    // read and written through memcpy.
    if (sections & kSecCoordinates)
        w.Bytes(d->coordinateBytes, 17);
    if (sections & kSecW)
        w.Word(d->valueW);
    if (sections & kSecX)
        w.Bytes(d->vectorX, 12);
    if (sections & kSecY)
        w.Bytes(&d->valueY, 4);
    if (sections & kSecZ)
        w.Bytes(&d->valueZ, 4);

    // Override masks.
    uint32_t overrideFlags = d->textureMask & 0x1FFFF;
    bool anyRender = false, anyStage = false, anySampler = false;
    for (uint32_t m : d->renderStateMask)
        anyRender |= m != 0;
    for (uint32_t s = 0; s < 17; ++s)
    {
        anyStage |= s < blend && d->stageMasks[s] != 0;
        anySampler |= d->samplerMasks[s] != 0;
    }
    if (anyRender)
        overrideFlags |= kStateRenderList;
    if (d->paletteSet)
        overrideFlags |= kStatePalette;
    if (anyStage)
        overrideFlags |= kStateStages;
    if (anySampler)
        overrideFlags |= kStateSamplers;
    if (anyRender)
        w.Bytes(d->renderStateMask, 28);
    // The table has an entry for each of the 17 stages, zero beyond the device's count, because
    // the readers step over a fixed 68 bytes.
    if (anyStage)
        for (uint32_t s = 0; s < 17; ++s)
            w.Word(s < blend ? d->stageMasks[s] : 0);
    if (anySampler)
        w.Bytes(d->samplerMasks, 68);

    // Render-state list.
    uint32_t stateFlags = 0;
    // Each group is a word index, then state and value pairs, then kEnd; another kEnd closes the
    // list. Words with an empty mask write no group.
    if (anyRender)
    {
        stateFlags |= kStateRenderList;
        for (uint32_t word = 0; word < 7; ++word)
        {
            const uint32_t mask = d->renderStateMask[word];
            if (!mask)
                continue;
            w.Word(word);
            for (uint32_t b = 0; b < 32; ++b)
            {
                // Bit 3 of word 1 is state 7 + 32 + 3 = 42. In word 6 only bits 0-10 count, since
                // bit 11 would already be state 210.
                const uint32_t state = 7 + 32 * word + b;
                if ((mask >> b & 1) && state < 210)
                {
                    w.Word(state);
                    w.Word(d->renderStateValues[state]);
                }
            }
            w.Word(kEnd);
        }
        w.Word(kEnd);
    }
    // Palette word and stage records.
    if (d->paletteSet)
    {
        stateFlags |= kStatePalette;
        w.Slot(d->palette);
    }
    else
        w.Word(kEnd);
    for (uint32_t s = 0; s < 17; ++s)
    {
        const bool texture = d->textureMask >> s & 1;
        const uint32_t stageMask = s < blend ? d->stageMasks[s] : 0;
        const uint32_t samplerMask = d->samplerMasks[s] & 0x1FFF;
        if (!texture && !stageMask && !samplerMask)
            continue;
        w.Word(s);
        // The texture bit decides, not the pointer: a set bit with a null texture still writes a
        // slot word, while kEnd tells Apply to keep the stage's current texture.
        if (texture)
        {
            stateFlags |= 1u << s;
            w.Slot(d->textures[s]);
        }
        else
            w.Word(kEnd);
        w.Word(stageMask);
        // The pair list and its kEnd exist only for a mask that is not 0, and readers test the
        // mask before they look for the end. Type t belongs to bit t - 1, so mask 5 stores types 1
        // and 3.
        if (stageMask)
        {
            stateFlags |= kStateStages;
            for (uint32_t t = 1; t <= 32; ++t)
                if (stageMask >> (t - 1) & 1)
                {
                    w.Word(t);
                    w.Word(d->stageValues[s][t]);
                }
            w.Word(kEnd);
        }
        w.Word(samplerMask);
        if (samplerMask)
        {
            stateFlags |= kStateSamplers;
            for (uint32_t t = 1; t <= 13; ++t)
                if (samplerMask >> (t - 1) & 1)
                {
                    w.Word(t);
                    w.Word(d->samplerValues[s][t]);
                }
            w.Word(kEnd);
        }
    }
    // Ends the stage records, and stands alone when no stage has anything to store.
    w.Word(kEnd);

    if (header)
    {
        auto* b = reinterpret_cast<RenderStateBlock*>(header);
        b->size = w.Pos();
        b->stateFlags = stateFlags;
        b->overrideFlags = overrideFlags;
    }
}

// Walks a block's data, calling the visitors; used by apply, load, release and the
// editors. Bounds are not checked here: loaded blocks are validated first.
struct cSections
{
    RenderStateBlock* block;
    uint8_t* matrix = nullptr;        // inline matrix or the pointer word
    VertexDeclaration* declaration = nullptr;
    uint8_t* items = nullptr;         // first item head
    uint8_t* colour = nullptr;
    uint8_t* vector = nullptr;
    uint8_t* lights = nullptr;        // one word per light bit
    uint8_t* coordinates = nullptr;
    uint8_t* w = nullptr;
    uint8_t* x = nullptr;
    uint8_t* y = nullptr;
    uint8_t* z = nullptr;
    uint8_t* renderMasks = nullptr;
    uint8_t* stageMasks = nullptr;
    uint8_t* samplerMasks = nullptr;
    uint8_t* renderList = nullptr;
    uint8_t* palette = nullptr;
    uint8_t* stages = nullptr;

    // Rebuilds the section addresses by adding up sizes in the order Emit wrote them. Pointers of
    // absent sections stay null, except lights, palette and stages, which are set in any case;
    // their users must test the flag bits instead.
    explicit cSections(RenderStateBlock* b) : block(b)
    {
        uint8_t* p = reinterpret_cast<uint8_t*>(b) + kBlockDataOffset;
        const uint32_t s = b->sections;
        if (s & kSecWorld)
        {
            matrix = p;
            p += s & kSecMatrixPointer ? 4 : 64;
        }
        if (s & kSecDeclaration)
        {
            declaration = reinterpret_cast<VertexDeclaration*>(p);
            p += VertexDeclaration::SizeFor(declaration->count);
        }
        if (s & kSecShaderData)
        {
            items = p;
            p = SkipItems(p);
        }
        if (s & kSecColour)
        {
            colour = p;
            p += 16;
        }
        if (s & kSecVector)
        {
            vector = p;
            p += 12;
        }
        lights = p;
        for (uint32_t l = 0; l < 8; ++l)
            if (s & (kSecLight0 << l))
                p += 4;
        if (s & kSecCoordinates)
        {
            coordinates = p;
            p += 17;
        }
        if (s & kSecW)
        {
            w = p;
            p += 4;
        }
        if (s & kSecX)
        {
            x = p;
            p += 12;
        }
        if (s & kSecY)
        {
            y = p;
            p += 4;
        }
        if (s & kSecZ)
        {
            z = p;
            p += 4;
        }
        // The mask tables depend on overrideFlags and the lists on stateFlags. Mixing up the two
        // words would shift everything behind this point.
        if (b->overrideFlags & kStateRenderList)
        {
            renderMasks = p;
            p += 28;
        }
        if (b->overrideFlags & kStateStages)
        {
            stageMasks = p;
            p += 68;
        }
        if (b->overrideFlags & kStateSamplers)
        {
            samplerMasks = p;
            p += 68;
        }
        if (b->stateFlags & kStateRenderList)
        {
            renderList = p;
            // Pairs are read two words at a time, so a value that happens to equal kEnd does not
            // end the group. The walk stops just past the closing kEnd, on the palette word.
            cReader r{p};
            for (uint32_t word = r.Word(); word != kEnd; word = r.Word())
                while (r.Word() != kEnd)
                    r.Word();
            p = r.p;
        }
        palette = p;
        stages = p + 4;
    }

    // Returns the address behind the zero head. An item with a slot word takes 8 + 4 = 12 bytes;
    // one with padding 4 and length 16 takes 8 + 4 + 16 = 28.
    static uint8_t* SkipItems(uint8_t* p)
    {
        for (;;)
        {
            ItemHead h;
            std::memcpy(&h, p, sizeof h);
            if (h.id == 0 && h.length == 0 && h.padding == 0)
                return p + sizeof h;
            p += sizeof h + (h.length == 0 ? 4 : h.padding + h.length);
        }
    }

    template <class Fn>
    void ForEachItem(Fn fn)
    {
        if (!items)
            return;
        uint8_t* p = items;
        for (;;)
        {
            // The walk works on this copy, so a visitor may rewrite the id and flags of the stored
            // head, as Load does, without disturbing the step to the next item.
            ItemHead h;
            std::memcpy(&h, p, sizeof h);
            if (h.id == 0 && h.length == 0 && h.padding == 0)
                return;
            uint8_t* data = p + sizeof h + (h.length == 0 ? 0 : h.padding);
            fn(p, h, data);
            p += sizeof h + (h.length == 0 ? 4 : h.padding + h.length);
        }
    }

    // Calls fn(stage, textureWord, stageMaskWord, stagePairs, samplerMaskWord, samplerPairs)
    // for every stage record.
    bool HasStageRecords() const
    {
        // With only a palette or a render-state list flagged there is no record to visit.
        return (block->stateFlags & ~kStateRenderList) && (block->stateFlags & (0x1FFFF | kStateStages | kStateSamplers));
    }

    // Returns the address behind the closing kEnd, or the palette word when there are no records.
    // The visitor gets addresses inside the block, so it can edit the texture word and the pairs
    // in place.
    template <class Fn>
    uint8_t* ForEachStage(Fn fn)
    {
        if (!HasStageRecords())
            return palette;
        cReader r{stages};
        for (uint32_t stage = r.Word(); stage != kEnd; stage = r.Word())
        {
            uint8_t* texture = r.p;
            r.Word();
            const uint32_t stageMask = r.Word();
            uint8_t* stagePairs = r.p;
            if (stageMask)
                while (r.Word() != kEnd)
                    r.Word();
            uint8_t* samplerMaskAt = r.p;
            const uint32_t samplerMask = r.Word();
            uint8_t* samplerPairs = r.p;
            if (samplerMask)
                while (r.Word() != kEnd)
                    r.Word();
            fn(stage, texture, stageMask, stagePairs, samplerMaskAt, samplerMask, samplerPairs);
        }
        return r.p;
    }
};

uint32_t ReadWord(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void WriteWord(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Rebuilds the groups from the eight light slots. Empty slots are passed over; a light whose type
// is outside 0-4 counts in the total but joins no group. The type is read here, so changing it in
// a light has no effect on the groups until the next call.
void Regroup()
{
    LightGroups g{};
    const CurrentFixedFunction& c = Driver().shadow.ff;
    for (const void* l : c.lights)
    {
        if (!l)
            continue;
        ++g.total;
        const int32_t type = static_cast<const Light*>(l)->type;
        if (type >= 0 && type <= 4 && g.count[type] < 8)
            g.lights[type][g.count[type]++] = l;
    }
    gLightGroups = g;
}

// Equal bytes end the work early. Otherwise each nonzero value v up to 26 sets bit v + 5, so 3
// sets bit 8, and the declaration is marked changed only when that mask differs. Swapping the
// values 1 and 2 between two entries keeps the mask at 0xC0 and marks just the coordinates.
void UpdateCoordinates(const uint8_t* bytes)
{
    DriverData& d = Driver();
    if (std::memcmp(gCoordinates.bytes, bytes, 17) == 0)
        return;
    std::memcpy(gCoordinates.bytes, bytes, 17);
    d.changed |= kChangedCoordinates;
    uint32_t mask = 0;
    uint8_t maximum = 0;
    for (uint8_t v : gCoordinates.bytes)
        if (v)
        {
            if (v + 5u < 32)
                mask |= 1u << (v + 5);
            if (v > maximum)
                maximum = v;
        }
    if (mask != gCoordinates.mask)
        d.changed |= kChangedDeclaration;
    gCoordinates.mask = mask;
    gCoordinates.maximum = maximum;
}

// Copies the block's sections into the shadow state and marks what changed. Some entries keep
// pointers into the block itself (an inline matrix, the declaration, inline shader data), so the
// block must outlive their use.
void ApplyBlockSections(RenderStateBlock* b, cSections& s)
{
    DriverData& d = Driver();
    CurrentFixedFunction& c = d.shadow.ff;
    const uint32_t sec = b->sections;
    if (sec & kSecCamera)
        d.changed |= kChangedCamera;
    if (s.matrix)
    {
        // The fourth column is reset in the memory the block refers to, which for a pointer
        // section is the matrix of its owner and not a copy.
        auto* m = sec & kSecMatrixPointer ? SlotAs<D3DMATRIX>(ReadWord(s.matrix)) : reinterpret_cast<D3DMATRIX*>(s.matrix);
        if (m)
        {
            m->m[0][3] = m->m[1][3] = m->m[2][3] = 0.0f;
            m->m[3][3] = 1.0f;
        }
        c.world = m;
        c.matrixKind = (b->sections >> 28) & 7;
        ForgetDerivedMatrices();
        d.changed |= kChangedWorld;
    }
    if (s.declaration && s.declaration != d.shadow.declaration)
    {
        // BindVertexDeclaration raises the change bit only for different contents. The test reads
        // the accumulated word, so a declaration change still pending from earlier sets the second
        // bit as well.
        BindVertexDeclaration(s.declaration);
        if (d.changed & kChangedDeclaration)
            d.changed |= kChangedDeclarationWithBlock;
    }
    if (sec & kSecPipeline)
    {
        Pipeline* p = SlotAs<Pipeline>(b->pipeline);
        if (p != d.shadow.ff.pipeline)
            SetPipeline(p);
    }
    if (s.items)
    {
        s.ForEachItem([&](uint8_t*, const ItemHead& h, uint8_t* data) {
            if (h.flags & kItemSkipped || h.id >= kShaderDataIds)
                return;
            // One pending bit per id: id 37 is bit 5 of word 1. Inline data is referenced where it
            // lies in the block, which is why Release has to clear these entries.
            d.shaderDataPending[h.id >> 5] |= 1u << (h.id & 31);
            d.shaderData[h.id] = h.length == 0 ? SlotPointer(ReadWord(data)) : data;
        });
        d.changed |= kChangedShaderData;
    }
    if (s.colour)
    {
        // Copied out first because the section may be unaligned. An equal colour raises no change
        // bit, and the all-ones flag is worked out only when the colour changes.
        float v[4];
        std::memcpy(v, s.colour, 16);
        if (std::memcmp(v, c.colour, 16) != 0)
        {
            std::memcpy(c.colour, v, 16);
            c.colourAllOnes = v[0] == 1.0f && v[1] == 1.0f && v[2] == 1.0f && v[3] == 1.0f;
            d.changed |= kChangedColour;
        }
    }
    if (s.vector)
    {
        float v[3];
        std::memcpy(v, s.vector, 12);
        if (std::memcmp(v, c.vector, 12) != 0)
        {
            std::memcpy(c.vector, v, 12);
            c.vector[3] = 1.0f;
            c.vectorAllZero = v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f;
            d.changed |= kChangedVector;
        }
    }
    if (sec & kSecLights)
    {
        // Words exist only for the lights whose bits are set, so the pointer moves only for those.
        // Lights the block does not name keep their slots.
        uint8_t* p = s.lights;
        for (uint32_t l = 0; l < 8; ++l)
            if (sec & (kSecLight0 << l))
            {
                c.lights[l] = SlotPointer(ReadWord(p));
                p += 4;
            }
        // Section bits go into the change word unshifted, here and for the four sections below, so
        // both words must use the same positions for them.
        d.changed |= sec & kSecLights;
        Regroup();
    }
    if (s.coordinates)
        UpdateCoordinates(s.coordinates);
    // From here on values are stored and marked changed without a comparison, unlike the colour
    // and the vector above.
    if (s.w)
    {
        c.valueW = ReadWord(s.w);
        d.changed |= kSecW;
    }
    if (s.x)
    {
        std::memcpy(c.vectorX, s.x, 12);
        d.changed |= kSecX;
    }
    if (s.y)
    {
        std::memcpy(&c.valueY, s.y, 4);
        d.changed |= kSecY;
    }
    if (s.z)
    {
        std::memcpy(&c.valueZ, s.z, 4);
        d.changed |= kSecZ;
    }
}

// Sends a sampler state unless the shadow already holds it. When anisotropic filtering is
// requested, a linear magnification or minification filter becomes anisotropic, provided that mip,
// the mip filter that goes with it, is linear too. The shadow keeps the value after this exchange,
// so the comparison matches what the device has.
void SendSampler(uint32_t stage, uint32_t type, uint32_t value, uint32_t mip)
{
    DriverData& d = Driver();
    if (stage >= kStageCount || type < 1 || type >= kSamplerStateCount)
        return;
    if (d.requested.anisotropic && (type == D3DSAMP_MAGFILTER || type == D3DSAMP_MINFILTER) &&
        value == D3DTEXF_LINEAR && mip == D3DTEXF_LINEAR)
        value = D3DTEXF_ANISOTROPIC;
    if (value != d.shadow.samplerStates[stage][type])
    {
        d.device->SetSamplerState(stage, D3DSAMPLERSTATETYPE(type), value);
        d.shadow.samplerStates[stage][type] = value;
    }
}

} // namespace

const CoordinateState& GetCoordinateState() { return gCoordinates; }
// A null light empties the slot, and a slot of 8 or more is ignored. The pointer is kept, not the
// light, and the groups are rebuilt at once.
void SetLightSlot(uint32_t slot, const Light* light)
{
    if (slot >= 8)
        return;
    Driver().shadow.ff.lights[slot] = light;
    Driver().changed |= kChangedLight0 << slot;
    Regroup();
}

const LightGroups& GetLightGroups() { return gLightGroups; }

// Compares contents, so moving to another block with an equal declaration raises no change bit.
// The shadow pointer is still replaced, because Release recognises its own declaration by address.
void BindVertexDeclaration(VertexDeclaration* declaration)
{
    DriverData& d = Driver();
    if (!d.shadow.declaration || !VertexDeclarationEquals(d.shadow.declaration, declaration))
        d.changed |= kChangedDeclaration;
    SetVertexDeclaration(declaration);
    d.shadow.declaration = declaration;
}

// A dry run of Emit that acquires no slots. The description and the device's stage count must stay
// the same until Compile, or the measured size no longer fits.
core::MemoryRequirement RenderStateBlock::GetSizeRequirements(const RenderStateDescription* description)
{
    cWriter w(nullptr);
    Emit(w, description);
    core::MemoryRequirement r;
    r.kinds[core::kMemoryMain] = {w.Pos(), 16};
    return r;
}

RenderStateBlock* RenderStateBlock::Compile(void* storage, const RenderStateDescription* description)
{
    BuildLowestBitTable();
    cWriter w(static_cast<uint8_t*>(storage));
    Emit(w, description);
    return static_cast<RenderStateBlock*>(storage);
}

// Applies the sections first, then the override masks, the render states, the palette and the
// stage records. The return value points behind the last part it consumed: the stage records, the
// palette word, or, without either, the place where the palette word would start.
const uint8_t* RenderStateBlock::Apply()
{
    DriverData& d = Driver();
    GetDrawState().primitiveType = primitiveType;
    cSections s(this);
    if (sections & 0x1FFFFF)
        ApplyBlockSections(this, s);
    d.overrides.sections |= sectionOverrides;
    // The mask tables replace the current ones as a whole, whereas sections and textures are added
    // to what is already set. The tables must be copied before the lists are walked, since the
    // lists add their own bits on top.
    if (overrideFlags & kStateRenderList)
        std::memcpy(d.overrides.render, s.renderMasks, 28);
    d.overrides.textures |= overrideFlags & 0x1FFFF;
    if (overrideFlags & kStatePalette)
        d.overrides.palette = 1;
    if (overrideFlags & kStateStages)
        std::memcpy(d.overrides.stage, s.stageMasks, 68);
    if (overrideFlags & kStateSamplers)
        std::memcpy(d.overrides.sampler, s.samplerMasks, 68);

    const uint8_t* end = s.palette;
    if (stateFlags & kStateRenderList)
    {
        cReader r{s.renderList};
        for (uint32_t word = r.Word(); word != kEnd; word = r.Word())
            for (uint32_t state = r.Word(); state != kEnd; state = r.Word())
            {
                // Read before the range test so that a skipped entry still uses up both of its
                // words and the walk stays in step.
                const uint32_t value = r.Word();
                if (state < kFirstRenderState || state >= kRenderStateCount || word >= kRenderStateWords)
                    continue;
                d.overrides.render[word] |= 1u << ((state - kFirstRenderState) & 31);
                if (value != d.shadow.renderStates[state])
                {
                    d.device->SetRenderState(D3DRENDERSTATETYPE(state), value);
                    d.shadow.renderStates[state] = value;
                }
            }
        d.changed |= kChangedRenderStates;
    }
    if (stateFlags & ~kStateRenderList)
    {
        const uint32_t paletteWord = ReadWord(s.palette);
        end = s.palette + 4;
        if (paletteWord != kEnd)
        {
            d.overrides.palette = 1;
            const auto* palette = SlotAs<const PALETTEENTRY>(paletteWord);
            // Palettes are compared by address, so entries changed inside the current palette are
            // not sent again by this.
            if (palette != d.shadow.palette)
            {
                d.device->SetPaletteEntries(0, palette);
                d.device->SetCurrentTexturePalette(0);
                d.shadow.palette = palette;
            }
        }
        if (stateFlags & (0x1FFFF | kStateStages | kStateSamplers))
        {
            end = s.ForEachStage([&](uint32_t stage, uint8_t* texture, uint32_t stageMask, uint8_t* stagePairs,
                                     uint8_t*, uint32_t samplerMask, uint8_t* samplerPairs) {
                if (stage >= kStageCount)
                    return;
                const uint32_t t = ReadWord(texture);
                // kEnd leaves the stage's texture as it is.
                if (t != kEnd)
                    tz::graphics::SetTexture(stage, SlotAs<Raster>(t));
                if (stageMask)
                {
                    d.changed |= kChangedStageStates;
                    d.overrides.stage[stage] |= stageMask;
                    cReader r{stagePairs};
                    for (uint32_t type = r.Word(); type != kEnd; type = r.Word())
                    {
                        const uint32_t value = r.Word();
                        if (type < 1 || type >= kStageStateCount)
                            continue;
                        if (value != d.shadow.stageStates[stage][type])
                        {
                            d.device->SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(type), value);
                            d.shadow.stageStates[stage][type] = value;
                        }
                    }
                }
                if (samplerMask)
                {
                    d.changed |= kChangedSamplerStates;
                    d.overrides.sampler[stage] |= samplerMask;
                    // The pairs are walked twice. SendSampler needs the mip filter that will hold
                    // after this record, but the list is in ascending order, and the mip filter
                    // (type 7) comes after the magnification and minification filters (5 and 6). A
                    // record without a mip filter uses the current one.
                    uint32_t mip = d.shadow.samplerStates[stage][D3DSAMP_MIPFILTER];
                    cReader r{samplerPairs};
                    // The value is read in the condition for every type, which keeps the reader on
                    // pair boundaries.
                    for (uint32_t type = r.Word(); type != kEnd; type = r.Word())
                        if (const uint32_t value = r.Word(); type == D3DSAMP_MIPFILTER)
                            mip = value;
                    r = cReader{samplerPairs};
                    for (uint32_t type = r.Word(); type != kEnd; type = r.Word())
                        SendSampler(stage, type, r.Word(), mip);
                }
            });
        }
        d.overrides.textures |= stateFlags & 0x1FFFF;
    }
    return end;
}

// Detaches the driver from data inside the block before its storage goes away; the storage itself
// is not freed here. A null object is accepted.
void RenderStateBlock::Release(void* object)
{
    auto* b = static_cast<RenderStateBlock*>(object);
    if (!b)
        return;
    DriverData& d = Driver();
    cSections s(b);
    if (s.declaration)
    {
        // The driver forgets the declaration before the declaration releases what it holds.
        if (d.shadow.declaration == s.declaration)
            ForgetVertexDeclaration();
        s.declaration->Release();
    }
    s.ForEachItem([&](uint8_t*, const ItemHead& h, uint8_t* data) {
        // Only inline data lies in the block, so items with a slot word are left alone. The
        // address test spares an id that another block has set since. The pending bit makes the
        // cleared entry count as a change.
        if (h.length != 0 && h.id < kShaderDataIds && d.shaderData[h.id] == data)
        {
            d.shaderDataPending[h.id >> 5] |= 1u << (h.id & 31);
            d.shaderData[h.id] = nullptr;
            d.changed |= kChangedShaderData;
        }
    });
}

// The kind is stored even when the block has no matrix section. With an inline section the matrix
// must not be null, as its 64 bytes are copied; with a pointer section only the slot is
// reassigned.
void RenderStateBlock::SetMatrix(const D3DMATRIX* matrix, uint32_t kind)
{
    sections = (sections & ~(7u << 28)) | (kind & 7) << 28;
    if (!(sections & kSecWorld))
        return;
    uint8_t* p = reinterpret_cast<uint8_t*>(this) + kBlockDataOffset;
    if (sections & kSecMatrixPointer)
        AssignSlot(*reinterpret_cast<uint32_t*>(p), matrix);
    else
    {
        float m[16];
        std::memcpy(m, matrix, sizeof m);
        m[3] = m[7] = m[11] = 0.0f;
        m[15] = 1.0f;
        std::memcpy(p, m, sizeof m);
    }
}

// An inline matrix is returned by its address inside the block, so the result lives no longer than
// the block.
const D3DMATRIX* RenderStateBlock::GetMatrix() const
{
    if (!(sections & kSecWorld))
        return nullptr;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(this) + kBlockDataOffset;
    if (sections & kSecMatrixPointer)
        return SlotAs<const D3DMATRIX>(ReadWord(p));
    return reinterpret_cast<const D3DMATRIX*>(p);
}

const VertexDeclaration* RenderStateBlock::GetDeclaration() const
{
    return cSections(const_cast<RenderStateBlock*>(this)).declaration;
}

// Steps over the matrix, 4 bytes for a slot word or 64 inline, to reach the next section.
uint8_t* RenderStateBlock::GetData()
{
    uint8_t* p = reinterpret_cast<uint8_t*>(this) + kBlockDataOffset;
    if (sections & kSecWorld)
        p += sections & kSecMatrixPointer ? 4 : 64;
    return p;
}

// Like the other editors, this changes only what the block already contains, because its layout is
// fixed once compiled. The new colour takes effect at the next Apply.
void RenderStateBlock::SetColour(const float colour[4])
{
    cSections s(this);
    if (s.colour)
        std::memcpy(s.colour, colour, 16);
}

// Returns the first item with this id: the address of inline data inside the block, or the pointer
// behind the slot. Null means that there is no such item or that its slot yields null.
void* RenderStateBlock::GetShaderDataPointer(uint32_t id)
{
    void* result = nullptr;
    cSections s(this);
    s.ForEachItem([&](uint8_t*, const ItemHead& h, uint8_t* data) {
        if (h.id == id && !result)
            result = h.length == 0 ? SlotPointer(ReadWord(data)) : data;
    });
    return result;
}

// Returns the address behind the item list, or the block's own start when it has no shader data,
// so a caller has to tell the two apart.
const uint8_t* RenderStateBlock::VisitShaderDataIds(void (*visit)(void* context, uint32_t id), void* context)
{
    if (!(sections & kSecShaderData))
        return reinterpret_cast<const uint8_t*>(this);
    cSections s(this);
    s.ForEachItem([&](uint8_t*, const ItemHead& h, uint8_t*) { visit(context, h.id); });
    return cSections::SkipItems(s.items);
}

// Passes the address of each slot word in the data area, in block order: matrix, shader data,
// lights, palette, textures. The words may be unaligned, hence the byte pointer, and the visitor
// may rewrite them. The pipeline slot is in the header and is not visited.
void RenderStateBlock::VisitPointerWords(void (*visit)(void* context, uint8_t* word), void* context)
{
    cSections s(this);
    if (s.matrix && (sections & kSecMatrixPointer))
        visit(context, s.matrix);
    s.ForEachItem([&](uint8_t*, const ItemHead& h, uint8_t* data) {
        if (h.length == 0)
            visit(context, data);
    });
    uint8_t* light = s.lights;
    for (uint32_t l = 0; l < 8; ++l)
        if (sections & (kSecLight0 << l))
        {
            visit(context, light);
            light += 4;
        }
    if (!(stateFlags & ~kStateRenderList))
        return;
    if (stateFlags & kStatePalette)
        visit(context, s.palette);
    if (stateFlags & (0x1FFFF | kStateStages | kStateSamplers))
        s.ForEachStage([&](uint32_t, uint8_t* texture, uint32_t, uint8_t*, uint8_t*, uint32_t, uint8_t*) {
            // A word of kEnd holds no slot and must not reach the visitor.
            if (ReadWord(texture) != kEnd)
                visit(context, texture);
        });
}

// Copies the whole stored length, so the destination must have room for it. An item held by
// pointer does not count and gives false.
bool RenderStateBlock::CopyShaderData(uint32_t id, void* destination)
{
    bool done = false;
    cSections s(this);
    s.ForEachItem([&](uint8_t*, const ItemHead& h, uint8_t* data) {
        if (h.id == id && h.length != 0 && !done)
        {
            std::memcpy(destination, data, h.length);
            done = true;
        }
    });
    return done;
}

int RenderStateBlock::HasInlineShaderData(uint32_t id)
{
    int found = 0;
    cSections s(this);
    s.ForEachItem([&](uint8_t*, const ItemHead& h, uint8_t*) {
        if (h.id == id && h.length != 0)
            found = 1;
    });
    return found;
}

// Writes to the first item with this id. For inline data the shorter length wins: 64 bytes given
// for a 16-byte item store 16, and 8 bytes replace the first 8 and keep the rest. For a pointer
// item the length is ignored and source itself goes into the slot, so it must stay valid.
void RenderStateBlock::SetShaderData(uint32_t id, const void* source, uint32_t length)
{
    cSections s(this);
    bool done = false;
    s.ForEachItem([&](uint8_t*, const ItemHead& h, uint8_t* data) {
        if (h.id != id || done)
            return;
        done = true;
        if (h.length != 0)
            std::memcpy(data, source, length < h.length ? length : h.length);
        else
        {
            // Goes through a local variable because the stored word may be unaligned and
            // AssignSlot takes a reference.
            uint32_t slot = ReadWord(data);
            AssignSlot(slot, source);
            WriteWord(data, slot);
        }
    });
}

// Changes the value of a state that is already in the list and does nothing for one that is not.
// The flag test comes first because renderList is null without it.
void RenderStateBlock::SetRenderState(uint32_t state, uint32_t value)
{
    if (!(stateFlags & kStateRenderList))
        return;
    cSections s(this);
    cReader r{s.renderList};
    for (uint32_t word = r.Word(); word != kEnd; word = r.Word())
        for (uint32_t st = r.Word(); st != kEnd; st = r.Word())
        {
            r.Word();
            // The reader has just passed the value word, which is the word Put rewrites.
            if (st == state)
            {
                r.Put(value);
                return;
            }
        }
}

// Works only for a stage whose record already holds a texture slot. A word of kEnd stays, since
// filling it would also need the stage's bit in stateFlags.
void RenderStateBlock::SetTexture(uint32_t stage, Raster* raster)
{
    cSections s(this);
    s.ForEachStage([&](uint32_t st, uint8_t* texture, uint32_t, uint8_t*, uint8_t*, uint32_t, uint8_t*) {
        if (st == stage && ReadWord(texture) != kEnd)
        {
            uint32_t slot = ReadWord(texture);
            AssignSlot(slot, raster);
            WriteWord(texture, slot);
        }
    });
}

Raster* RenderStateBlock::GetTexture(uint32_t stage)
{
    Raster* result = nullptr;
    cSections s(this);
    s.ForEachStage([&](uint32_t st, uint8_t* texture, uint32_t, uint8_t*, uint8_t*, uint32_t, uint8_t*) {
        if (st == stage && ReadWord(texture) != kEnd)
            result = SlotAs<Raster>(ReadWord(texture));
    });
    return result;
}

// Overwrites the value of a sampler type already listed for the stage; otherwise the block stays
// as it was. The change reaches the device at the next Apply.
void RenderStateBlock::SetSamplerState(uint32_t stage, uint32_t type, uint32_t value)
{
    cSections s(this);
    s.ForEachStage([&](uint32_t st, uint8_t*, uint32_t, uint8_t*, uint8_t*, uint32_t samplerMask, uint8_t* pairs) {
        if (st != stage || !samplerMask)
            return;
        cReader r{pairs};
        for (uint32_t t = r.Word(); t != kEnd; t = r.Word())
        {
            r.Word();
            if (t == type)
            {
                r.Put(value);
                return;
            }
        }
    });
}

// Follows the same path as cSections but checks the room left before each step, so the unchecked
// walkers can run on the block afterwards. It needs only readable bytes and changes nothing.
bool RenderStateBlock::Validate(const void* block, uint32_t available)
{
    const auto* base = static_cast<const uint8_t*>(block);
    if (available < kBlockDataOffset)
        return false;
    RenderStateBlock h;
    std::memcpy(&h, base, sizeof h);
    if (h.size < kBlockDataOffset || h.size > available || (h.size & 3))
        return false;
    const uint8_t* end = base + h.size;
    const uint8_t* p = base + kBlockDataOffset;
    // Compares with the bytes left instead of advancing p first, so a large size cannot push the
    // pointer past the end.
    auto need = [&](size_t n) { return size_t(end - p) >= n; };
    const uint32_t s = h.sections;
    if (s & kSecWorld)
    {
        const uint32_t n = s & kSecMatrixPointer ? 4 : 64;
        if (!need(n))
            return false;
        p += n;
    }
    if (s & kSecDeclaration)
    {
        // The fixed part must fit before the count inside it can be read, and the count then gives
        // the full size to check.
        if (!need(sizeof(VertexDeclaration)))
            return false;
        uint16_t count;
        std::memcpy(&count, p + 12, 2);
        const size_t n = VertexDeclaration::SizeFor(count);
        if (!need(n))
            return false;
        p += n;
    }
    if (s & kSecShaderData)
    {
        for (;;)
        {
            if (!need(sizeof(ItemHead)))
                return false;
            ItemHead ih;
            std::memcpy(&ih, p, sizeof ih);
            p += sizeof ih;
            if (ih.id == 0 && ih.length == 0 && ih.padding == 0)
                break;
            // Widened before adding, as two 16-bit fields can sum to 131070.
            const size_t n = ih.length == 0 ? 4 : size_t(ih.padding) + ih.length;
            if (ih.id >= kShaderDataCount || !need(n))
                return false;
            p += n;
        }
    }
    // These sections have fixed sizes, so one sum and one check cover them. A block with a colour,
    // one light and coordinates needs 16 + 4 + 17 = 37 bytes.
    size_t fixed = 0;
    fixed += s & kSecColour ? 16 : 0;
    fixed += s & kSecVector ? 12 : 0;
    for (uint32_t l = 0; l < 8; ++l)
        fixed += s & (kSecLight0 << l) ? 4 : 0;
    fixed += s & kSecCoordinates ? 17 : 0;
    fixed += s & kSecW ? 4 : 0;
    fixed += s & kSecX ? 12 : 0;
    fixed += s & kSecY ? 4 : 0;
    fixed += s & kSecZ ? 4 : 0;
    fixed += h.overrideFlags & kStateRenderList ? 28 : 0;
    fixed += h.overrideFlags & kStateStages ? 68 : 0;
    fixed += h.overrideFlags & kStateSamplers ? 68 : 0;
    if (!need(fixed))
        return false;
    p += fixed;
    auto word = [&](uint32_t* v) {
        if (!need(4))
            return false;
        std::memcpy(v, p, 4);
        p += 4;
        return true;
    };
    uint32_t v = 0;
    if (h.stateFlags & kStateRenderList)
    {
        for (;;)
        {
            if (!word(&v))
                return false;
            if (v == kEnd)
                break;
            if (v >= kRenderStateWords)
                return false;
            for (;;)
            {
                if (!word(&v))
                    return false;
                if (v == kEnd)
                    break;
                // The state number is range-checked, but the word after it is a value and may be
                // anything, including kEnd.
                if (v < kFirstRenderState || v >= kRenderStateCount || !word(&v))
                    return false;
            }
        }
    }
    if (h.stateFlags & ~kStateRenderList)
    {
        if (!word(&v))
            return false;
        if (h.stateFlags & (0x1FFFF | kStateStages | kStateSamplers))
        {
            for (uint32_t records = 0;; ++records)
            {
                if (!word(&v))
                    return false;
                if (v == kEnd)
                    break;
                // Limits both the stage number and the number of records, so repeated stages
                // cannot make the list longer than one record per stage.
                if (v >= kStageCount || records >= kStageCount)
                    return false;
                if (!word(&v))
                    return false; // texture
                // Stage states and sampler states have the same form, a mask and then pairs when
                // the mask is not 0, and differ only in the highest type allowed.
                for (int pass = 0; pass < 2; ++pass)
                {
                    uint32_t mask;
                    if (!word(&mask))
                        return false;
                    if (!mask)
                        continue;
                    const uint32_t limit = pass == 0 ? kStageStateCount : kSamplerStateCount;
                    for (;;)
                    {
                        if (!word(&v))
                            return false;
                        if (v == kEnd)
                            break;
                        if (v < 1 || v >= limit || !word(&v))
                            return false;
                    }
                }
            }
        }
    }
    return true;
}

// Turns a stored block into a live one in place. It must run once per block, because afterwards
// the words hold slots and would be wrongly taken for references by a second run. Validation comes
// before cSections, which trusts the flags and counts it reads.
int RenderStateBlock::Load(void* object, core::ArenaContext* context)
{
    auto* b = static_cast<RenderStateBlock*>(object);
    if (!b || !context || !context->arena)
        return 0;
    if (!Validate(b, context->currentSize))
        return 0;
    core::Arena* arena = context->arena;
    auto resolve = [&](uint8_t* word) { WriteWord(word, AcquireSlot(arena->Resolve(ReadWord(word)))); };
    // The stored word identifies the pipeline to FindPipeline and is replaced by a slot, or by 0
    // when the block has no pipeline section.
    b->pipeline = (b->sections & kSecPipeline) ? AcquireSlot(FindPipeline(b->pipeline)) : 0;
    cSections s(b);
    if (s.matrix && (b->sections & kSecMatrixPointer))
        resolve(s.matrix);
    if (s.declaration)
    {
        // The declaration is checked against the bytes that follow it in the block.
        const uint32_t saved = context->currentSize;
        // Narrows the size to what lies between the declaration and the end of the block: in a
        // block of 400 bytes with the declaration at 128 this is 272. The old size is put back
        // before the result is tested, so a failure leaves the context as it was.
        context->currentSize = b->size - uint32_t(reinterpret_cast<uint8_t*>(s.declaration) - reinterpret_cast<uint8_t*>(b));
        const int loaded = VertexDeclaration::Load(s.declaration, context);
        context->currentSize = saved;
        if (!loaded)
            return 0;
    }
    s.ForEachItem([&](uint8_t* headAt, const ItemHead& h, uint8_t* data) {
        ItemHead head = h;
        const uint32_t id = MapShaderDataId(h.id, context);
        if (id == 0 || id >= kShaderDataCount)
        {
            // Skipped, but the list goes on so the following sections stay in place.
            head.flags |= kItemSkipped;
            // The word still holds a stored reference, which must not be read as a slot later.
            if (h.length == 0)
                WriteWord(data, 0);
            std::memcpy(headAt, &head, sizeof head);
            return;
        }
        head.id = uint16_t(id);
        std::memcpy(headAt, &head, sizeof head);
        const ShaderDataEntry* entry = GetShaderDataEntry(id);
        if (h.length != 0)
        {
            if (entry->fixup)
                entry->fixup(data, context);
        }
        else
        {
            // A reference that resolves to null falls back to the default data registered for the
            // id.
            const void* target = arena->Resolve(ReadWord(data));
            WriteWord(data, AcquireSlot(target ? target : entry->defaultData));
        }
    });
    uint8_t* light = s.lights;
    for (uint32_t l = 0; l < 8; ++l)
        if (b->sections & (kSecLight0 << l))
        {
            resolve(light);
            light += 4;
        }
    if (b->stateFlags & ~kStateRenderList)
    {
        // Without this flag the palette word is kEnd and not a reference, so it must not be
        // resolved.
        if (b->stateFlags & kStatePalette)
            resolve(s.palette);
        if (b->stateFlags & (0x1FFFF | kStateStages | kStateSamplers))
            s.ForEachStage([&](uint32_t, uint8_t* texture, uint32_t, uint8_t*, uint8_t*, uint32_t, uint8_t*) {
                if (ReadWord(texture) != kEnd)
                    resolve(texture);
            });
    }
    return 1;
}

// Hooks Load and Release into the type record, so loaded objects of this type are fixed up and
// released through them. Nothing is registered when no record can be had.
void RegisterRenderStateBlockType()
{
    if (core::TypeRecord* r = core::TypeRegistry::FindOrAdd(kRenderStateBlockType))
    {
        r->Fixup = RenderStateBlock::Load;
        r->Release = RenderStateBlock::Release;
    }
}

} // namespace tz::graphics
