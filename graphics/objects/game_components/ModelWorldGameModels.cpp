/*
 * Carries out the game model interface on top of the model world manager, its worlds and their
 * model records. The opaque model pointer is a model handle in disguise, and methods look its
 * record up afresh on each call, so a stale handle ends in a quiet no-op or a zero result. Models
 * enter through CreateModel or FindModel, and each of those uses is given back through
 * ReleaseModel. Setters write straight into the record, while messages go out through the message
 * server.
 */
#include "graphics/objects/game_components/ModelWorldGameModels.h"

#include "graphics/mesh/cut/CutModelDrawable.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

#include "app/kernel/AppServiceTables.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <algorithm>
#include <cmath>

namespace GameComponents
{

namespace
{

// Gives null both when no manager is registered and when the registered one is another class, so
// callers test for null.
cModelWorldManager* Manager()
{
    return dynamic_cast<cModelWorldManager*>(static_cast<IGraphicsManager*>(GetModelManager()));
}

// The pointer is only a number carried as a pointer and must never be dereferenced; ModelOf is the
// inverse.
ModelHandle HandleOf(IGameModelWorlds::Model model)
{
    return ModelHandle(reinterpret_cast<uintptr_t>(model));
}

IGameModelWorlds::Model ModelOf(ModelHandle handle)
{
    return reinterpret_cast<IGameModelWorlds::Model>(uintptr_t(handle));
}

// The live record of the handle in whichever world holds it (null for a stale handle).
ModelRecord* RecordOf(IGameModelWorlds::Model model)
{
    return model ? ModelRecords::FindModel(HandleOf(model), nullptr) : nullptr;
}

} // namespace

int32_t cModelWorldGameModels::GetTagBit(uint32_t id)
{
    cModelWorldManager* manager = Manager();
    return manager ? manager->GetTagBit(id, nullptr) : -1;
}

void* cModelWorldGameModels::GetWorld(uint32_t id)
{
    cModelWorldManager* manager = Manager();
    if (!manager)
        return nullptr;
    // Id 0 stands for the manager's active world and is not looked up as an id.
    return id == 0 ? manager->GetActiveWorld() : manager->GetWorld(id);
}

IGameModelWorlds::Model cModelWorldGameModels::CreateModel(void* world, uint32_t instance, uint32_t group,
                                                           int32_t animationMode)
{
    auto* w = static_cast<cModelWorld*>(world);
    if (!w)
        return nullptr;
    // The animation modes are the world's creation flags (1 static, 2 animated, 8 no extras).
    const ModelHandle handle = w->CreateModel(instance, group, uint32_t(animationMode));
    if (handle == kNoModel)
        return nullptr;
    // The model is put in the scene here, so a caller that wants it hidden has to call SetVisible
    // afterwards.
    w->SetModelInScene(handle, true);
    return ModelOf(handle);
}

IGameModelWorlds::Model cModelWorldGameModels::FindModel(void* world, const float point[3], float radius,
                                                         uint32_t instance, uint32_t group)
{
    auto* w = static_cast<cModelWorld*>(world);
    if (!w)
        return nullptr;
    std::vector<ModelHandle> near;
    ModelFilter filter;
    filter.flags = 0x4;
    w->QuerySphere(point, radius, near, filter);
    for (ModelHandle handle : near) {
        uint32_t i = 0, g = 0;
        w->GetModelKey(handle, &i, &g);
        // Either half of the key is enough: a model with the same group but another instance
        // matches. The first match in query order wins, which need not be the nearest.
        if (i == instance || g == group) {
            if (ModelRecord* record = w->GetModel(handle))
                ++record->extraRefs;
            return ModelOf(handle);
        }
    }
    return nullptr;
}

void cModelWorldGameModels::ReleaseModel(void* world, Model model)
{
    auto* w = static_cast<cModelWorld*>(world);
    ModelRecord* record = w ? w->GetModel(HandleOf(model)) : nullptr;
    if (!record)
        return;
    // extraRefs counts the uses beyond the first, so 0 means a single user. A created model found
    // once more stands at 1: the first release lowers it to 0, the second destroys the model.
    if (record->extraRefs > 0)
        --record->extraRefs;
    else
        w->DestroyModel(HandleOf(model), false);
}

// True while at least one use besides the caller's own remains; a stale handle counts as not
// shared.
bool cModelWorldGameModels::IsShared(Model model)
{
    const ModelRecord* record = RecordOf(model);
    return record && record->extraRefs > 0;
}

void cModelWorldGameModels::SetVisible(void* world, Model model, bool visible)
{
    auto* w = static_cast<cModelWorld*>(world);
    // Looks in the given world alone, unlike RecordOf, which searches whichever world holds the
    // handle.
    ModelRecord* record = w ? w->GetModel(HandleOf(model)) : nullptr;
    if (!record)
        return;
    if (visible)
        record->state |= kModelVisible;
    else
        record->state &= ~uint32_t(kModelVisible);
}

bool cModelWorldGameModels::IsLoaded(Model model)
{
    const ModelRecord* record = RecordOf(model);
    return record && (record->state & kModelLoaded) != 0;
}

float cModelWorldGameModels::GetDiagonal(Model model)
{
    const ModelRecord* record = RecordOf(model);
    if (!record)
        return 0.0f;
    // Bounds with sides 3, 4 and 12 give a diagonal of 13, and a scale of 2 makes it 26. The
    // bounds are taken unscaled, hence the multiplication at the end.
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float side = record->boundsMax[i] - record->boundsMin[i];
        d2 += side * side;
    }
    return std::sqrt(d2) * record->transform.mScale;
}

