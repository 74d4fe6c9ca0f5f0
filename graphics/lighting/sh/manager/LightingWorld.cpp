#include "graphics/lighting/sh/manager/LightingWorld.h"

#include "graphics/core/maths/Vector.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/lighting/sh/LightingSetup.h"
#include "graphics/lighting/sh/manager/LightingManager.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/world/IViewer.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/effects/EffectsManager.h"
#include "effects/IEffectsWorld.h"
#include "effects/IGroundObject.h"
#include "platform/src/graphics/core/device/target/dx9/Light.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{

constexpr int32_t kIndexBits = 16;
constexpr int32_t kIndexMask = (1 << kIndexBits) - 1;
constexpr uint16_t kGenerationMask = 0x7FFF; // keeps handles positive
constexpr int32_t kMaxRecordOrder = 5;       // a record holds 25 coefficients

bool IsUsable(float v) { return std::isfinite(v) && (v == 0 || std::isnormal(v)); }

bool SameTransform(const Transform& a, const Transform& b)
{
    return a.mFlags == b.mFlags && a.mScale == b.mScale && std::memcmp(a.mPosition, b.mPosition, sizeof a.mPosition) == 0 &&
           !Matrix3::NotEqual(a.mRotation, b.mRotation);
}

tz::graphics::Light* MakeDirectional(const float direction[3], const float colour[3])
{
    return CreateLight(direction[0], direction[1], direction[2], std::bit_cast<uint32_t>(colour[0]),
                       std::bit_cast<uint32_t>(colour[1]), std::bit_cast<uint32_t>(colour[2]));
}

} // namespace

bool LightEffectScale(float effectSize, float intensity, float radius, float& scale)
{
    if (!(radius > 0) || !(effectSize > 0))
        return false;
    const float q = intensity / radius;
    const float c = 2 * q / effectSize - 1 / (effectSize * effectSize);
    if (!std::isfinite(c) || c == 0)
        return false;
    const float s = (q * q - c) * (radius * radius / c);
    if (!std::isfinite(s) || !(s > 4))
        return false;
    const float root = std::sqrt(s - 4);
    if (!(root > 0.05f))
        return false;
    scale = root;
    return true;
}

cLightingWorld::cLightingWorld(cLightingManager* manager) : mManager(manager), mCellMap(size_t(kCellMapSize), -1)
{
    mNullObject.record = &mDefaultRecord;
    BuildModelWorldLights();
}

cLightingWorld::~cLightingWorld()
{
    Clear();
    DestroyModelWorldLights();
    ReleaseGround();
    SetEffectsWorld(nullptr);
}

int32_t cLightingWorld::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
    {
        mRefCount = 1;
        delete this;
    }
    return count;
}

void cLightingWorld::Configure()
{
    const cPropertyList* app = &AppPropertyList();
    int32_t value = 0;
    // An order the records can hold (1 to 5) and at least one cell a frame.
    if (cPropertyList::GetInt32(app, kOrderProperty, value))
    {
        mOrder = std::clamp(value, 1, kMaxRecordOrder);
    }
    if (cPropertyList::GetInt32(app, kCellsPerFrameProperty, value))
        mCellsPerFrame = std::max(value, 1);
}

cLightingWorld::Light* cLightingWorld::FindLight(int32_t handle)
{
    return const_cast<Light*>(static_cast<const cLightingWorld*>(this)->FindLight(handle));
}

const cLightingWorld::Light* cLightingWorld::FindLight(int32_t handle) const
{
    if (handle < 0)
        return nullptr;
    const size_t index = size_t(handle & kIndexMask);
    if (index >= mLights.size())
        return nullptr;
    const Light& light = mLights[index];
    if (!light.live || light.generation != uint16_t(uint32_t(handle) >> kIndexBits))
        return nullptr;
    return &light;
}

bool cLightingWorld::GetLightIntensity(int32_t handle, float& out) const
{
    const Light* light = FindLight(handle);
    if (!light)
        return false;
    out = light->intensity;
    return true;
}

void cLightingWorld::SendLightingChanged()
{
    Zo::Messaging::MessageServer* server = mManager ? mManager->GetMessageServer() : nullptr;
    if (!server)
        return;
    auto* message = new OV::MessageBasicRC(kLightingChangedMessage);
    message->AddRef();
    server->Send(kLightingChangedMessage, message);
    message->Release();
}

// ---- Lights ---------------------------------------------------------------------------------

