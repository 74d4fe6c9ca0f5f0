/*
 * Keeps the core's table of shader-data pointers up to date and makes changes to it reversible. A
 * change stores the pointer, flags its id and, while the undo stack is not empty, first pushes the
 * old pointer; popping a scope walks those records back to the scope's marker and flags the
 * restored ids again. Registrations take a separate path: they wait in a queue until the core is
 * marked ready, then go straight through. All of it shares one state object besides the core's
 * driver data.
 */
#include "graphics/core/system/ShaderData.h"

#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <vector>

namespace {

// One recorded change, or a scope marker when id is 0. Only the pointer is kept, so the data
// behind it must outlive the scope that may restore it.
struct UndoEntry
{
    uint16_t id;
    const void* previous;
};

struct PendingRegistration
{
    uint32_t id;
    uint32_t payloadSize;
    tz::graphics::ShaderDataUploadFn upload;
    ShaderDataHooks hooks;
    bool hasHooks;
};

struct ShaderDataState
{
    // The undo stack grows as deep as scopes go; entries 0 .. depth-1 are live.
    std::vector<UndoEntry> undo = std::vector<UndoEntry>(384);
    int32_t depth = 0;
    uint32_t payloadSizes[kShaderDataPayloadIds] = {};
    bool coreReady = false;
    std::vector<PendingRegistration> pending;
};

ShaderDataState& State()
{
    // Built on first use, so a registration made from another file's static initialiser already
    // finds a constructed queue.
    static ShaderDataState state;
    return state;
}

tz::core::ArenaContext* EmptyWrite(void*, tz::core::ArenaContext* context) { return context; }
void EmptyRelocate(void*, uint32_t, tz::core::ArenaContext*) {}
int EmptyLoad(void*, tz::core::ArenaContext*) { return 1; }

void Push(ShaderDataState& s, uint16_t id, const void* previous)
{
    if (size_t(s.depth) == s.undo.size())
        s.undo.resize(s.undo.size() * 2);
    s.undo[size_t(s.depth)] = {id, previous};
    ++s.depth;
}

void MarkChanged(uint32_t id)
{
    tz::graphics::DriverData& d = tz::graphics::Driver();
    // One bit per id in 32-bit words: id 518 is bit 6 of word 16 (518 = 16 x 32 + 6).
    d.shaderDataPending[id >> 5] |= 1u << (id & 31);
}

void RegisterNow(ShaderDataState& s, uint32_t id, uint32_t payloadSize, tz::graphics::ShaderDataUploadFn upload,
                 const ShaderDataHooks* hooks)
{
    const ShaderDataHooks none;
    const ShaderDataHooks& h = hooks ? *hooks : none;
    tz::graphics::RegisterShaderData(id, h.write, h.relocate, h.load, upload);
    // The core receives the registration whatever the id; only the size lookup is limited to the
    // ids that have a slot.
    if (id < kShaderDataPayloadIds)
        s.payloadSizes[id] = payloadSize;
}

} // namespace

const ShaderDataHooks kEmptyShaderDataHooks{EmptyWrite, EmptyRelocate, EmptyLoad};

void SetShaderData(uint32_t id, const void* value, bool force)
{
    if (id >= kShaderDataIdCount)
        return;
    tz::graphics::DriverData& d = tz::graphics::Driver();
    // Compares addresses, not contents: a caller that rewrites the data in place behind the same
    // pointer has to pass force to get it flagged.
    if (d.shaderData[id] == value && !force)
        return;
    ShaderDataState& s = State();
    if (s.depth > 0)
        Push(s, uint16_t(id), d.shaderData[id]);
    d.shaderData[id] = value;
    MarkChanged(id);
    d.changed |= kShaderDataChangedBit;
}

const void* GetShaderData(uint32_t id)
{
    return id < kShaderDataIdCount ? tz::graphics::Driver().shaderData[id] : nullptr;
}

int32_t PushShaderDataScope(const char*)
{
    ShaderDataState& s = State();
    Push(s, 0, nullptr);
    return s.depth;
}

