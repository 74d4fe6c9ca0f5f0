/*
 * Turns each attachment operation into calls on the worlds, renderers and pools that the hub hands
 * out. Every create or load method returns an opaque pointer, and the caller passes it back to the
 * methods of the same family, which cast it without any check of its kind. Two model families
 * exist side by side: counted wrappers around handles of the game model world, and models of the
 * model renderer; their pointers must not be mixed. The hub is asked for its renderer again on
 * each call, so an absent one makes creation return null and leaves later calls without effect.
 */
#include "graphics/objects/hub/AttachmentObjects.h"

#include "graphics/objects/hub/GameGraphics.h"
#include "graphics/objects/hub/GameRendererAdapters.h"

#include "app/kernel/AppLog.h"
#include "client/audio/SoundTriggers.h"
#include "data/descriptors/tables/ComponentDefRecords.h"
#include "data/descriptors/tables/LevelLights.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/renderers/models/Animation.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/models/OccluderManager.h"
#include "data/descriptors/tables/LevelCameras.h"
#include "data/descriptors/tables/LevelGraphics.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/ModelWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A model of the game model world with its use count and its own material info.
struct cWorldModel
{
    ModelHandle mHandle = kNoModel;
    // Starts at one for the caller of LoadModel. Each AddModelUse has to be matched by one more
    // ReleaseModel, or the wrapper and its world model stay alive.
    int32_t mUses = 1;
    // Stays null until GetModelMaterialInfo is first asked, so a null here also means that no
    // override was set on the model.
    cMaterialInfo* mInfo = nullptr; // one reference
    uint64_t mLayerMask = 0;
};

// The heading of a transform's rotated default direction (+Y).
float Heading(const Transform& t)
{
    // Elements 3 and 4 are the x and y of the rotated +Y axis. With x as the first argument the
    // angle is 0 along +Y and grows towards +X: the identity gives atan2(0, 1) = 0, and an axis
    // turned to (1, 0, 0) gives atan2(1, 0), about 1.571.
    return std::atan2(t.mRotation[3], t.mRotation[4]);
}

// Game models of the model renderer load asynchronously and are animated when they can be.
constexpr uint32_t kRendererModelCreation = ModelRenderer::kCreateAsync | ModelRenderer::kCreateAnimated;

// The caller passes the flag by reference, one for each kind of object, so repeated failed
// creations of one kind give a single log line and do not silence the other kinds.
void LogAbsentOnce(bool& logged, const char* what)
{
    if (logged)
        return;
    logged = true;
    AppLog("game graphics: %s absent, those attachments are skipped", what);
}

// A renderer model's animation with data, or null.
Animation* AnimationOf(void* model)
{
    auto* m = static_cast<cModel*>(model);
    Animation* animation = m ? m->mAnimation : nullptr;
    // A null model, a model without an animation and an animation without data all come out as
    // null, so the callers need only one test.
    return animation && animation->HasData() ? animation : nullptr;
}

} // namespace

// Keeps no list of what it creates. Each pointer has to go back to the release, destroy or free
// method of its family, since deleting this object does not do that for them.
class cHubAttachmentObjects final : public IAttachmentObjects
{
public:
    // Only a reference is kept, so the hub has to outlive this object.
    explicit cHubAttachmentObjects(cGameGraphics& hub) : mHub(hub) {}

