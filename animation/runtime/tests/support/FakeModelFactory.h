/*
 * Makes models that hold whatever the runtime writes to them, and answers queries about meshes and
 * deforms from tables the test fills. Both ways of creating a model go through Make, which takes
 * the caller's first reference and keeps the pointer in the factory's list. Reference counts are
 * only bookkeeping: models live until the factory is destroyed, whatever their count, so tests can
 * inspect released models but must not touch them after the factory is gone.
 */
#pragma once
// A recording model factory for the animation world's tests: models keep every value the
// runtime writes (flags, mask, owner, placement, bounds, tint, display, deforms, palette, eye
// callback) and count their writes in their change counter; the factory keeps the models it
// made and answers sub-mesh, deform-id and range questions from tables the test fills.

#include "graphics/world/ICreatureModelFactory.h"

#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class FakeFactoryModel final : public IFactoryModel
{
public:
    struct Deform
    {
        int32_t submesh;
        uint32_t id;
        int32_t mode;
        float value;
        float weight;
    };

    int32_t AddRef() override { return ++refCount; }
    int32_t Release() override { return --refCount; } // the factory owns the model
    uint32_t GetFlags() const override { return flags; }
    void SetFlags(uint32_t value) override { flags = value; }
    uint64_t GetMask() const override { return mask; }
    void SetMask(uint64_t value) override { mask = value; }
    void SetOwner(void* value) override { owner = value; }
    uint16_t GetChangeCount() const override { return changeCount; }
    // Only this call moves the counter; the setters leave it alone, so it shows the bumps the
    // runtime made itself. It is 16 bits wide and wraps from 65535 to 0.
    void BumpChangeCount() override { ++changeCount; }
    void SetRotation(const float rows[9]) override { std::memcpy(rotation, rows, sizeof(rotation)); }
    void SetPosition(const float p[3]) override { std::memcpy(position, p, sizeof(position)); }
    void SetScale(float value) override { scale = value; }
    void SetBounds(const float box[6], float r) override
    {
        std::memcpy(bounds, box, sizeof(bounds));
        radius = r;
    }
    void SetTint(float r, float g, float b, float a) override
    {
        tint[0] = r;
        tint[1] = g;
        tint[2] = b;
        alpha = a;
    }
    void SetHidden(bool value) override { hidden = value; }
    void* GetMaterial() const override { return material; }
    void SetMaterial(void* value) override { material = value; }
    void SetDeform(int32_t submesh, uint32_t id, int32_t mode, float value, float weight) override
    {
        // Appends instead of replacing, so setting one id twice leaves two entries in call order
        // and the last one is the current value.
        deforms.push_back({submesh, id, mode, value, weight});
    }
    // Keeps only which submesh was written; the two transform pointers are not read.
    void SetSubmeshTransform(int32_t submesh, const float*, const float*) override { submeshTransforms.push_back(submesh); }
    void SetBonePalette(const ModelBoneTransform* bones, int32_t count) override
    {
        // The count is kept as passed, even when the bones are null.
        paletteCount = count;
        // Copies the bones, so the caller may reuse its array. Null bones give an empty range and
        // clear the palette, so paletteCount can differ from palette.size().
        palette.assign(bones, bones ? bones + count : bones);
        ++paletteWrites;
    }
    void SetBoneCallback(uint32_t hash, ModelBoneCallback cb, void* context) override
    {
        callbackHash = hash;
        callback = cb;
        callbackContext = context;
    }

    uint32_t instance = 0, group = 0, type = 0;
    // Stays -1 for models made by key, as CreateModelByKey has no mode to store.
    int32_t mode = -1;
    int32_t refCount = 0;
    uint32_t flags = 0;
    uint64_t mask = 0;
    void* owner = nullptr;
    uint16_t changeCount = 0;
    float rotation[9] = {};
    float position[3] = {};
    float scale = 0;
    float bounds[6] = {};
    float radius = 0;
    float tint[3] = {};
    float alpha = -1;
    bool hidden = false;
    void* material = nullptr;
    std::vector<Deform> deforms;
    std::vector<int32_t> submeshTransforms;
    std::vector<ModelBoneTransform> palette;
    // The -1 means no palette was ever written, which sets it apart from a write of zero bones.
    int32_t paletteCount = -1;
    int32_t paletteWrites = 0;
    uint32_t callbackHash = 0;
    ModelBoneCallback callback = nullptr;
    void* callbackContext = nullptr;

protected:
    // Protected so that outside code cannot delete a model through this type; the factory is a
    // friend because its destructor has to.
    ~FakeFactoryModel() override = default;
    friend class FakeModelFactory;
};

class FakeModelFactory final : public ICreatureModelFactory
{
public:
    ~FakeModelFactory() override
    {
        for (FakeFactoryModel* model : models)
            delete model;
    }
    int32_t AddRef() override { return ++refCount; }
    // Reaching zero deletes nothing: the test owns the factory, and with it the models.
    int32_t Release() override { return --refCount; }
    IFactoryModel* CreateModel(uint32_t instance, uint32_t group, int32_t mode) override
    {
        FakeFactoryModel* model = Make();
        model->instance = instance;
        model->group = group;
        model->mode = mode;
        return model;
    }
    IFactoryModel* CreateModelByKey(uint32_t instance, uint32_t type, uint32_t group, uint32_t flags) override
    {
        // Logged before the refusal, so a test can check the key that was asked for even when no
        // model came back.
        keyRequests.emplace_back(instance, type, group, flags);
        if (refuseKeys)
            return nullptr;
        FakeFactoryModel* model = Make();
        model->instance = instance;
        model->type = type;
        model->group = group;
        // The requested flags are kept in keyRequests and not copied to the model. With readyByKey
        // off the model starts at 0, which lets a test set kModelFlagReady later and so act out a
        // delayed load. CreateModel also leaves the flags at 0.
        model->flags = readyByKey ? kModelFlagReady : 0;
        return model;
    }
    void AttachMaterial(IFactoryModel*, void*, int32_t) override {}
    int32_t GetSubmeshCount(IFactoryModel*) override { return submeshCount; }
    int32_t GetDeformIds(IFactoryModel*, int32_t submesh, std::vector<uint32_t>& out) override
    {
        const auto found = deformIds.find(submesh);
        // Replaces what the caller's vector held, so a submesh without an entry gives an empty
        // list and 0. The model is ignored: all models share one table.
        out = found == deformIds.end() ? std::vector<uint32_t>() : found->second;
        return int32_t(out.size());
    }
    bool GetDeformRange(IFactoryModel*, uint32_t id, float range[2]) override
    {
        const auto found = ranges.find(id);
        // An id without a range returns false and leaves the caller's two values as they were.
        if (found == ranges.end())
            return false;
        range[0] = found->second.first;
        range[1] = found->second.second;
        return true;
    }

    FakeFactoryModel* Make()
    {
        auto* model = new FakeFactoryModel();
        // The count starts at 0, so this makes it 1 for the caller. After a matching Release it
        // reads 0, and a higher number shows a reference still held.
        model->AddRef();
        models.push_back(model);
        return model;
    }

    int32_t refCount = 0;
    bool refuseKeys = false;
    bool readyByKey = true;
    int32_t submeshCount = 1;
    std::map<int32_t, std::vector<uint32_t>> deformIds;
    std::map<uint32_t, std::pair<float, float>> ranges;
    std::vector<FakeFactoryModel*> models;
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> keyRequests;
};
