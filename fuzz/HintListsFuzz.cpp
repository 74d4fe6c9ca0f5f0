// Fuzz target: hint property lists made from the input (each property present or not, of its
// own type or another) go to the hint manager's loader; the hints then run frames on a clock,
// conditions and activations taken from the input. At most one hint may be on screen, and it
// must be the current one.
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "editor/ui/HintManager.h"
#include "editor/ui/HintRecord.h"
#include "editor/ui/IHintConditionEvaluator.h"
#include "ui/windows/IUILayouts.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kListType = 0x00B1B104u;

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    uint32_t Word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | Byte();
        return value;
    }
    float Float()
    {
        const uint32_t bits = Word();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }
    bool More() const { return mAt < mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

class Manager : public IPropertyManager
{
public:
    ~Manager()
    {
        for (auto& entry : mLists)
            entry.second->Release();
    }
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        const auto it = mLists.find({instance, group});
        if (it == mLists.end())
            return false;
        list = it->second;
        list->AddRef();
        return true;
    }
    bool GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances) override
    {
        instances = mListed;
        (void)group;
        return !instances.empty();
    }
    cPropertyList* Make(uint32_t instance, uint32_t group)
    {
        mListed.push_back(instance);
        auto& slot = mLists[{instance, group}];
        if (!slot)
        {
            slot = new cPropertyList;
            slot->AddRef();
            slot->SetResourceKey({instance, kListType, group});
        }
        return slot;
    }
    // Lists an id that has no list.
    void ListMissing(uint32_t instance) { mListed.push_back(instance); }

private:
    std::map<std::pair<uint32_t, uint32_t>, cPropertyList*> mLists;
    std::vector<uint32_t> mListed;
};

class Evaluator : public IHintConditionEvaluator
{
public:
    bool IsConditionMet(uint32_t id) override { return ((id ^ mMask) & 1) != 0; }
    uint32_t mMask = 0;
};

class Clock : public IUILayouts
{
public:
    IUILayout* CreateLayout(const char*) override { return nullptr; }
    float GetUITime() override { return mTime; }
    float mTime = 0.0f;
};

// One property of any of a few types from the input.
void SetAny(Reader& in, cPropertyList* list, uint32_t id)
{
    const uint8_t kind = in.Byte();
    switch (kind % 8)
    {
    case 0: return; // absent
    case 1: list->SetProperty(id, ZoVariant(in.Float())); return;
    case 2: list->SetProperty(id, ZoVariant(int32_t(in.Word()))); return;
    case 3: list->SetProperty(id, ZoVariant(in.Word())); return;
    case 4: list->SetProperty(id, ZoVariant(in.Byte() != 0)); return;
    case 5: {
        ZoVariant::Key key{{in.Byte(), in.Word(), in.Byte()}};
        ZoVariant value;
        value.SetKey(key);
        list->SetProperty(id, value);
        return;
    }
    case 6: {
        std::vector<Zo::ResourceKey> keys(in.Byte() % 12);
        for (Zo::ResourceKey& key : keys)
            key = {in.Byte(), 0, 0};
        cPropertyList::SetArrayKey(list, id, uint32_t(keys.size()), keys.data());
        return;
    }
    default: {
        // A small float most of the time, so timings run out within the frames.
        list->SetProperty(id, ZoVariant(float(in.Byte() % 16) * 0.5f));
        return;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    Manager properties;
    IPropertyManager* previous = GetPropertyManager();
    SetPropertyManager(&properties);

    const uint32_t ids[] = {kHintPropertyRequired,  kHintPropertyExcluded,         kHintPropertyDismiss,
                            kHintPropertyDelay,     kHintPropertyConfirmTime,      kHintPropertyDuration,
                            kHintPropertyPriority,  kHintPropertyIcon,             kHintPropertyTarget,
                            kHintPropertyKind,      kHintPropertyShowWhenDisabled, kHintPropertyAlternateLayout,
                            kHintPropertyTextColour};
    const uint32_t count = in.Byte() % 8;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t flags = in.Byte();
        if (flags & 0x80)
        {
            properties.ListMissing(100 + i);
            continue;
        }
        cPropertyList* list = properties.Make(flags & 0x40 ? 1 : 10 + i, kHintGroup);
        for (const uint32_t id : ids)
            SetAny(in, list, id);
    }

    Clock clock;
    Evaluator evaluator;
    auto* manager = new HintManager;
    manager->AddRef();
    manager->Init(&clock);
    if (in.Byte() & 1)
        manager->PushConditionEvaluator(&evaluator);
    for (int frame = 0; frame < 64 && in.More(); ++frame)
    {
        const uint8_t step = in.Byte();
        clock.mTime += float(step % 32) * 0.25f;
        evaluator.mMask = in.Byte();
        switch (step >> 5)
        {
        case 1: manager->ActivateHint(in.Byte() % 2 ? 1 : 10 + in.Byte() % 8); break;
        case 2: manager->DeactivateHint(10 + in.Byte() % 8, in.Byte() & 1); break;
        case 3: manager->HideCurrentHint(in.Byte() & 1, in.Byte() & 2); break;
        case 4: manager->SetHintsEnabled(in.Byte() & 1, in.Byte() & 2); break;
        case 5: manager->ResetHints(); break;
        default: break;
        }
        manager->Update();
        int32_t onScreen = 0;
        for (const HintRecord* hint : manager->GetHints())
            if (hint->mState >= kHintFadingIn && hint->mState <= kHintFadingOutExpired)
            {
                ++onScreen;
                if (hint != manager->GetCurrentHint())
                    std::abort(); // a hint on screen that is not the current one
            }
        if (onScreen > 1)
            std::abort();
    }
    manager->Shutdown();
    manager->Release();
    SetPropertyManager(previous);
    return 0;
}