    void* LoadModel(uint32_t instance, uint32_t group) override
    {
        cModelWorld* world = mHub.GetModelWorld();
        if (!world)
        {
            LogAbsentOnce(mNoModelWorld, "the game model world");
            return nullptr;
        }
        const ModelHandle handle = world->CreateModel(instance, group, 32);
        // Tested before the wrapper is allocated, so a failed creation leaves nothing to free and
        // a wrapper that exists was made with a handle other than kNoModel.
        if (handle == kNoModel)
            return nullptr;
        // A new model is in the scene from the start; SetModelHidden changes this same state
        // later.
        world->SetModelInScene(handle, true);
        auto* model = new cWorldModel();
        model->mHandle = handle;
        return model;
    }
    void AddModelUse(void* model) override { ++static_cast<cWorldModel*>(model)->mUses; }
    void ReleaseModel(void* model) override
    {
        auto* m = static_cast<cWorldModel*>(model);
        // Counts down first: with two uses the count falls to 1 and the model stays, with the last
        // one it falls to 0 and the teardown below runs. The pointer is invalid after that.
        if (--m->mUses > 0)
            return;
        if (cModelWorld* world = mHub.GetModelWorld())
        {
            // The override is taken off while the handle is still valid and before the info's
            // reference is given back below, so the world is not left pointing at an info that may
            // be gone.
            world->SetMaterialOverride(m->mHandle, nullptr, -1);
            world->DestroyModel(m->mHandle, false);
        }
        if (m->mInfo)
            m->mInfo->Release();
        // Reached with or without a model world, so the wrapper is freed even when there was no
        // world left to destroy the model in.
        delete m;
    }
    void SetModelTransform(void* model, const Transform& world) override
    {
        cModelWorld* w = mHub.GetModelWorld();
        // The transform is written straight into the world's record. Without a world, or when the
        // handle gives no record, nothing is written.
        if (ModelRecord* record = w ? w->GetModel(static_cast<cWorldModel*>(model)->mHandle) : nullptr)
            record->transform.Assign(world);
    }
    void SetModelHidden(void* model, bool hidden) override
    {
        // The world stores presence in the scene, the opposite of hidden, hence the negation.
        if (cModelWorld* w = mHub.GetModelWorld())
            w->SetModelInScene(static_cast<cWorldModel*>(model)->mHandle, !hidden);
    }
    cMaterialInfo* GetModelMaterialInfo(void* model) override
    {
        auto* m = static_cast<cWorldModel*>(model);
        if (!m->mInfo)
        {
            m->mInfo = new cMaterialInfo();
            // This is the reference that ReleaseModel gives back. Later calls return the same
            // pointer without adding another, so a caller that wants to keep it beyond the model's
            // life needs a reference of its own.
            m->mInfo->AddRef();
            if (cModelWorld* w = mHub.GetModelWorld())
                w->SetMaterialOverride(m->mHandle, m->mInfo, -1);
        }
        return m->mInfo;
    }
    void SetModelLayerMask(void* model, uint64_t mask) override { static_cast<cWorldModel*>(model)->mLayerMask = mask; }
    void SetModelMaterial(void*, uint32_t) override {}
    bool GetModelBounds(void* model, float box[6]) override
    {
        cModelWorld* w = mHub.GetModelWorld();
        // Without a world the box is left untouched, so callers must look at the result before
        // reading it.
        if (!w)
            return false;
        w->GetLocalBounds(static_cast<cWorldModel*>(model)->mHandle, box);
        return true;
    }
    bool PickModel(void* model, const float start[3], const float end[3], float& fraction) override
    {
        cModelWorld* w = mHub.GetModelWorld();
        return w && w->TestModelRay(start, end, static_cast<cWorldModel*>(model)->mHandle, &fraction, ModelFilter());
    }