int32_t cLightingWorld::AddLight(const float position[3], const float* colour, float intensity, float radius)
{
    if (!mSetup || !position || !colour)
        return -1;
    int32_t index;
    if (!mFreeLights.empty())
    {
        index = mFreeLights.back();
        mFreeLights.pop_back();
    }
    else
    {
        if (mLights.size() > size_t(kIndexMask))
            return -1;
        index = int32_t(mLights.size());
        mLights.emplace_back();
    }
    Light& light = mLights[size_t(index)];
    const uint16_t generation = light.generation;
    light = Light{};
    light.live = true;
    light.generation = generation;
    std::copy(colour, colour + 3, light.colour);
    std::copy(position, position + 3, light.position);
    light.radius = radius;
    light.intensity = intensity / (radius + 1e-6f);
    ++mLightCount;

    SHSphereLight global{};
    global.colour = SHCoefficient{{colour[0], colour[1], colour[2], light.intensity}};
    std::copy(position, position + 3, global.centre);
    global.radius = radius;
    const bool hadLights = !mGlobalLights.empty();
    light.global = int32_t(mGlobalLights.size());
    mGlobalLights.push_back(global);
    mGlobalOwners.push_back(index);
    if (hadLights)
        mObjectsChanged = true;
    else
        LightAllObjects();
    if (mSetup->mLightEffects && mEffectsWorld)
        SpawnEffect(light, intensity);

    if (!mHasLighting)
    {
        mHasLighting = true;
        SendLightingChanged();
    }
    return int32_t((uint32_t(generation) << kIndexBits) | uint32_t(index));
}

