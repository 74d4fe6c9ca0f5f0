#include "graphics/lighting/sh/manager/LightingWorld.h"

#include "graphics/core/system/ShaderData.h"
#include "graphics/lighting/sh/LightingSetup.h"
#include "graphics/lighting/sh/manager/LightingManager.h"
#include "app/kernel/PropertyList.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr int32_t kIndexBits = 16;
constexpr int32_t kIndexMask = (1 << kIndexBits) - 1;
constexpr uint16_t kGenerationMask = 0x7FFF; // keeps handles positive

bool IsUsable(float v) { return std::isfinite(v) && (v == 0 || std::isnormal(v)); }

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

cLightingWorld::cLightingWorld(cLightingManager* manager) : mManager(manager)
{
    mNullObject.record = &mDefaultRecord;
    BuildDirectionalLights();
}

cLightingWorld::~cLightingWorld() = default;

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
    light.global = int32_t(mGlobalLights.size());
    mGlobalLights.push_back(global);
    mGlobalOwners.push_back(index);
    LightAllObjects();

    if (!mHasLighting)
    {
        mHasLighting = true;
        SendLightingChanged();
    }
    return int32_t((uint32_t(generation) << kIndexBits) | uint32_t(index));
}

void cLightingWorld::MoveLight(int32_t handle, const float position[3])
{
    Light* light = FindLight(handle);
    if (!light || !position)
        return;
    std::copy(position, position + 3, light->position);
    std::copy(position, position + 3, mGlobalLights[size_t(light->global)].centre);
    LightAllObjects();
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
    --mLightCount;
    light->live = false;
    light->generation = uint16_t((light->generation + 1) & kGenerationMask);
    mFreeLights.push_back(int32_t(handle & kIndexMask));
    LightAllObjects();
}

bool cLightingWorld::IsLiveObject(const Object* object) const
{
    return object && object != &mNullObject && mLiveObjects.count(object) != 0;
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
    object->record = &mDefaultRecord;
    if (object->lit)
        LightObject(*object);
}

void cLightingWorld::RemoveObject(Object* object)
{
    if (!IsLiveObject(object))
        return;
    mLiveObjects.erase(object);
    object->lit = false;
    mFreeObjects.push_back(object);
}

void cLightingWorld::LightObject(Object& object)
{
    object.lit = true;
    object.ownRecord = mDefaultRecord;
    object.ownRecord.coefficientCount = uint8_t(cLightingManager::kCoefficientCount);
    object.ownList = SHPixelLightList{};
    const float g = object.lightFade;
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

void cLightingWorld::LightAllObjects()
{
    for (const Object* live : mLiveObjects)
    {
        auto* object = const_cast<Object*>(live);
        if (mGlobalLights.empty())
        {
            object->lit = false;
            object->record = &mDefaultRecord;
            object->lightList = nullptr;
        }
        else
            LightObject(*object);
    }
}

void cLightingWorld::BindObject(Object* object)
{
    if (object != &mNullObject && !IsLiveObject(object))
        return;
    if (object == &mNullObject)
        mNullObject.record = mFading ? &mFadeOutput : &mDefaultRecord;
    SetShaderData(kRecordShaderData, object->record, true);
    SetShaderData(kLightListShaderData, object->lightList, true);
}

void cLightingWorld::BuildDirectionalLights()
{
    mWorldLights.clear();
    mHasPointLight = false;
    if (!mSetup)
    {
        mAmbient[0] = mAmbient[1] = mAmbient[2] = 0.1f;
        mWorldLights.push_back(SlotLight{false, {1, 1, 1}, {1, 0.7f, 1}, 0});
        mWorldLights.push_back(SlotLight{false, {-1, -1, -1}, {0.7f, 1, 1}, 0});
        return;
    }
    for (int i = 0; i < 3; ++i)
        mAmbient[i] = (mSetup->mFlags & cLightingSetup::kAmbientGiven) ? mSetup->mAmbient[i] : 0.0f;
    if (mSetup->mFlags & cLightingSetup::kPointLightGiven)
    {
        mHasPointLight = true;
        mPointLight = SlotLight{};
        mPointLight.point = true;
        std::copy(mSetup->mPointPosition, mSetup->mPointPosition + 3, mPointLight.vector);
        for (int i = 0; i < 3; ++i)
            mPointLight.colour[i] = mSetup->mPointColour[i] * mSetup->mPointIntensity;
        mPointLight.radius = mSetup->mPointRadius;
    }
    for (int l = 0; l < 4; ++l)
    {
        if (!(mSetup->mFlags & (1u << l)))
            continue;
        const cLightingSetup::DirectionalLight& source = mSetup->mDirectional[l];
        SlotLight light;
        for (int i = 0; i < 3; ++i)
        {
            light.vector[i] = -source.direction[i];
            light.colour[i] = (source.colour[i] - mAmbient[i]) * source.intensity;
        }
        mWorldLights.push_back(light);
    }
}

void cLightingWorld::ApplySetup()
{
    BuildDirectionalLights();
    const bool sky = mSetup && mSetup->mSkyStrength > 0;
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
        mHasLighting = true;
    LightAllObjects();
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
    Update(0);
}

void cLightingWorld::Update(float elapsedMilliseconds)
{
    if (!mFading)
        return;
    mFadeRemaining = std::max(0.0f, mFadeRemaining - mFadeRate * elapsedMilliseconds / 1000);
    if (mFadeRemaining <= 0)
    {
        mFading = false;
        mNullObject.record = &mDefaultRecord;
        return;
    }
    const float t = mFadeRemaining;
    mFadeOutput = mDefaultRecord;
    mFadeOutput.coefficientCount = std::max(mDefaultRecord.coefficientCount, mFadeSource.coefficientCount);
    for (int c = 0; c < 25; ++c)
        for (int k = 0; k < 4; ++k)
            mFadeOutput.coefficients[c].v[k] =
                mFadeSource.coefficients[c].v[k] * t + mDefaultRecord.coefficients[c].v[k] * (1 - t);
    mNullObject.record = &mFadeOutput;
}

void cLightingWorld::ApplyView(IViewer*)
{
    size_t slot = 0;
    for (const SlotLight& light : mWorldLights)
        if (slot < 4)
            mSlots[slot++] = light;
    if (mHasPointLight)
        mSlots[slot++] = mPointLight;
    for (; slot < size_t(kLightSlots); ++slot)
        mSlots[slot] = SlotLight{};
    const SHLightingRecord& record = GetDefaultRecord();
    SetShaderData(kRecordShaderData, (mSetup && record.coefficientCount) ? &record : nullptr, true);
    SetShaderData(kSkyShaderData, (mSkyMode && mManager) ? mManager->GetSkyBlock() : nullptr, true);
}

void cLightingWorld::Clear()
{
    mSetup = nullptr;
    mSetupId = 0;
    mWorldLights.clear();
    mHasPointLight = false;
    // Handles given out before stay stale: every record is freed with a new generation.
    mFreeLights.clear();
    for (size_t i = mLights.size(); i-- > 0;)
    {
        Light& light = mLights[i];
        if (light.live)
            light.generation = uint16_t((light.generation + 1) & kGenerationMask);
        light.live = false;
        mFreeLights.push_back(int32_t(i));
    }
    mLightCount = 0;
    mGlobalLights.clear();
    mGlobalOwners.clear();
    mObjects.clear();
    mFreeObjects.clear();
    mLiveObjects.clear();
    mNullObject.record = &mDefaultRecord;
}