    // Models of the hub's model renderer (game models, 0x72047DE2): loaded asynchronously
    // and animated when their resource has clips.
    void* CreateRendererModel(uint32_t instance, uint32_t group) override
    {
        ModelRenderer* models = mHub.GetModelRenderer();
        if (!models)
        {
            LogAbsentOnce(mNoRendererModels, "the model renderer");
            return nullptr;
        }
        // Creation is asynchronous, so a non-null result does not mean that the data is there yet;
        // IsRendererModelLoaded is the method to ask.
        cModel* model = models->CreateModel(instance, group, nullptr, nullptr, nullptr, kRendererModelCreation,
                                            0.0f, nullptr);
        // Game models take part in the shadow-map pass; their materials' own flag says which
        // of their meshes cast shadows.
        if (model)
            models->SetModelPass8(model, true);
        return model;
    }
    // Released now, destroyed by the hub's next flush.
    void DestroyRendererModel(void* model) override
    {
        if (ModelRenderer* models = mHub.GetModelRenderer(); models && model)
            models->ReleaseModel(static_cast<cModel*>(model));
    }
    void SetRendererModelTransform(void* model, const Transform& world) override
    {
        if (ModelRenderer* models = mHub.GetModelRenderer(); models && model)
            models->SetModelTransform(static_cast<cModel*>(model), world, false);
    }
    bool IsRendererModelLoaded(void* model) override
    {
        ModelRenderer* models = mHub.GetModelRenderer();
        // Asking goes through UpdateLoad, and only its result 1 counts as loaded. A null model or
        // an absent renderer answers false.
        return models && model && models->UpdateLoad(static_cast<cModel*>(model)) == 1;
    }
    bool GetRendererModelSphere(void* model, float sphere[4]) override
    {
        const auto* m = static_cast<const cModel*>(model);
        // A minimum x above the maximum x marks bounds that hold nothing, and then the sphere is
        // left unwritten. Only x is compared; a flat box with equal x values still passes.
        if (!m || m->mBoundsMin[0] > m->mBoundsMax[0])
            return false;
        std::copy(m->mWorldSphere, m->mWorldSphere + 4, sphere);
        return true;
    }
    bool GetRendererModelBounds(void* model, float box[6], Transform& world) override
    {
        const auto* m = static_cast<const cModel*>(model);
        if (!m || m->mBoundsMin[0] > m->mBoundsMax[0])
            return false;
        // Minimum corner in elements 0 to 2, maximum in 3 to 5. The box is in the model's own
        // space and its transform is returned beside it, so the caller has to combine the two to
        // get a world box.
        std::copy(m->mBoundsMin, m->mBoundsMin + 3, box);
        std::copy(m->mBoundsMax, m->mBoundsMax + 3, box + 3);
        world.Copy(m->mTransform);
        return true;
    }
    bool IsRendererModelVisible(void* model) override
    {
        // Read from the model's own flags, so this needs no renderer, while the setter below does.
        return model && (static_cast<const cModel*>(model)->mFlags & ModelRenderer::kFlagVisible) != 0;
    }
    void SetRendererModelVisible(void* model, bool visible) override
    {
        if (ModelRenderer* models = mHub.GetModelRenderer(); models && model)
            models->SetModelVisible(static_cast<cModel*>(model), visible);
    }
    // The model's own material info, made on first use and kept by the renderer.
    cMaterialInfo* GetRendererModelMaterialInfo(void* model) override
    {
        ModelRenderer* models = mHub.GetModelRenderer();
        auto* m = static_cast<cModel*>(model);
        if (!models || !m)
            return nullptr;
        // An info the renderer already holds for this model wins, so repeated calls do not replace
        // values set earlier.
        if (cMaterialInfo* info = models->GetModelMaterialInfo(m))
            return info;
        auto* info = new cMaterialInfo();
        // A temporary reference that keeps the new info alive across the hand-over. Once it is
        // released the renderer's hold is what counts, which is why the result is read back from
        // the renderer.
        info->AddRef();
        models->SetModelMaterialInfo(m, info);
        info->Release();
        return models->GetModelMaterialInfo(m);
    }
    // An animation that is not playing starts its clip again, looping; every step poses it.
    void AdvanceRendererModel(void* model, float seconds) override
    {
        Animation* animation = AnimationOf(model);
        if (!animation)
            return;
        if (!(animation->mFlags & Animation::kPlaying))
        {
            // The loop state is reset before Play, so loops counted in an earlier run do not carry
            // over into the new one.
            animation->mLoopLimit = -1;
            animation->mLoopsDone = 0;
            animation->Play();
        }
        // Negative steps become 0, so time does not run backwards; NaN fails the comparison and
        // becomes 0 too. Advance is still called with 0.
        animation->Advance(seconds > 0.0f ? seconds : 0.0f);
    }
    bool GetRendererModelClip(void* model, uint32_t clipId, float& length) override
    {
        const Animation* animation = AnimationOf(model);
        // A missing animation is folded into -1, so a single test for a negative index covers it
        // together with a clip that was not found.
        const int32_t clip = animation ? animation->FindClip(int32_t(clipId)) : -1;
        if (clip < 0)
            return false;
        // Only the length is wanted; null is passed for the other outputs.
        animation->GetClipInfo(clip, nullptr, nullptr, &length);
        return true;
    }
    void SetRendererModelClipTime(void* model, uint32_t clipId, float seconds) override
    {
        Animation* animation = AnimationOf(model);
        const int32_t clip = animation ? animation->FindClip(int32_t(clipId)) : -1;
        if (clip < 0)
            return;
        // The clip is chosen before the time, so that the time applies to the requested clip and
        // not to the one selected before.
        animation->SetClip(clip);
        animation->SetTime(seconds);
    }
    // The segment against the model's world box.
    bool PickRendererModel(void* model, const float start[3], const float end[3], float& fraction) override
    {
        const auto* m = static_cast<const cModel*>(model);
        if (!m || m->mBoundsMin[0] > m->mBoundsMax[0])
            return false;
        // Working copies, because TransformBox overwrites the corners it is given and the model's
        // own bounds must stay in model space.
        float lo[3], hi[3];
        std::copy(m->mBoundsMin, m->mBoundsMin + 3, lo);
        std::copy(m->mBoundsMax, m->mBoundsMax + 3, hi);
        Transform::TransformBox(m->mTransform, lo, hi);
        // A hit on the box is enough, so a segment that crosses an empty corner of it counts
        // although it misses the mesh.
        return cModelWorld::SegmentHitsBox(start, end, lo, hi, fraction);
    }