void cLightingWorld::SpawnEffect(Light& light, float intensity)
{
    float scale = 0;
    if (!LightEffectScale(mSetup->mLightEffectSize, intensity, light.radius, scale))
        return;
    IEffectInstance* instance = nullptr;
    const uint32_t id = Zo::StdC::FNV1HashString8("effects-point", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
    if (!mEffectsWorld->CreateEffect(id, instance) || !instance)
        return;
    Transform& t = light.effectTransform;
    t = Transform{};
    t.SetPosition(light.position);
    t.SetScale(scale);
    if (mLayout == kLayoutPlanet)
    {
        Matrix3 frame;
        LocalFrameAtPosition(light.position, frame.m);
        t.SetRotation(frame);
    }
    instance->SetTransform(t);
    const float k = mSetup->mLightEffectColourScale;
    const float rgba[4] = {light.colour[0] * k, light.colour[1] * k, light.colour[2] * k, 1.0f};
    instance->SetColour(rgba);
    instance->StartEffect(0);
    light.effect = instance;
}

void cLightingWorld::RemoveEffect(Light& light)
{
    if (!light.effect)
        return;
    if (mEffectsWorld)
        mEffectsWorld->RemoveEffect(light.effect);
    light.effect->Release();
    light.effect = nullptr;
}

void cLightingWorld::MoveLight(int32_t handle, const float position[3])
{
    Light* light = FindLight(handle);
    if (!light || !position)
        return;
    std::copy(position, position + 3, light->position);
    std::copy(position, position + 3, mGlobalLights[size_t(light->global)].centre);
    mObjectsChanged = true;
    if (light->effect && mEffectsWorld)
    {
        light->effectTransform.SetPosition(position); // counts the change
        light->effect->SetTransform(light->effectTransform);
        mEffectsWorld->UpdateEffect(light->effect);
    }
}

void cLightingWorld::RemoveLight(int32_t handle)
{
    Light* light = FindLight(handle);
    if (!light)
        return;
    const size_t slot = size_t(light->global);
    const size_t last = mGlobalLights.size() - 1;
    if (slot != last)
    {
        mGlobalLights[slot] = mGlobalLights[last];
        mGlobalOwners[slot] = mGlobalOwners[last];
        mLights[size_t(mGlobalOwners[slot])].global = int32_t(slot);
    }
    mGlobalLights.pop_back();
    mGlobalOwners.pop_back();
    if (mGlobalLights.empty())
        for (const Object* live : mLiveObjects)
            UnlightObject(*const_cast<Object*>(live));
    mObjectsChanged = true;
    --mLightCount;
    RemoveEffect(*light);
    light->live = false;
    light->generation = uint16_t((light->generation + 1) & kGenerationMask);
    mFreeLights.push_back(int32_t(handle & kIndexMask));
}

void cLightingWorld::SetEffectsWorld(IEffectsWorld* world)
{
    zostl::IntrusivePtrAssign(mEffectsWorld, world);
}

void cLightingWorld::SetLayout(int32_t layout, const float* box)
{
    mLayout = layout;
    if (box)
        std::copy(box, box + 6, mBox);
}

// ---- Objects --------------------------------------------------------------------------------

bool cLightingWorld::IsLiveObject(const Object* object) const
{
    return object && object != &mNullObject && mLiveObjects.count(object) != 0;
}

const SHLightingRecord& cLightingWorld::BaseRecord(const Object& object) const
{
    if (object.cell)
        return object.cell->record;
    return mActiveDefault ? *mActiveDefault : mDefaultRecord;
}

cLightingWorld::Object* cLightingWorld::AddObject(float distance, const float position[3], const void* propertyList)
{
    if (!mHasLighting || !position || !IsUsable(position[0]) || !IsUsable(position[1]) || !IsUsable(position[2]))
        return &mNullObject;
    Object* object;
    if (!mFreeObjects.empty())
    {
        object = mFreeObjects.back();
        mFreeObjects.pop_back();
    }
    else
        object = &mObjects.emplace_back();
    *object = Object{};
    std::copy(position, position + 3, object->position);
    object->distance = distance;
    const auto* list = static_cast<const cPropertyList*>(propertyList);
    bool perPixel = false;
    if (list && cPropertyList::GetBool(list, kPerPixelProperty, perPixel) && perPixel)
        object->flags |= 1;
    // The fade of the setup's light-fade range (start, end).
    const float start = mSetup ? mSetup->mLightFade[0] : 1000.0f;
    const float end = mSetup ? mSetup->mLightFade[1] : 0.0f;
    if (end < start)
        object->lightFade = 1;
    else if (end == start)
        object->lightFade = distance < start ? 1.0f : 0.0f;
    else
        object->lightFade = std::clamp((end - distance) / (end - start), 0.0f, 1.0f);
    object->record = &mDefaultRecord;
    mLiveObjects.insert(object);
    if (mSkyMode && Vector3Dot(object->position, object->position) >= 10)
        AcquireCell(*object, object->lightFade < 0.5f ? -1 : CellIndex(object->position));
    if (!mGlobalLights.empty())
        LightObject(*object);
    return object;
}

void cLightingWorld::UpdateObject(float distance, const float position[3], Object* object)
{
    if (!IsLiveObject(object) || !mHasLighting || !position || std::isnan(position[0]) || std::isnan(position[1]) ||
        std::isnan(position[2]))
        return;
    std::copy(position, position + 3, object->position);
    object->distance = distance;
    PlaceInCell(*object);
    if (object->lit)
        LightObject(*object);
}

void cLightingWorld::PlaceInCell(Object& object)
{
    if (mSkyMode && Vector3Dot(object.position, object.position) >= 10)
    {
        const int32_t index = object.lightFade < 0.5f ? -1 : CellIndex(object.position);
        if (!object.cell)
            AcquireCell(object, index);
        else if (object.cell->index != index)
        {
            ReleaseCell(object);
            AcquireCell(object, index);
        }
        else if (index == -1)
        {
            // A cell of its own follows the object.
            std::copy(object.position, object.position + 3, object.cell->position);
            ComputeCell(*object.cell);
        }
        return;
    }
    if (object.cell)
        ReleaseCell(object);
    object.record = &mDefaultRecord;
}

void cLightingWorld::RemoveObject(Object* object)
{
    if (!IsLiveObject(object))
        return;
    if (object->cell)
        ReleaseCell(*object);
    mLiveObjects.erase(object);
    object->lit = false;
    mFreeObjects.push_back(object);
}

void cLightingWorld::LightObject(Object& object)
{
    const SHLightingRecord& base = BaseRecord(object);
    object.lit = true;
    object.ownRecord = base;
    object.ownRecord.coefficientCount = uint8_t(CoefficientCount());
    object.ownList = SHPixelLightList{};
    const float e = mSkyMode ? base.skyColour[3] : 1.0f;
    const float g = object.lightFade * e;
    if (g > 0 && !mGlobalLights.empty())
    {
        if (object.flags & 1)
        {
            const size_t count = std::min<size_t>(4, mGlobalLights.size());
            for (size_t i = 0; i < count; ++i)
            {
                const SHSphereLight& light = mGlobalLights[i];
                const float scale = light.colour.v[3] * g;
                object.ownList.red[i] = light.colour.v[0] * scale;
                object.ownList.green[i] = light.colour.v[1] * scale;
                object.ownList.blue[i] = light.colour.v[2] * scale;
                object.ownList.radiusSquared[i] = light.radius * light.radius;
                std::copy(light.centre, light.centre + 3, object.ownList.sphere[i]);
                object.ownList.sphere[i][3] = light.radius;
            }
        }
        else
            SHAddSphereLights(object.position, g, int(mGlobalLights.size()), mGlobalLights.data(),
                              object.ownRecord.coefficients);
    }
    object.record = &object.ownRecord;
    object.lightList = (object.flags & 1) ? &object.ownList : nullptr;
}

void cLightingWorld::UnlightObject(Object& object)
{
    object.lit = false;
    object.record = object.cell ? &object.cell->record : &mDefaultRecord;
    object.lightList = nullptr;
}

void cLightingWorld::LightAllObjects()
{
    for (const Object* live : mLiveObjects)
    {
        auto* object = const_cast<Object*>(live);
        if (mGlobalLights.empty())
            UnlightObject(*object);
        else
            LightObject(*object);
    }
}

void cLightingWorld::BindObject(Object* object)
{
    if (object != &mNullObject && !IsLiveObject(object))
        return;
    if (object == &mNullObject)
        mNullObject.record = const_cast<SHLightingRecord*>(mActiveDefault);
    SetShaderData(kRecordShaderData, object->record, true);
    SetShaderData(kLightListShaderData, object->lightList, true);
}

// ---- Probe cells ----------------------------------------------------------------------------

int32_t cLightingWorld::CellIndex(const float p[3])
{
    const float x = p[0], y = p[1], z = p[2];
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    int32_t face;
    float u, v;
    if (az >= ax && az >= ay)
    {
        face = z >= 0 ? 0 : 1;
        u = (x / z + 1) / 2;
        v = (y / az + 1) / 2;
    }
    else if (ay >= ax)
    {
        face = y >= 0 ? 4 : 5;
        u = (z / y + 1) / 2;
        v = (x / ay + 1) / 2;
    }
    else
    {
        face = x >= 0 ? 2 : 3;
        u = (y / x + 1) / 2;
        v = (z / ax + 1) / 2;
    }
    const int32_t r = int32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 32));
    const int32_t t = int32_t(std::lround(std::clamp(u, 0.0f, 1.0f) * 32));
    return (face * 32 + r - (r >> 5)) * 32 + t - (t >> 5);
}