void cModelWorldGameModels::SetPlacement(Model model, const Transform& transform, const float color[3], float alpha)
{
    ModelRecord* record = RecordOf(model);
    if (!record)
        return;
    record->transform.Assign(transform);
    record->colour[0] = color[0], record->colour[1] = color[1], record->colour[2] = color[2];
    record->colour[3] = alpha;
    // Set on every placement, even when the colour is white and alpha is 1.
    record->state |= kModelColour;
}

// Bits are added to the tags already present; calling again with fewer bits removes none.
void cModelWorldGameModels::SetGroups(Model model, uint64_t bits)
{
    if (ModelRecord* record = RecordOf(model))
        record->tags |= bits;
}

void cModelWorldGameModels::SetOptions(Model model, uint32_t options, uint8_t pickLevel)
{
    ModelRecord* record = RecordOf(model);
    if (!record)
        return;
    // Option 0 is the visibility bit; the others are kept for the model's owner.
    record->wordSetting = options;
    record->pickLevel = pickLevel;
}

void cModelWorldGameModels::SetCutter(Model model, OV::MeshCutter* cutter, OV::PlacementSet* placements)
{
    ModelRecord* record = RecordOf(model);
    if (!record || !cutter || !record->meshes[0])
        return;
    if (OV::CutModelDrawable* drawable = OV::CreateCutModelDrawable(cutter, placements)) {
        // The mesh must have taken the drawable before the local reference is released on the next
        // line.
        record->meshes[0]->SetCustomDrawable(drawable, true);
        drawable->Release();
    }
}

// Returns the longest length found among the model's animation states. With lengths 0, 1.5 and 2
// the result is 2; the first state is left alone and the other two are put at time 0.
float cModelWorldGameModels::DriveChannel(Model model, uint32_t channel)
{
    // A channel is the animation the model's first piece plays under that key; driven, it
    // stands at the time set from outside (its start until then) instead of playing on.
    ModelRecord* record = RecordOf(model);
    if (!record)
        return 0.0f;
    float length = 0.0f;
    for (cModelAnimationState* state : record->animStates)
        if (const float own = state ? state->GetChannelLength(channel, 0) : 0.0f; own > 0.0f)
        {
            length = std::max(length, own);
            state->SetTime(channel, 0, 0.0f, false);
        }
    // A model without the channel keeps its creation flags, so a missing channel does not turn it
    // into an animated one.
    if (length > 0.0f)
        record->creationFlags |= kCreateAnimated;
    return length;
}

// The value goes to SetTime as it is, without clamping to the length DriveChannel returned, and
// states are not checked for having the channel.
void cModelWorldGameModels::SetChannel(Model model, uint32_t channel, float value)
{
    if (ModelRecord* record = RecordOf(model))
        for (cModelAnimationState* state : record->animStates)
            if (state)
                state->SetTime(channel, 0, value, false);
}

// The record owns one reference to its observer. Passing null detaches the current one, and
// passing the same object again leaves the count untouched.
void cModelWorldGameModels::SetAttachedObject(Model model, Zo::COM::IRefCount* object)
{
    ModelRecord* record = RecordOf(model);
    if (!record || record->observer == object)
        return;
    // The new reference is taken before the old one is dropped, in case the old observer holds the
    // last reference to the new object.
    if (object)
        object->AddRef();
    if (record->observer)
        record->observer->Release();
    record->observer = object;
}

void cModelWorldGameModels::SendMessage(uint32_t id, Model model)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    // Sent at once, with the model's handle as its payload.
    auto* message = new OV::MessageBasicRC(id);
    // This reference keeps the message alive through Send and is given up right after it.
    message->AddRef();
    message->SetPointer(0, model);
    server->Send(id, message);
    message->Release();
}

void InstallModelWorldGameModels()
{
    // The static object lives until the program ends, so the published pointer stays valid; a
    // repeated call publishes the same object again.
    static cModelWorldGameModels sModels;
    SetGameModelWorlds(&sModels);
}

} // namespace GameComponents