void PopShaderDataScope(const char*)
{
    ShaderDataState& s = State();
    if (s.depth <= 0)
        return; // an unmatched pop has nothing to restore
    tz::graphics::DriverData& d = tz::graphics::Driver();
    bool restored = false;
    --s.depth;
    // Newest first matters when an id changed twice: with A replaced by B and then C, the records
    // hold A and B, and undoing B before A leaves A in the table. On reaching the marker, depth
    // already equals its index, so the marker is dropped too.
    while (s.undo[size_t(s.depth)].id != 0)
    {
        const UndoEntry& e = s.undo[size_t(s.depth)];
        d.shaderData[e.id] = e.previous;
        MarkChanged(e.id);
        restored = true;
        if (s.depth == 0)
            break; // changes without a marker below them: nothing more to restore
        --s.depth;
    }
    if (restored)
        d.changed |= kShaderDataChangedBit;
}

bool IsShaderDataScopeChanged()
{
    const ShaderDataState& s = State();
    return s.depth > 0 && s.undo[size_t(s.depth - 1)].id != 0;
}

const void* SaveMaterialShaderData(tz::graphics::RenderStateBlock* block)
{
    ShaderDataState& s = State();
    if (s.depth <= 0)
        return nullptr;
    // Records each listed id without comparing values, so after saving at least one id the scope
    // counts as changed even if the block sets the same pointers.
    auto save = [](void* context, uint32_t id) {
        if (id < kShaderDataIdCount)
            Push(*static_cast<ShaderDataState*>(context), uint16_t(id), tz::graphics::Driver().shaderData[id]);
    };
    return block->VisitShaderDataIds(save, &s);
}

uint32_t GetShaderDataPayloadSize(uint32_t id)
{
    return id < kShaderDataPayloadIds ? State().payloadSizes[id] : 0;
}

void RegisterShaderData(uint32_t id, uint32_t payloadSize, tz::graphics::ShaderDataUploadFn upload,
                        const ShaderDataHooks* hooks)
{
    ShaderDataState& s = State();
    if (s.coreReady)
    {
        RegisterNow(s, id, payloadSize, upload, hooks);
        return;
    }
    if (s.pending.size() == s.pending.capacity())
        s.pending.reserve(s.pending.empty() ? 1 : s.pending.size() * 2);
    // The hooks are copied by value, so the caller's structure need not live until the replay.
    s.pending.push_back({id, payloadSize, upload, hooks ? *hooks : ShaderDataHooks{}, hooks != nullptr});
}

void RegisterShaderDataImmediately(uint32_t id, uint32_t payloadSize, tz::graphics::ShaderDataUploadFn upload,
                                   const ShaderDataHooks* hooks)
{
    RegisterNow(State(), id, payloadSize, upload, hooks);
}

void SetCustomParam(float (*params)[4], uint32_t index, float x, float y, float z, float w)
{
    if (index >= 16)
        return;
    float* v = params[index];
    // Written as negated equalities so that a NaN on either side counts as a change.
    const bool changed = !(v[0] == x) || !(v[1] == y) || !(v[2] == z) || !(v[3] == w);
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
    // The pointer is usually the one already stored, so without force an edited component would go
    // unnoticed. An undo record holds this pointer, not the 16 vectors.
    SetShaderData(kShaderDataIDCustomParams, params, changed);
}

void ReplayPendingShaderData()
{
    ShaderDataState& s = State();
    s.coreReady = true;
    for (const PendingRegistration& r : s.pending)
        RegisterNow(s, r.id, r.payloadSize, r.upload, r.hasHooks ? &r.hooks : nullptr);
    s.pending.clear();
}

bool IsShaderDataCoreReady() { return State().coreReady; }

int32_t GetShaderDataScopeDepth() { return State().depth; }

void ResetShaderDataState()
{
    ShaderDataState& s = State();
    // Old entries stay in the vector but are dead once depth is 0. The core's value table is not
    // touched, so nothing is restored.
    s.depth = 0;
    for (uint32_t& size : s.payloadSizes)
        size = 0;
    s.coreReady = false;
    s.pending.clear();
}
