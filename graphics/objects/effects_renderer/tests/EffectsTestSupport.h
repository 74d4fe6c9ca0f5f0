/*
 * Each fake records what it is told in public logs, counters or lists, which a test fills or
 * switches beforehand and reads afterwards. The lookup methods of the resources answer from sets
 * and maps keyed by number, and a key that was not entered gives null. The reference counts of the
 * handler, the registry and the camera are plain counters that start at 1 and delete nothing, so
 * the test itself decides how long those objects live. The particle set owner works the other way
 * round: the renderer calls it, and it writes instance records into the sink it is given.
 */
#pragma once
// Recording fakes of the effects renderer's neighbours: resources that hand out tokens for
// materials and textures, a light sample registry and a game camera that log their calls.

#include "graphics/core/materials/Material.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/objects/IEffectsRenderer.h"
#include "graphics/objects/effects_renderer/EffectsModel.h"
#include "graphics/objects/effects_renderer/IEffectsRendererResources.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace EffectsTest {

// A single-model handler that logs its calls; its entries get handle 7.
class FakeHandler final : public ISingleModelHandler
{
public:
    bool mCreates = true;
    // Begins with the test's own reference. Release only counts down, so a value of 1 at the end
    // shows that taken references were given back.
    int32_t mRefs = 1;
    std::vector<std::string> mLog;
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool Create(uint64_t, int32_t& handle, float scale) override
    {
        // The cast cuts off the fraction, so a scale of 2.9 is logged as "create 2".
        mLog.push_back("create " + std::to_string(int(scale)));
        // Written even when mCreates is false, so the caller has to go by the return value and not
        // by the handle.
        handle = 7;
        return mCreates;
    }
    void ReleaseEntry(int32_t handle) override { mLog.push_back("release " + std::to_string(handle)); }
    void SetVisible(int32_t, bool) override { mLog.push_back("visible"); }
    void SetTransform(int32_t, const Transform&) override { mLog.push_back("transform"); }
    void SetColor(int32_t, const float*, float) override { mLog.push_back("colour"); }
    void SetCustom(int32_t, uint32_t value, float) override { mLog.push_back("custom " + std::to_string(value)); }
    void SetMaterial(int32_t, uint64_t key) override { mLog.push_back("material " + std::to_string(key)); }
};

class FakeResources final : public Plexa::IEffectsRendererResources
{
public:
    // Keys of the materials and textures that exist; every token is a distinct address.
    std::set<uint64_t> mMaterials, mTextures;
    // Checked only by GetMaterial. The records behind it are shared with FindMaterial, so id 5 and
    // key 5 give the same address.
    std::set<uint32_t> mMaterialIds;
    // The map owns one reference to each model, which the destructor gives back; entries must
    // therefore not be null.
    std::map<uint64_t, Plexa::cEffectsModel*> mModels;
    std::vector<std::pair<uint32_t, Plexa::cEffectsModel*>> mMessages;
    // Acquires minus releases. Two acquires of one key count as 2, and 0 means that they balance.
    int32_t mTexturesHeld = 0;

    ~FakeResources() override
    {
        for (auto& [key, model] : mModels)
            model->Release();
    }
    std::map<uint64_t, const cMaterialInfo*> mInfos;
    const void* FindMaterial(uint64_t key, const void** info) override
    {
        // The info is looked up apart from the material: a key entered only in mInfos delivers its
        // info although the method returns null.
        if (info)
            *info = mInfos.count(key) ? mInfos[key] : nullptr;
        return mMaterials.count(key) ? Material(key) : nullptr;
    }
    const void* GetMaterial(uint32_t id) override { return mMaterialIds.count(id) ? Material(id) : nullptr; }
    void* AcquireTexture(uint64_t key) override
    {
        if (!mTextures.count(key))
            return nullptr;
        ++mTexturesHeld;
        return Token(key);
    }
    void ReleaseTexture(void*) override { --mTexturesHeld; }
    tz::graphics::Raster* TextureRaster(void*) override { return nullptr; }
    Plexa::cEffectsModel* LoadModel(uint64_t key) override
    {
        auto found = mModels.find(key);
        if (found == mModels.end())
            return nullptr;
        // The caller gets a reference of its own, beside the one the map keeps, and has to release
        // it.
        found->second->AddRef();
        return found->second;
    }
    // Borrowed pointers: a lookup adds no reference and the destructor releases none, so the test
    // must keep the handlers alive.
    std::map<uint64_t, ISingleModelHandler*> mHandlers;
    Plexa::ISingleModelHandler* FindSingleModelHandler(uint64_t key) override
    {
        auto found = mHandlers.find(key);
        return found == mHandlers.end() ? nullptr : found->second;
    }
    void SendModelMessage(uint32_t id, Plexa::cEffectsModel* model) override { mMessages.emplace_back(id, model); }
    uint32_t DefaultParticleKind(uint64_t, uint32_t baseKind) override { return baseKind; }

