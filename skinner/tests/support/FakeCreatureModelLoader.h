/*
 * A test fills the loader through Add, and code that asks GetCreatureModelLoader then reaches
 * LoadCreatureModelByKey, which logs the request, looks the key up and hands out a raw pointer.
 * The loader keeps ownership throughout, so the reference count is only a tally for tests to read
 * and no model may be used after the loader is gone.
 */
#pragma once
// A creature model loader for tests: models registered by key (each a description the test
// fills), handed out with a reference, with a log of the keys and flags asked for. Installed
// while it lives.

#include "animation/runtime/rigs/CreatureModelDescription.h"
#include "skinner/CreatureModelLoading.h"

#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

class FakeCreatureModel final : public ICreatureModel
{
public:
    FakeCreatureModel(const Zo::ResourceKey& key, const CreatureModelDescription& description) :
        mKey(key), mDescription(description)
    {
    }
    // The count starts at 0 and Add takes no reference, so it is back at 0 once each load has been
    // matched by a Release.
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; } // the loader owns the model
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    const CreatureModelDescription& GetDescription() const override { return mDescription; }

    int32_t mRefCount = 0;

private:
    Zo::ResourceKey mKey;
    CreatureModelDescription mDescription;
};

class FakeCreatureModelLoader final : public ICreatureModelLoader
{
public:
    // The previous loader is saved before this one replaces it, so nested fakes must be destroyed
    // in reverse order of creation.
    FakeCreatureModelLoader() : mPrevious(GetCreatureModelLoader()) { SetCreatureModelLoader(this); }
    ~FakeCreatureModelLoader() override { SetCreatureModelLoader(mPrevious); }

    // The returned reference stays valid as other keys are added, because the map holds pointers.
    // Adding the same key again destroys the earlier model.
    FakeCreatureModel& Add(const Zo::ResourceKey& key, const CreatureModelDescription& description)
    {
        auto model = std::make_unique<FakeCreatureModel>(key, description);
        FakeCreatureModel& added = *model;
        mModels[std::make_tuple(key.mInstance, key.mType, key.mGroup)] = std::move(model);
        return added;
    }

    bool LoadCreatureModelByKey(const Zo::ResourceKey& key, ICreatureModel** model, uint32_t flags) override
    {
        // Logged before the lookup, so requests that fail are recorded too.
        mRequests.emplace_back(key, flags);
        *model = nullptr;
        const auto found = mModels.find(std::make_tuple(key.mInstance, key.mType, key.mGroup));
        if (found == mModels.end())
            return false;
        found->second->AddRef();
        *model = found->second.get();
        return true;
    }

    std::vector<std::pair<Zo::ResourceKey, uint32_t>> mRequests;

private:
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::unique_ptr<FakeCreatureModel>> mModels;
    ICreatureModelLoader* mPrevious;
};