void cLightingWorld::AcquireCell(Object& object, int32_t index)
{
    Cell* cell = nullptr;
    if (index >= 0 && index < kCellMapSize && mCellMap[size_t(index)] >= 0)
        cell = &mCells[size_t(mCellMap[size_t(index)])];
    else
    {
        int32_t slot;
        if (!mFreeCells.empty())
        {
            slot = mFreeCells.back();
            mFreeCells.pop_back();
        }
        else
        {
            slot = int32_t(mCells.size());
            mCells.emplace_back();
        }
        cell = &mCells[size_t(slot)];
        *cell = Cell{};
        cell->live = true;
        cell->slot = slot;
        std::copy(object.position, object.position + 3, cell->position);
        cell->record = mDefaultRecord;
        cell->index = (index >= 0 && index < kCellMapSize) ? index : -1;
        ComputeCell(*cell);
        if (cell->index >= 0)
            mCellMap[size_t(index)] = slot;
        ++mCellsInUse;
    }
    object.cell = cell;
    ++cell->useCount;
    if (!object.lit)
        object.record = &cell->record;
}

void cLightingWorld::ReleaseCell(Object& object)
{
    Cell* cell = object.cell;
    object.cell = nullptr;
    if (!object.lit)
        object.record = &mDefaultRecord;
    if (!cell || --cell->useCount > 0)
        return;
    if (cell->index >= 0)
        mCellMap[size_t(cell->index)] = -1;
    cell->live = false;
    mFreeCells.push_back(cell->slot);
    --mCellsInUse;
}

void cLightingWorld::ReleaseAllCells()
{
    for (const Object* live : mLiveObjects)
    {
        auto* object = const_cast<Object*>(live);
        if (object->cell)
            ReleaseCell(*object);
    }
}

void cLightingWorld::ComputeCell(Cell& cell)
{
    if (!mSetup)
        return;
    const cLightingSetup& setup = *mSetup;
    const int n = mOrder;
    const float* p = cell.position;
    float frame[9];
    LocalFrameAtPosition(p, frame);
    const float* up = frame + 6;
    const float c = Vector3Dot(mSunDirection, up);

    SHCoefficient zonal[kSHMaxOrder] = {};
    const SHCoefficient* z0 = mSkyZonal[0];
    const SHCoefficient* z1 = mSkyZonal[1];
    float night = 0;
    if (c > 0)
    {
        const float g = std::clamp((c - setup.mDayStart) * setup.mDayRate, 0.0f, 1.0f);
        for (int l = 0; l < n; ++l)
            for (int k = 0; k < 4; ++k)
                zonal[l].v[k] = z1[l].v[k] + g * (z0[l].v[k] - z1[l].v[k]);
    }
    else
    {
        const float g = std::clamp((-setup.mNightStart - c) * setup.mNightRate, 0.0f, 1.0f);
        for (int l = 0; l < n; ++l)
            for (int k = 0; k < 4; ++k)
                zonal[l].v[k] = (1 - g) * z1[l].v[k];
        night = g;
    }

    // The sky's colour towards the camera's side of the sun.
    float toCamera[3] = {mCameraPosition[0] - p[0], mCameraPosition[1] - p[1], mCameraPosition[2] - p[2]};
    const float length = std::sqrt(Vector3Dot(toCamera, toCamera));
    const float inverse = length > 0 ? 1 / length : 0;
    for (float& v : toCamera)
        v *= inverse;
    const float t = Vector3Dot(toCamera, mSunDirection);
    float sky[3];
    for (int k = 0; k < 3; ++k)
        sky[k] = 0.282095f * zonal[0].v[k] + 0.488603f * zonal[1].v[k] * t +
                 0.315392f * zonal[2].v[k] * (3 * t * t - 1) + 0.373176f * zonal[3].v[k] * t * (5 * t * t - 3);

    SHCoefficient sh[kSHMaxOrder * kSHMaxOrder] = {};
    if (night < 1)
    {
        if (cell.index >= 0 && mGround && Vector3Dot(p, p) > 10)
        {
            const float localSun[3] = {Vector3Dot(frame, mSunDirection), Vector3Dot(frame + 3, mSunDirection), c};
            SHCoefficient local[kSHMaxOrder * kSHMaxOrder] = {};
            SHEvaluateZonal(localSun, n, zonal, local);
            float ground[4] = {0, 0, 0, 0};
            const float* colour = mGround->GetGroundColour(ground, p);
            if (!colour)
                colour = ground;
            SHCoefficient diffuse, mirror;
            for (int k = 0; k < 4; ++k)
            {
                diffuse.v[k] = colour[k] * setup.mGroundDiffuse;
                mirror.v[k] = colour[k] * setup.mGroundMirror;
            }
            SHAddGroundReflection(n, local, diffuse, mirror);
            SHRotate(frame, n, local, sh);
        }
        else
            SHEvaluateZonal(mSunDirection, n, zonal, sh);
    }
    if (night > 0)
    {
        // The night glow about the local zenith.
        float cone[kSHZonalBands];
        SHConeZonal(setup.mSkyLobes[2][3], cone);
        SHCoefficient glow[kSHMaxOrder] = {};
        for (int l = 0; l < n && l < kSHZonalBands; ++l)
            for (int k = 0; k < 4; ++k)
                glow[l].v[k] = cone[l] * night * setup.mSkyLobes[2][k];
        if (night >= 1)
            SHEvaluateZonal(up, n, glow, sh);
        else
            SHAddZonal(up, n, glow, sh);
    }
    SHToPolynomialForm(n, sh);
    SHLightingRecord& record = cell.record;
    record.coefficientCount = uint8_t(CoefficientCount());
    std::fill(std::begin(record.coefficients), std::end(record.coefficients), SHCoefficient{});
    std::copy(sh, sh + CoefficientCount(), record.coefficients);
    std::copy(mSunDirection, mSunDirection + 3, record.sunDirection);
    record.dayNight = setup.mDayNight[0] + night * (setup.mDayNight[1] - setup.mDayNight[0]);
    record.skyColour[0] = sky[0];
    record.skyColour[1] = sky[1];
    record.skyColour[2] = sky[2];
    record.skyColour[3] = night;
    const size_t shared = std::min(size_t(CoefficientCount()), setup.mSH.size());
    for (size_t i = 0; i < shared; ++i)
        for (int k = 0; k < 4; ++k)
            record.coefficients[i].v[k] += setup.mSH[i].v[k];
}