    void* CreateLight(int32_t type, const char* name, const void* data) override
    {
        // The cast gives null both when the hub has no light renderer and when it has one of
        // another class, so both cases are logged as absent.
        auto* adapter = dynamic_cast<cLightRendererAdapter*>(mHub.GetLightRenderer());
        if (!adapter)
        {
            LogAbsentOnce(mNoLights, "the light renderer");
            return nullptr;
        }
        LightRenderer& lights = adapter->Renderer();
        // The type decides how the untyped data is read, so the two have to agree: 1 expects
        // point, 2 spot and 3 line light data. Any other type gives null without a log line.
        switch (type)
        {
        case 1:
            return lights.CreatePointLight(name, *static_cast<const OV::cPointLightData*>(data));
        case 2:
            return lights.CreateSpotLight(name, *static_cast<const OV::cSpotLightData*>(data));
        case 3:
            return lights.CreateLineLight(name, *static_cast<const OV::cLineLightData*>(data));
        default:
            return nullptr;
        }
    }
    void DestroyLight(void* light) override
    {
        if (auto* adapter = dynamic_cast<cLightRendererAdapter*>(mHub.GetLightRenderer()))
            adapter->Renderer().DestroyLight(static_cast<LightRenderer::Light*>(light));
    }
    void GetLightShape(void* light, int32_t& type, float& radius, float& length, float position[3]) override
    {
        // Copies straight from the light record without a null test, so the light must exist.
        const auto* l = static_cast<const LightRenderer::Light*>(light);
        type = l->mType;
        radius = l->mRadius;
        length = l->mLength;
        for (int i = 0; i < 3; ++i)
            position[i] = l->mPosition[i];
    }
    void SetLightHidden(void* light, bool hidden) override
    {
        // Enabling, like the matrix and colour calls, is a static function that works on the light
        // alone; target and position need the renderer object and do nothing without it.
        LightRenderer::SetLightEnabled(static_cast<LightRenderer::Light*>(light), !hidden);
    }
    void SetLightMatrix(void* light, const Matrix4& matrix) override
    {
        LightRenderer::SetLightTransform(static_cast<LightRenderer::Light*>(light), matrix);
    }
    void SetLightTarget(void* light, const float target[3]) override
    {
        if (auto* adapter = dynamic_cast<cLightRendererAdapter*>(mHub.GetLightRenderer()))
            adapter->Renderer().SetLightTarget(static_cast<LightRenderer::Light*>(light), target);
    }
    void SetLightPosition(void* light, const float position[3]) override
    {
        if (auto* adapter = dynamic_cast<cLightRendererAdapter*>(mHub.GetLightRenderer()))
            adapter->Renderer().SetLightPosition(static_cast<LightRenderer::Light*>(light), position);
    }

    void SetLightColour(void* light, const float colour[3]) override
    {
        LightRenderer::SetLightColor(static_cast<LightRenderer::Light*>(light), colour[0], colour[1], colour[2]);
    }
    void SetLightValue(void* light, uint32_t property, const float* values) override
    {
        auto* l = static_cast<LightRenderer::Light*>(light);
        if (!l || !values)
            return;
        // The property decides how many floats are read: three for the colour, one for each of the
        // others. Unknown properties are ignored, and no result tells the caller so.
        switch (property)
        {
        case kLightDiffuseColour:
            LightRenderer::SetLightColor(l, values[0], values[1], values[2]);
            break;
        case kLightDiffusePower:
            LightRenderer::SetLightDiffusePower(l, values[0]);
            break;
        case kLightSpecularPower:
            LightRenderer::SetLightSpecularPower(l, values[0]);
            break;
        case kLightInnerRadius:
            LightRenderer::SetLightInnerRadius(l, values[0]);
            break;
        case kLightRadius: // the renderer refits the light's bounds
            if (auto* adapter = dynamic_cast<cLightRendererAdapter*>(mHub.GetLightRenderer()))
                adapter->Renderer().SetLightRadius(l, values[0]);
            break;
        default:
            break;
        }
    }

