/*
 * Registers pipelines by id with reference counts and, before a draw, turns the current pipeline
 * into bound shaders and constants. SetPipeline only records the pipeline and marks a changed bit;
 * the binding waits for the prepare callback. The default pipeline's callback reads the program
 * records in slots 1 and 2 and sends either everything, when the slot itself is pending, or just
 * the stale items. Generated pipelines hand over to the two shader generators instead.
 * InitPipelineRegistry must run before pipelines are added, because it forgets all earlier ones,
 * the default pipeline included.
 */
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"

#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/PixelShaderGenerator.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/VertexShaderGenerator.h"
#include "platform/src/core/TypeRegistry.h"

#include "compat/d3d9/d3d9.h"

#include <cstring>

namespace tz::graphics {
namespace {

struct Registry
{
    uint32_t count = 0;
    // A one-entry shortcut in front of the buckets; RemovePipeline clears it so that a lookup
    // cannot return an unlinked pipeline through it.
    Pipeline* lastFound = nullptr;
    Pipeline* buckets[kPipelineBuckets] = {};
};

Registry gRegistry;
Pipeline gDefaultPipeline;
bool gDefaultCreated = false;

// SetPipeline raises this bit in the changed mask, and BindProgram adds it to every program's
// trigger, so a pipeline switch reruns the callbacks whatever trigger they were stored with.
constexpr uint32_t kChangedPipeline = 0x4;

} // namespace

// Builds the pipeline in the caller's memory, which must hold a whole Pipeline and outlive its
// registration, and gives the caller the first reference. Storage still linked in a bucket must
// not be passed again: the clearing would cut the chain behind it.
Pipeline* InitPipeline(void* storage, uint32_t id, uint32_t valueA, uint32_t valueB, uint32_t valueC,
                       uint16_t vertexVersionLow, uint16_t vertexProfile, uint16_t pixelVersionLow,
                       uint16_t pixelProfile)
{
    auto* p = static_cast<Pipeline*>(storage);
    std::memset(static_cast<void*>(p), 0, sizeof *p);
    p->valueA = valueA;
    p->valueB = valueB;
    p->valueC = valueC;
    p->vertexVersionLow = vertexVersionLow;
    p->vertexProfile = vertexProfile;
    p->pixelVersionLow = pixelVersionLow;
    p->pixelProfile = pixelProfile;
    p->prepare = PrepareGeneratedPipeline;
    p->id = id;
    p->references = 1;
    p->next = nullptr;
    AddPipeline(id, p);
    return p;
}

Pipeline* GetDefaultPipeline()
{
    // Both tests are needed: ReleasePipeline and ReleaseAllPipelines can bring the count to 0
    // without clearing gDefaultCreated.
    if (!gDefaultCreated || gDefaultPipeline.references == 0)
    {
        InitPipeline(&gDefaultPipeline, kDefaultPipelineId, 0xFFFFFFFFu, 0, 0x00FFFFFFu, 0x0101, 0x0300, 0, 0x0300);
        // Replaces the generated-pipeline callback that InitPipeline installs.
        gDefaultPipeline.prepare = PrepareDefaultPipeline;
        gDefaultCreated = true;
    }
    else
        ++gDefaultPipeline.references;
    return &gDefaultPipeline;
}

void ReleaseDefaultPipeline()
{
    if (!gDefaultCreated || gDefaultPipeline.references == 0)
        return;
    if (--gDefaultPipeline.references == 0)
    {
        // Unlinking comes before the id is cleared, because the registry finds the entry by that
        // id.
        RemovePipeline(gDefaultPipeline.id);
        gDefaultPipeline.id = 0;
        gDefaultPipeline.next = nullptr;
        gDefaultCreated = false;
    }
}

// Drops one reference. The last one unlinks the pipeline but frees no memory, which stays with
// whoever supplied the storage.
void ReleasePipeline(Pipeline* pipeline)
{
    if (!pipeline || pipeline->references == 0)
        return;
    if (--pipeline->references == 0)
    {
        // ReleaseAllPipelines sets the count to 0 before calling here, which skips the unlinking
        // while it walks the chains itself.
        if (gRegistry.count != 0 && pipeline->id != 0)
            RemovePipeline(pipeline->id);
        pipeline->id = 0;
        pipeline->next = nullptr;
        // The driver must not prepare the next draw through a pipeline that has no references
        // left.
        if (link::CurrentPipeline() == pipeline)
            link::SetCurrentPipeline(nullptr);
    }
}

void SetPipeline(Pipeline* pipeline)
{
    link::SetCurrentPipeline(pipeline);
    link::ChangedMask() |= kChangedPipeline;
}

void InitPipelineRegistry()
{
    // A new registry (a new device) starts without the default pipeline.
    gRegistry = Registry{};
    // The static default pipeline is wiped too, since its next pointer could still lead into the
    // old buckets.
    gDefaultPipeline = Pipeline{};
    gDefaultCreated = false;
}

void AddPipeline(uint32_t id, Pipeline* pipeline)
{
    gRegistry.lastFound = pipeline;
    // The low seven bits pick the bucket, so ids 5 and 133 share bucket 5, and the default id
    // 0x80000000 falls in bucket 0.
    Pipeline*& head = gRegistry.buckets[id & 0x7F];
    for (Pipeline* p = head; p; p = p->next)
        if (p->id == id)
            return;
    pipeline->next = head;
    head = pipeline;
    ++gRegistry.count;
}

Pipeline* FindPipeline(uint32_t id)
{
    if (gRegistry.lastFound && gRegistry.lastFound->id == id)
        return gRegistry.lastFound;
    if (gRegistry.count == 0)
        return nullptr;
    for (Pipeline* p = gRegistry.buckets[id & 0x7F]; p; p = p->next)
        if (p->id == id)
        {
            gRegistry.lastFound = p;
            return p;
        }
    return nullptr;
}

Pipeline* RemovePipeline(uint32_t id)
{
    if (gRegistry.count == 0)
        return nullptr;
    // Walking the links rather than the nodes lets one assignment unlink a bucket's head and a
    // later entry alike.
    for (Pipeline** link = &gRegistry.buckets[id & 0x7F]; *link; link = &(*link)->next)
        if ((*link)->id == id)
        {
            Pipeline* p = *link;
            *link = p->next;
            p->next = nullptr;
            --gRegistry.count;
            gRegistry.lastFound = nullptr;
            return p;
        }
    return nullptr;
}

// Empties the registry and takes one reference from each linked pipeline. One that has further
// references stays alive but can no longer be found by id.
void ReleaseAllPipelines()
{
    if (gRegistry.count == 0)
        return;
    gRegistry.count = 0;
    for (Pipeline*& head : gRegistry.buckets)
    {
        Pipeline* p = head;
        head = nullptr;
        while (p)
        {
            // Read before the release, which nulls next when the last reference goes.
            Pipeline* next = p->next;
            ReleasePipeline(p);
            p = next;
        }
    }
    gRegistry.lastFound = nullptr;
}

uint32_t GetPipelineCount() { return gRegistry.count; }

int LoadPipeline(void*, void*) { return 0; }

void ReleasePipelineObject(void* object) { ReleasePipeline(static_cast<Pipeline*>(object)); }

bool RegisterPipelineType()
{
    core::TypeRecord* record = core::TypeRegistry::FindOrAdd(kPipelineTypeId);
    if (!record)
        return false;
    record->Fixup = [](void* object, core::ArenaContext* context) { return LoadPipeline(object, context); };
    record->Release = ReleasePipelineObject;
    return true;
}

// Shader programs.

ShaderProgramView ReadShaderProgram(const void* program, bool vertex)
{
    // The view points into the record rather than copying its lists, so the record must outlive
    // it. A null program gives a view of null pointers.
    ShaderProgramView view;
    if (!program)
        return view;
    const auto* p = static_cast<const uint8_t*>(program);
    std::memcpy(&view.object, p, sizeof(void*));
    p += sizeof(void*);
    std::memcpy(&view.trigger, p, 4);
    p += 4;
    if (vertex)
        p += 4;
    const ConstantBinding** lists[3] = {&view.floats, &view.integers, &view.booleans};
    for (const ConstantBinding** list : lists)
    {
        *list = reinterpret_cast<const ConstantBinding*>(p);
        // The loop stops on the entry with id 0 and the step after it passes that entry, so even
        // an empty list takes four bytes.
        while (reinterpret_cast<const ConstantBinding*>(p)->id != 0)
            p += sizeof(ConstantBinding);
        p += sizeof(ConstantBinding);
    }
    // The lists can end off a pointer boundary. With 8-byte pointers, an aligned vertex record
    // with three empty lists has them at offsets 16, 20 and 24; they end at 28, and the callbacks
    // start at 32.
    const auto at = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (at + alignof(CallbackBinding) - 1) & ~uintptr_t(alignof(CallbackBinding) - 1);
    view.callbacks = reinterpret_cast<const CallbackBinding*>(aligned);
    return view;
}

namespace {

void UploadFloat(bool vertex, uint32_t first, const void* data, uint32_t count)
{
    IDirect3DDevice9* device = link::Device();
    if (!device || !data)
        return;
    if (vertex)
        device->SetVertexShaderConstantF(first, static_cast<const float*>(data), count);
    else
        device->SetPixelShaderConstantF(first, static_cast<const float*>(data), count);
}

// Sends one binding list, where kind 0 is float, 1 integer and 2 boolean. With all false, only
// items marked pending are sent.
void UploadList(const ConstantBinding* list, uint32_t kind, bool vertex, bool all)
{
    const void** data = link::ShaderDataPointers();
    for (const ConstantBinding* b = list; b && b->id != 0; ++b)
    {
        if (!all && !link::IsShaderDataPending(b->id))
            continue;
        // An id beyond the pointer table is treated like an unbound item instead of being read out
        // of range.
        const void* d = b->id < link::kShaderDataIds ? data[b->id] : nullptr;
        if (!d)
            continue; // nothing bound for this item: nothing to send
        if (kind == 0)
            UploadFloat(vertex, b->firstRegister, d, b->count);
        else if (kind == 1)
            link::SetShaderConstantI(vertex, b->firstRegister, static_cast<const int32_t*>(d), b->count);
        else
            link::SetShaderConstantB(vertex, b->firstRegister, static_cast<const int32_t*>(d), b->count);
    }
}

void RunCallback(const CallbackBinding& b, bool vertex)
{
    if (!b.callback)
        return;
    if (b.id >= 1024 && b.id < 2048)
    {
        // The record lives on the stack, so a callback may use it only during the call.
        NamedCallbackRecord record{b.firstRegister, b.count, GetShaderDataEntry(b.id)->value, uint8_t(vertex ? 1 : 0)};
        reinterpret_cast<NamedProgramCallbackFn>(b.callback)(&record);
    }
    else
        reinterpret_cast<ProgramCallbackFn>(b.callback)(b.firstRegister, b.count, vertex ? 1 : 0);
}

// Brings one stage up to date from its slot. An empty slot leaves the bound shader and the
// constants as they are.
void BindProgram(uint32_t slot, bool vertex)
{
    const void* program = link::ShaderDataPointers()[slot];
    if (!program)
        return;
    const ShaderProgramView view = ReadShaderProgram(program, vertex);
    const uint32_t changed = link::ChangedMask();
    const bool programChanged = link::IsShaderDataPending(slot);
    IDirect3DDevice9* device = link::Device();
    if (programChanged)
    {
        if (view.object)
        {
            if (vertex)
            {
                // The shader is created on first use and kept in the object. If creation fails it
                // stays null, null gets bound, and the next program change tries again.
                if (!view.object->shader && device)
                {
                    IDirect3DVertexShader9* created = nullptr;
                    if (!Failed(device->CreateVertexShader(view.object->Code(), &created)))
                        view.object->shader = created;
                }
                auto* shader = static_cast<IDirect3DVertexShader9*>(view.object->shader);
                if (shader != link::ShadowVertexShader())
                {
                    if (device)
                        device->SetVertexShader(shader);
                    link::ShadowVertexShader() = shader;
                }
            }
            else
            {
                if (!view.object->shader && device)
                {
                    IDirect3DPixelShader9* created = nullptr;
                    if (!Failed(device->CreatePixelShader(view.object->Code(), &created)))
                        view.object->shader = created;
                }
                auto* shader = static_cast<IDirect3DPixelShader9*>(view.object->shader);
                if (shader != link::ShadowPixelShader())
                {
                    if (device)
                        device->SetPixelShader(shader);
                    link::ShadowPixelShader() = shader;
                }
            }
        }
        // A new program may place its items in other registers, so every bound constant is sent
        // and every callback run, pending or not.
        UploadList(view.floats, 0, vertex, true);
        UploadList(view.integers, 1, vertex, true);
        UploadList(view.booleans, 2, vertex, true);
        for (const CallbackBinding* b = view.callbacks; b->id != 0; ++b)
            RunCallback(*b, vertex);
        return;
    }
    UploadList(view.floats, 0, vertex, false);
    UploadList(view.integers, 1, vertex, false);
    UploadList(view.booleans, 2, vertex, false);
    // With trigger 0x10 and changed mask 0x4, the test is 0x14 & 0x4, so the callbacks run after a
    // pipeline switch. Pixel callbacks also run singly when their own item is pending; vertex
    // callbacks depend on the trigger alone.
    const bool triggered = ((view.trigger | kChangedPipeline) & changed) != 0;
    for (const CallbackBinding* b = view.callbacks; b->id != 0; ++b)
        if (triggered || (!vertex && link::IsShaderDataPending(b->id)))
            RunCallback(*b, vertex);
}

} // namespace

void BindVertexProgram() { BindProgram(1, true); }
void BindPixelProgram() { BindProgram(2, false); }

int PrepareDefaultPipeline(Geometry*)
{
    BindVertexProgram();
    BindPixelProgram();
    // The programs bound above may have replaced the shaders and constants that the generators'
    // keys describe, so both keys are reset.
    ResetVertexKey();
    ResetPixelKey();
    return 1;
}

int PrepareGeneratedPipeline(Geometry*)
{
    Pipeline* pipeline = link::CurrentPipeline();
    if (!pipeline)
        return 1;
    PrepareGeneratedVertexPart(pipeline);
    PrepareGeneratedPixelPart(pipeline);
    return 1;
}

} // namespace tz::graphics