// ---- Setups and the model-world lights ------------------------------------------------------

cPropertyList* cLightingWorld::GetSetupPropertyList() const { return mSetup ? mSetup->mPropertyList : nullptr; }

void cLightingWorld::DestroyModelWorldLights()
{
    // The driver's slots must not keep lights that go.
    for (int i = 0; i < kLightSlots; ++i)
        if (mSlots[i])
        {
            if (tz::graphics::Driver().shadow.ff.lights[i] == mSlots[i])
                tz::graphics::SetLightSlot(uint32_t(i), nullptr);
            mSlots[i] = nullptr;
        }
    for (tz::graphics::Light* light : mWorldLights)
        DestroyLight(light);
    mWorldLights.clear();
    if (mPointLight)
        DestroyLight(mPointLight);
    mPointLight = nullptr;
}

void cLightingWorld::BuildModelWorldLights()
{
    DestroyModelWorldLights();
    if (!mSetup)
    {
        mAmbient[0] = mAmbient[1] = mAmbient[2] = 0.1f;
        const float up[3] = {1, 1, 1}, upColour[3] = {1, 0.7f, 1};
        const float down[3] = {-1, -1, -1}, downColour[3] = {0.7f, 1, 1};
        for (tz::graphics::Light* light : {MakeDirectional(up, upColour), MakeDirectional(down, downColour)})
            if (light)
                mWorldLights.push_back(light);
        return;
    }
    const cLightingSetup& setup = *mSetup;
    for (int i = 0; i < 3; ++i)
        mAmbient[i] = (setup.mFlags & cLightingSetup::kAmbientGiven) ? setup.mAmbient[i] : 0.0f;
    if (setup.mFlags & cLightingSetup::kPointLightGiven)
    {
        float position[3] = {setup.mPointPosition[0], setup.mPointPosition[1], setup.mPointPosition[2]};
        Transform::TransformPoints(mTransform, 1, position, sizeof position);
        float colour[3];
        for (int i = 0; i < 3; ++i)
            colour[i] = setup.mPointColour[i] * setup.mPointIntensity;
        mPointLight = CreateRangedLight(position[0], position[1], position[2], std::bit_cast<uint32_t>(colour[0]),
                                        std::bit_cast<uint32_t>(colour[1]), std::bit_cast<uint32_t>(colour[2]),
                                        setup.mPointRadius);
    }
    for (int l = 0; l < 4; ++l)
    {
        if (!(setup.mFlags & (1u << l)))
            continue;
        const cLightingSetup::DirectionalLight& source = setup.mDirectional[l];
        float direction[3], colour[3];
        for (int i = 0; i < 3; ++i)
        {
            direction[i] = -source.direction[i];
            colour[i] = (source.colour[i] - mAmbient[i]) * source.intensity;
        }
        Transform::RotateVectors(mTransform, 1, direction, sizeof direction);
        if (tz::graphics::Light* light = MakeDirectional(direction, colour))
            mWorldLights.push_back(light);
    }
}