    // Sound emitters are the game client's sound triggers (a pool of 128 with generations).
    void* CreateSound(const OV::SharedComponentData& data, const float position[3], const float[4]) override
    {
        const OV::AudioTriggerDef* trigger = data.mAudioTrigger.Get();
        // Without a trigger definition no emitter is requested and the handle is 0, the same value
        // that stands for a failed creation.
        const uint32_t handle = trigger ? CreateSoundTrigger(SoundTriggerDefFrom(*trigger), position, nullptr) : 0;
        if (!handle)
            LogAbsentOnce(mNoSounds, "room in the sound emitter pool");
        // The pointer is only the 32-bit handle widened to pointer size and must never be
        // dereferenced. Handle 0 becomes null; MoveSound and FreeSound narrow the pointer back to
        // the handle.
        return handle ? reinterpret_cast<void*>(uintptr_t(handle)) : nullptr;
    }
    void MoveSound(void* sound, const float position[3], const float orientation[4]) override
    {
        const OV::cOVQuaternion q{orientation[0], orientation[1], orientation[2], orientation[3]};
        MoveSoundTrigger(uint32_t(reinterpret_cast<uintptr_t>(sound)), position, q);
    }
    void FreeSound(void* sound) override { DestroySoundTrigger(uint32_t(reinterpret_cast<uintptr_t>(sound))); }

    void* CreateDecal(const Transform& world, const OV::cDecalData& data) override
    {
        auto* adapter = dynamic_cast<cDecalRendererAdapter*>(mHub.GetDecalRenderer());
        if (!adapter)
        {
            LogAbsentOnce(mNoDecals, "the decal renderer");
            return nullptr;
        }
        Matrix4 m;
        world.ToMatrix4(m);
        return adapter->Renderer().CreateDecalFromData(m.m, data);
    }
    void DestroyDecal(void* decal) override
    {
        if (auto* adapter = dynamic_cast<cDecalRendererAdapter*>(mHub.GetDecalRenderer()))
            adapter->Renderer().ReleaseDecal(static_cast<DecalRecord*>(decal));
    }
    void PlaceDecal(void* decal, const float axes[9], const float position[3]) override
    {
        auto* adapter = dynamic_cast<cDecalRendererAdapter*>(mHub.GetDecalRenderer());
        if (!adapter)
            return;
        // Four rows of four: each axis is closed with 0 and the position with 1. So axes[3] lands
        // in m[4] and position[0] in m[12].
        float m[16] = {axes[0], axes[1], axes[2], 0, axes[3], axes[4], axes[5], 0,
                       axes[6], axes[7], axes[8], 0, position[0], position[1], position[2], 1};
        adapter->Renderer().SetDecalMatrix(static_cast<DecalRecord*>(decal), m, false);
    }
    void SetDecalVisible(void*, bool) override {}