    void* Token(uint64_t key)
    {
        // The first use of a key allocates its byte, and later calls find the same one, so equal
        // keys give equal addresses.
        auto& slot = mTokens[key];
        if (!slot)
            slot = std::make_unique<char>();
        return slot.get();
    }

    // A material without states (it draws nothing) for the key.
    Materials::cMaterial* Material(uint64_t key)
    {
        auto& slot = mMaterialRecords[key];
        if (!slot)
            slot = std::make_unique<Materials::cMaterial>();
        return slot.get();
    }

private:
    std::map<uint64_t, std::unique_ptr<char>> mTokens;
    std::map<uint64_t, std::unique_ptr<Materials::cMaterial>> mMaterialRecords;
};

class FakeRegistry final : public Plexa::ILightSampleRegistry
{
public:
    // Held through pointers, so that an address returned by AddSample stays valid when the vector
    // grows. RemoveSample only logs, which leaves removed samples readable.
    std::vector<std::unique_ptr<Plexa::LightSample>> mSamples;
    std::vector<std::string> mLog;
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    Plexa::LightSample* AddSample(const float point[3]) override
    {
        mSamples.push_back(std::make_unique<Plexa::LightSample>());
        std::copy(point, point + 3, mSamples.back()->mPoint);
        mLog.push_back("add");
        return mSamples.back().get();
    }
    void MoveSample(Plexa::LightSample* sample, const float point[3]) override
    {
        std::copy(point, point + 3, sample->mPoint);
        mLog.push_back("move");
    }
    void RemoveSample(Plexa::LightSample*) override { mLog.push_back("remove"); }
    void UpdateSamples(cViewer*) override { mLog.push_back("update"); }

private:
    int32_t mRefs = 1;
};

class FakeCamera final : public Plexa::IGameCameraControl
{
public:
    bool mControl = true;
    uint32_t mMode = 100;
    std::vector<std::string> mLog;
    std::vector<uint32_t> mProperties;
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool AcceptsControl() override { return mControl; }
    // Derived from the id, so that a test can tell which value was asked for: id 4 gives 5.
    int32_t GetValue(uint32_t id) override { return int32_t(id) + 1; }
    void SetProperty(uint32_t id, const float*, uint32_t) override { mProperties.push_back(id); }
    uint32_t GetMode() override { return mMode; }
    // Has the same effect on mMode as RestoreMode; only the log tells the two apart.
    void SetMode(uint32_t mode) override
    {
        mMode = mode;
        mLog.push_back("set " + std::to_string(mode));
    }
    void RestoreMode(uint32_t mode) override
    {
        mMode = mode;
        mLog.push_back("restore " + std::to_string(mode));
    }

private:
    int32_t mRefs = 1;
};

// An owner that logs which set streamed, in order.
class RecordingOwner final : public Plexa::IParticleSetOwner
{
public:
    // The order list may be null, which turns the logging off. It is borrowed and must outlive the
    // owner.
    RecordingOwner(std::vector<int>* order, int id) : mOrder(order), mId(id) {}
    void StreamVertices(Plexa::IParticleVertexSink*) override
    {
        if (mOrder)
            mOrder->push_back(mId);
    }
    void StreamInstances(Plexa::IModelInstanceSink* sink) override
    {
        if (mOrder)
            mOrder->push_back(mId);
        // With no instances the sink is not even asked for a buffer.
        if (mInstances) {
            uint32_t stride = 0;
            Plexa::ModelInstanceRecord* records = sink->GetInstanceBuffer(mInstances, &stride);
            // A sink that returns no buffer skips the filling, yet DrawInstances is still called
            // below.
            for (uint32_t i = 0; i < mInstances && records; ++i) {
                records[i] = {};
                // Together with the next line this makes an identity matrix, as the record was
                // zeroed before.
                records[i].mMatrix[0][0] = records[i].mMatrix[1][1] = records[i].mMatrix[2][2] = 1.0f;
                records[i].mMatrix[3][3] = 1.0f;
                for (float& c : records[i].mColor)
                    c = 1.0f;
                // Has to follow the loop, which sets alpha to 1 along with the colour.
                records[i].mColor[3] = mAlpha;
            }
            sink->DrawInstances();
        }
    }
    uint32_t mInstances = 0;
    float mAlpha = 1.0f;

private:
    std::vector<int>* mOrder;
    int mId;
};

} // namespace EffectsTest