void cLightingWorld::PlaceModelWorldLights()
{
    if (!mSetup)
        return; // the two default lights stand still
    const cLightingSetup& setup = *mSetup;
    if (mPointLight)
    {
        float position[3] = {setup.mPointPosition[0], setup.mPointPosition[1], setup.mPointPosition[2]};
        Transform::TransformPoints(mTransform, 1, position, sizeof position);
        std::copy(position, position + 3, mPointLight->position);
        mPointLight->position[3] = position[0];
    }
    size_t next = 0;
    for (int l = 0; l < 4 && next < mWorldLights.size(); ++l)
    {
        if (!(setup.mFlags & (1u << l)))
            continue;
        float direction[3];
        for (int i = 0; i < 3; ++i)
            direction[i] = -setup.mDirectional[l].direction[i];
        Transform::RotateVectors(mTransform, 1, direction, sizeof direction);
        float* out = mWorldLights[next++]->direction;
        std::copy(direction, direction + 3, out);
        out[3] = direction[0];
    }
}

bool cLightingWorld::FetchGround()
{
    IGroundObject* ground = nullptr;
    if (mSetup && (mSetup->mGroundDiffuse > 0 || mSetup->mGroundMirror > 0))
        if (EffectsManager* effects = GetEffectsManager())
            if (Zo::COM::IRefCount* object = effects->FindObject(IGroundObject::kObjectId))
            {
                ground = dynamic_cast<IGroundObject*>(object);
                if (!ground)
                    object->Release();
            }
    const uint32_t version = ground ? ground->GetVersion() : 0;
    if (ground == mGround)
    {
        if (ground)
            ground->Release(); // the reference held already
        const bool changed = version != mGroundVersion;
        mGroundVersion = version;
        return changed;
    }
    ReleaseGround();
    mGround = ground;
    mGroundVersion = version;
    return true;
}

void cLightingWorld::ReleaseGround()
{
    if (mGround)
        mGround->Release();
    mGround = nullptr;
    mGroundVersion = 0;
}

void cLightingWorld::ApplySetup()
{
    BuildModelWorldLights();
    const bool sky = mSetup && mSetup->mSkyStrength > 0;
    mSkyChanged = mSkyMode;
    mSkyMode = sky;
    mDefaultRecord = SHLightingRecord{};
    if (mSetup)
    {
        const size_t count = std::min<size_t>(25, mSetup->mSH.size());
        std::copy(mSetup->mSH.begin(), mSetup->mSH.begin() + ptrdiff_t(count), mDefaultRecord.coefficients);
        mDefaultRecord.coefficientCount = uint8_t(count);
        mDefaultRecord.dayNight = mSetup->mDayNight[0];
    }
    if (sky)
    {
        FetchGround();
        mHasLighting = true;
        mLayout = kLayoutPlanet;
    }
    else
        ReleaseGround();
    for (Cell& cell : mCells)
        if (cell.live)
            ComputeCell(cell);
    for (const Object* live : mLiveObjects)
        if (live->lit)
            LightObject(*const_cast<Object*>(live));
    if (mHasLighting)
        SendLightingChanged();
}

void cLightingWorld::SetSetup(uint32_t id, float fadeSeconds)
{
    if (id == mSetupId)
        return;
    mSetupId = id;
    mSetup = (id != 0 && mManager) ? mManager->FindSetup(id) : nullptr;
    if (fadeSeconds > 0)
    {
        mFadeSource = GetDefaultRecord();
        mFadeRate = 1 / fadeSeconds;
        mFadeRemaining = 1;
        mFading = true;
    }
    else
    {
        mFadeRemaining = 0;
        mFading = false;
    }
    ApplySetup();
    UpdateActiveDefault(0);
}

void cLightingWorld::SetTransform(const Transform& transform) { mTransform.Copy(transform); }

// ---- The per-frame update -------------------------------------------------------------------