    // Water surfaces are bodies of the water renderer, made at the marker's place and heading.
    WaterRenderer* Water()
    {
        // The water methods all get their renderer here and take null as having none, be it absent
        // or of another class.
        auto* adapter = dynamic_cast<cWaterRendererAdapter*>(mHub.GetWaterRenderer());
        return adapter ? &adapter->Renderer() : nullptr;
    }
    void* CreateWater(const Transform& world, const OV::cWaterData& data) override
    {
        WaterRenderer* water = Water();
        if (!water)
        {
            LogAbsentOnce(mNoWater, "the water renderer");
            return nullptr;
        }
        // The marker's scale goes into the size, as the body receives no scale of its own: 3 by 5
        // at scale 2 becomes 6 by 10. Of the rotation only the heading is passed on, so a tilt is
        // lost.
        const float size[2] = {data.mSize.x * world.mScale, data.mSize.y * world.mScale};
        return water->CreateBody(world.mPosition, size, Heading(world), data);
    }
    void DestroyWater(void* body) override
    {
        if (WaterRenderer* water = Water())
            water->FreeBody(static_cast<cWaterBody*>(body));
    }
    void PlaceWater(void* body, const float position[3], float heading, const float size[2]) override
    {
        // The size is used as given, without the scaling that CreateWater does, so the caller has
        // to pass final dimensions.
        if (WaterRenderer* water = Water())
            water->SetBodyTransform(static_cast<cWaterBody*>(body), position, heading, size, false);
    }
    void SetWaterVisible(void* body, bool visible) override
    {
        if (WaterRenderer* water = Water())
            water->SetBodyFlags(static_cast<cWaterBody*>(body), 1, visible);
    }
    uint32_t GetWaterSurfaceCount() override
    {
        WaterRenderer* water = Water();
        // Zero without a renderer, so a loop over the surfaces simply does not run.
        return water ? water->GetBodyCount() : 0;
    }
    bool GetWaterSurface(uint32_t index, cWaterSurface& out) override
    {
        WaterRenderer* water = Water();
        // The index is checked against the current count on each call, before GetBody sees it.
        // When it is out of range, the output is left unwritten.
        const cWaterBody* body = water && index < water->GetBodyCount() ? water->GetBody(index) : nullptr;
        if (!body)
            return false;
        std::copy(body->position, body->position + 3, out.mPosition);
        // The body stores full extents and the output takes halves: 6 by 10 gives 3 and 5.
        out.mHalfSize[0] = 0.5f * body->size[0];
        out.mHalfSize[1] = 0.5f * body->size[1];
        out.mAngle = body->angle;
        return true;
    }
    bool IsOnWaterSurface(uint32_t index, const float point[3]) override
    {
        WaterRenderer* water = Water();
        // The order of the tests matters: the renderer must exist and the index be in range before
        // GetBody is called.
        return water && index < water->GetBodyCount() && water->IsInWater(water->GetBody(index), point, true);
    }
    // The brush texture is the renderer's own default (none named here).
    void AddWaterRipple(uint32_t index, const char*, const float point[3], const float size[2],
                        float strength) override
    {
        WaterRenderer* water = Water();
        if (water && index < water->GetBodyCount())
            water->AddStamp(water->GetBody(index), nullptr, point, size, strength, 0.0f);
    }

    // Occluders of the hub's occluder manager.
    void* CreateOccluder(const Transform& world, const OV::cOccluderData& data) override
    {
        OccluderManager* occluders = mHub.GetOccluderManager();
        // Null covers both a hub without an occluder manager and a manager that gives no occluder,
        // so past the check below both pointers can be used.
        Occluder* occluder = occluders ? occluders->CreateOccluder() : nullptr;
        if (!occluder)
        {
            LogAbsentOnce(mNoOccluders, "room for occluders");
            return nullptr;
        }
        const float size[2] = {float(data.mWidth), float(data.mHeight)};
        float q[4];
        // The placement call takes a quaternion while the marker's transform holds a matrix, so
        // the rotation is converted first.
        Matrix3ToQuaternion(q, world.mRotation, 0.0f);
        PlaceOccluder(occluder, world.mPosition, q, size);
        occluders->SetFlags(occluder, OccluderManager::kFlagDrawn, data.mActive);
        return occluder;
    }
    void DestroyOccluder(void* occluder) override
    {
        if (OccluderManager* occluders = mHub.GetOccluderManager())
            occluders->DestroyOccluder(static_cast<Occluder*>(occluder));
    }
    void PlaceOccluder(void* occluder, const float position[3], const float rotation[4],
                       const float parameters[2]) override
    {
        OccluderManager* occluders = mHub.GetOccluderManager();
        if (!occluders)
            return;
        auto* o = static_cast<Occluder*>(occluder);
        // Creation and later moves share these three calls, so a change to how an occluder is
        // placed takes effect for both.
        occluders->SetPosition(o, position[0], position[1], position[2]);
        occluders->SetRotation(o, rotation[0], rotation[1], rotation[2], rotation[3]);
        occluders->SetSizePair(o, parameters);
    }
    void SetOccluderVisible(void* occluder, bool visible) override
    {
        if (OccluderManager* occluders = mHub.GetOccluderManager())
            occluders->SetFlags(static_cast<Occluder*>(occluder), OccluderManager::kFlagOccludes, visible);
    }

private:
    cGameGraphics& mHub;
    // One flag per kind of object, passed to LogAbsentOnce by the create methods. They are never
    // cleared, so a kind that was logged stays silent for the life of this object.
    bool mNoModelWorld = false;
    bool mNoRendererModels = false;
    bool mNoLights = false;
    bool mNoSounds = false;
    bool mNoDecals = false;
    bool mNoWater = false;
    bool mNoOccluders = false;
};

IAttachmentObjects* MakeHubAttachmentObjects(cGameGraphics& hub)
{
    // Allocated with new and not kept anywhere here, so ownership passes to the caller.
    return new cHubAttachmentObjects(hub);
}
