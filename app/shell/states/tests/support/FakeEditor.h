#pragma once
// The creature editor as fakes: editing targets with a reference count and an optional
// editor component, an effect player that plays or refuses, and editor services that record
// the set-up and the open action.

#include "app/shell/states/tests/support/CallLog.h"
#include "editor/mode/IEditorServices.h"
#include "editor/model/IEditorEffectPlayer.h"

#include <string>

class cFakeEditorComponent final : public IEditorComponent
{
};

class cFakeEditingTarget final : public IEditingTarget, public IComponentContainer
{
public:
    explicit cFakeEditingTarget(uint64_t key, bool withComponent = true) : mKey(key), mWithComponent(withComponent) {}
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    IComponentContainer* GetComponentContainer() override { return mWithContainer ? this : nullptr; }
    uint64_t GetCreatureKey() override { return mKey; }
    IEditorComponent* FindComponent(uint32_t componentId) override
    {
        return mWithComponent && componentId == kEditorComponentId ? &mComponent : nullptr;
    }

    uint64_t mKey;
    bool mWithComponent;
    bool mWithContainer = true;
    int32_t mRefCount = 1; // the test's own
    cFakeEditorComponent mComponent;
};

class cFakeEditorEffect final : public IEditorEffect
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    int32_t mRefCount = 0;
};

class cFakeEditor final : public IEditorServices, public IEditorEffectPlayer
{
public:
    explicit cFakeEditor(cCallLog& log) : mLog(log) {}
    IEditorEffectPlayer* GetEditorEffectPlayer() override { return mHasEffectPlayer ? this : nullptr; }
    void SetupEditorComponent(IEditorComponent*, uint64_t creatureKey) override
    {
        mLog.Add("editor.setup " + std::to_string(creatureKey));
    }
    void OpenEditingTarget(IEditingTarget* target) override
    {
        mLog.Add("editor.open " + std::to_string(target ? target->GetCreatureKey() : 0));
    }
    // One reference for the caller, or null while mPlays is false.
    IEditorEffect* PlayEffect(uint32_t effectId, int32_t mode) override
    {
        mLog.Add("editor.effect " + std::to_string(effectId) + " " + std::to_string(mode));
        if (!mPlays)
            return nullptr;
        mEffect.AddRef();
        return &mEffect;
    }

    bool mHasEffectPlayer = true;
    bool mPlays = true;
    cFakeEditorEffect mEffect;

private:
    cCallLog& mLog;
};