void cLightingWorld::UpdateSky()
{
    const cLightingSetup& setup = *mSetup;
    if (FetchGround())
        mCellsChanged = true;
    // The sky lobes: the manager's (brightened) and then the setup's own lobe k+1.
    const int32_t globalCount = mManager ? mManager->GetSkyLobeCount() : 0;
    const float* global = mManager ? mManager->GetSkyLobes() : nullptr;
    SHCoefficient lobes[cLightingManager::kMaxSkyLobes + 1];
    for (int32_t i = 0; i < globalCount; ++i)
    {
        for (int k = 0; k < 3; ++k)
            lobes[i].v[k] = global[4 * i + k] * setup.mLobeBrightness;
        lobes[i].v[3] = global[4 * i + 3];
    }
    float saturation = 0;
    const bool saturate = cPropertyList::GetFloat(setup.mPropertyList, kSaturationProperty, saturation);
    for (int z = 0; z < 3; ++z)
    {
        std::copy(setup.mSkyLobes[z], setup.mSkyLobes[z] + 4, lobes[globalCount].v);
        SHCoefficient zonal[kSHMaxOrder] = {};
        SHPoissonLobesHemisphere(globalCount + 1, lobes, mOrder, zonal);
        for (int l = 0; l < mOrder; ++l)
        {
            SHCoefficient& c = zonal[l];
            if (saturate)
            {
                const float grey = 0.299f * c.v[0] + 0.587f * c.v[1] + 0.114f * c.v[2];
                for (int k = 0; k < 3; ++k)
                    c.v[k] = grey + saturation * (c.v[k] - grey);
            }
            for (float& v : c.v)
                v *= setup.mSkyStrength;
        }
        if (std::memcmp(zonal, mSkyZonal[z], sizeof(SHCoefficient) * size_t(mOrder)) != 0)
        {
            std::copy(zonal, zonal + kSHMaxOrder, mSkyZonal[z]);
            mSkyChanged = true;
        }
    }
    // The sun, within the setup's tolerance.
    if (mManager)
    {
        float sun[3];
        mManager->GetSunDirection(sun);
        if (Vector3Dot(mSunDirection, sun) < setup.mSunFollowCosine)
        {
            std::copy(sun, sun + 3, mSunDirection);
            mSkyChanged = true;
        }
    }
    // The default record: the day sky along the sun, and the setup's own environment.
    SHCoefficient sh[kSHMaxOrder * kSHMaxOrder] = {};
    SHEvaluateZonal(mSunDirection, mOrder, mSkyZonal[0], sh);
    SHToPolynomialForm(mOrder, sh);
    SHLightingRecord& record = mDefaultRecord;
    std::fill(std::begin(record.coefficients), std::end(record.coefficients), SHCoefficient{});
    std::copy(sh, sh + CoefficientCount(), record.coefficients);
    const size_t shared = std::min<size_t>(25, setup.mSH.size());
    for (size_t i = 0; i < shared; ++i)
        for (int k = 0; k < 4; ++k)
            record.coefficients[i].v[k] += setup.mSH[i].v[k];
    record.coefficientCount = uint8_t(std::max<size_t>(size_t(CoefficientCount()), shared));
    std::copy(mSunDirection, mSunDirection + 3, record.sunDirection);
    std::copy(record.coefficients[0].v, record.coefficients[0].v + 4, record.skyColour);
    mActiveDefault = &mDefaultRecord;
}

void cLightingWorld::UpdateActiveDefault(float elapsedMilliseconds)
{
    if (mSkyMode)
    {
        mFading = false;
        mActiveDefault = &mDefaultRecord; // which the sky's update fills
        return;
    }
    if (mFading && mFadeRemaining > 0)
    {
        const float t = mFadeRemaining;
        const SHLightingRecord& a = mDefaultRecord;
        const SHLightingRecord& b = mFadeSource;
        SHLightingRecord& out = mFadeOutput;
        out = a;
        out.coefficientCount = std::max(a.coefficientCount, b.coefficientCount);
        for (int c = 0; c < 25; ++c)
            for (int k = 0; k < 4; ++k)
                out.coefficients[c].v[k] = a.coefficients[c].v[k] + t * (b.coefficients[c].v[k] - a.coefficients[c].v[k]);
        for (int k = 0; k < 3; ++k)
            out.sunDirection[k] = a.sunDirection[k] + t * (b.sunDirection[k] - a.sunDirection[k]);
        out.dayNight = a.dayNight + t * (b.dayNight - a.dayNight);
        for (int k = 0; k < 4; ++k)
            out.skyColour[k] = a.skyColour[k] + t * (b.skyColour[k] - a.skyColour[k]);
        mActiveDefault = &mFadeOutput;
        mFadeRemaining -= elapsedMilliseconds * mFadeRate * 0.001f;
        return;
    }
    mFading = false;
    mActiveDefault = mDefaultRecord.coefficientCount ? &mDefaultRecord : nullptr;
}

void cLightingWorld::Update(float elapsedMilliseconds)
{
    if (!mSetup)
    {
        mFading = false;
        mActiveDefault = mDefaultRecord.coefficientCount ? &mDefaultRecord : nullptr;
        return;
    }
    Configure();
    if (mSkyMode)
        UpdateSky();
    else
        UpdateActiveDefault(elapsedMilliseconds);
    if (mSkyChanged)
    {
        if (mSkyMode)
            mCellsChanged = true;
        else
        {
            // Out of sky mode: objects leave their cells for the default record.
            ReleaseAllCells();
            for (const Object* live : mLiveObjects)
                if (!live->lit)
                    const_cast<Object*>(live)->record = &mDefaultRecord;
                else
                    mObjectsChanged = true;
            mCellCursor = -1;
        }
        mSkyChanged = false;
    }
    StepCells();
    StepObjects();
}

void cLightingWorld::StepCells()
{
    if (mCellCursor < 0 && mCellsChanged)
    {
        mCellCursor = 0;
        mCellsChanged = false;
    }
    if (mCellCursor < 0)
        return;
    if (mGround)
        mGround->BeginBatch();
    int32_t done = 0;
    while (mCellCursor >= 0 && done < mCellsPerFrame)
    {
        if (size_t(mCellCursor) >= mCells.size())
        {
            mCellCursor = -1;
            if (!mGlobalLights.empty())
                mObjectsChanged = true;
            break;
        }
        Cell& cell = mCells[size_t(mCellCursor++)];
        if (!cell.live)
            continue;
        ComputeCell(cell);
        ++done;
    }
    if (mCellCursor >= 0 && size_t(mCellCursor) >= mCells.size())
    {
        mCellCursor = -1;
        if (!mGlobalLights.empty())
            mObjectsChanged = true;
    }
    if (mGround)
        mGround->EndBatch();
}

void cLightingWorld::StepObjects()
{
    if (mObjectCursor < 0 && mObjectsChanged)
    {
        mObjectCursor = 0;
        mObjectsChanged = false;
    }
    int32_t done = 0;
    while (mObjectCursor >= 0 && done < mCellsPerFrame)
    {
        if (size_t(mObjectCursor) >= mObjects.size())
        {
            mObjectCursor = -1;
            break;
        }
        Object& object = mObjects[size_t(mObjectCursor++)];
        if (!object.lit || !mLiveObjects.count(&object))
            continue;
        LightObject(object);
        ++done;
    }
    if (mObjectCursor >= 0 && size_t(mObjectCursor) >= mObjects.size())
        mObjectCursor = -1;
}

// ---- Drawing --------------------------------------------------------------------------------

void cLightingWorld::ApplyView(IViewer* viewer)
{
    tz::graphics::SetAmbientColour(mAmbient[0], mAmbient[1], mAmbient[2]);
    if (viewer)
    {
        Transform camera;
        viewer->GetCameraTransform(camera);
        std::copy(camera.mPosition, camera.mPosition + 3, mCameraPosition);
        if (mSetup && mSetup->mFollowCamera)
            mTransform.Copy(camera);
    }
    if (!SameTransform(mTransform, mPreviousTransform))
    {
        if (mSetup && mDefaultRecord.coefficientCount && !mSkyMode)
        {
            // The environment turns with the world.
            const int n = std::min(mOrder, kMaxRecordOrder);
            SHCoefficient sh[25] = {};
            std::copy(mSetup->mSH.begin(), mSetup->mSH.begin() + ptrdiff_t(std::min<size_t>(25, mSetup->mSH.size())),
                      sh);
            SHFromPolynomialForm(n, sh);
            const Matrix3 rotation = (mTransform.mFlags & Transform::kFlagRotation) ? mTransform.mRotation : Matrix3{};
            SHRotate(rotation.m, n, sh, mDefaultRecord.coefficients);
            SHToPolynomialForm(n, mDefaultRecord.coefficients);
        }
        PlaceModelWorldLights();
        mPreviousTransform.Copy(mTransform);
    }
    int slot = 0;
    for (const tz::graphics::Light* light : mWorldLights)
        if (slot < 4)
            mSlots[slot++] = light;
    if (mPointLight)
        mSlots[slot++] = mPointLight;
    for (; slot < kLightSlots; ++slot)
        mSlots[slot] = nullptr;
    for (int i = 0; i < kLightSlots; ++i)
        tz::graphics::SetLightSlot(uint32_t(i), mSlots[i]);
    const SHLightingRecord& record = GetDefaultRecord();
    SetShaderData(kRecordShaderData, (mSetup && record.coefficientCount) ? &record : nullptr, true);
    SetShaderData(kSkyShaderData, (mSkyMode && mManager) ? mManager->GetSkyBlock() : nullptr, true);
}

void cLightingWorld::Clear()
{
    DestroyModelWorldLights();
    mSetup = nullptr;
    mSetupId = 0;
    // Handles given out before stay stale: every record is freed with a new generation.
    mFreeLights.clear();
    for (size_t i = mLights.size(); i-- > 0;)
    {
        Light& light = mLights[i];
        RemoveEffect(light);
        if (light.live)
            light.generation = uint16_t((light.generation + 1) & kGenerationMask);
        light.live = false;
        mFreeLights.push_back(int32_t(i));
    }
    mLightCount = 0;
    mGlobalLights.clear();
    mGlobalOwners.clear();
    // Object records stay where they are, showing the default record: a model world may
    // still hold one and bind it. They are not given out again.
    for (Object& object : mObjects)
    {
        object.record = &mDefaultRecord;
        object.lightList = nullptr;
        object.cell = nullptr;
        object.lit = false;
    }
    mFreeObjects.clear();
    mLiveObjects.clear();
    mObjectCursor = -1;
    mObjectsChanged = false;
    mCells.clear();
    mFreeCells.clear();
    std::fill(mCellMap.begin(), mCellMap.end(), -1);
    mCellsInUse = 0;
    mCellCursor = -1;
    mCellsChanged = false;
    mNullObject.record = &mDefaultRecord;
}
