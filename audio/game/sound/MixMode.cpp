/*
 * Switches a mix on and off through sound events and the mix-mode table. ApplyConfiguration fills
 * the three id lists, Activate acts on them and Deactivate undoes the pauses and sound holds with
 * the same lists. The bound value, zero or one, decides whether either call does anything.
 */
#include "audio/game/sound/MixMode.h"

#include "audio/game/sound/AudioEvents.h"
#include "audio/game/sound/MixModeTable.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PropertyList.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

namespace Sound
{

namespace
{

void ReadInstances(const Audio::IPropertyList& list, uint32_t id, std::vector<uint32_t>& out)
{
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    // A missing array leaves out as it was; the caller clears it beforehand.
    if (!list.GetKeyArray(id, count, keys) || keys == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(keys[i].mInstance);
}

} // namespace

cMixMode::cMixMode(cMixModeTable* table, uint32_t instance, uint32_t type, uint32_t group)
    : mTable(table), mType(type), mGroup(group)
{
    SetId(instance);
}

bool cMixMode::Load()
{
    SetValue(0.0f);
    return cMessageBoundValue::Load();
}

void cMixMode::ApplyConfiguration()
{
    const bool wasActive = GetValue() != 0.0f;
    // Must run before the lists are cleared, so that the sounds released and groups resumed are
    // those the old configuration took.
    if (wasActive)
        Deactivate(false);
    mStartList.clear();
    mPauseList.clear();
    mStopList.clear();
    if (const Audio::IPropertyList* list = GetConfiguration())
    {
        ReadInstances(*list, kStartSounds, mStartList);
        ReadInstances(*list, kPauseGroups, mPauseList);
        ReadInstances(*list, kStopGroups, mStopList);
    }
    if (wasActive)
        Activate();
}

void cMixMode::Activate()
{
    if (GetValue() != 0.0f)
        return;
    for (uint32_t id : mStartList)
        mTable->AcquireMixSound(id);
    for (uint32_t id : mPauseList)
        PostSoundProperty(id, kPauseProperty, 1.0f, 0);
    // Stopping is a single event; Deactivate has no counterpart that starts these sounds again.
    for (uint32_t id : mStopList)
        PostIntEvent(Events::kStopGroup, Records::kGroup, int32_t(id));
    const Audio::IPropertyList* list = GetConfiguration();
    Audio::AudioSystem* system = Audio::AudioSystem::Get();
    if (list != nullptr && system != nullptr)
    {
        system->BeginEvent(Events::kMix);
        uint32_t records = 0;
        for (uint32_t id : kMixArrays)
        {
            uint32_t count = 0;
            const uint32_t* values = nullptr;
            // The size is in bytes: three values make 12. Arrays the configuration lacks add no
            // record.
            if (list->GetUInt32Array(id, count, values))
                records = system->AddBlob(id, values, count * uint32_t(sizeof(uint32_t)));
        }
        // Without a record the opened event is cancelled, and mMixEventSent stays unset, so
        // Deactivate has no mix to withdraw.
        if (records > 0)
        {
            system->SendEvent();
            mMixEventSent = true;
        }
        else
            system->CancelEvent();
        uint32_t count = 0;
        const uint32_t* values = nullptr;
        // Preloading is a separate event, sent even if the mix event was cancelled.
        if (list->GetUInt32Array(kPreloadArray, count, values))
        {
            system->BeginEvent(Events::kPreload);
            system->AddBlob(Records::kPreloadIds, values, count * uint32_t(sizeof(uint32_t)));
            system->SendEvent();
        }
    }
    SetValue(1.0f);
    mActive = true;
}

void cMixMode::Deactivate(bool stop)
{
    if (GetValue() == 0.0f)
        return;
    mActive = false;
    SetValue(0.0f);
    for (uint32_t id : mPauseList)
        PostSoundProperty(id, kPauseProperty, 0.0f, 0);
    for (uint32_t id : mStartList)
        mTable->ReleaseMixSound(id, stop);
    Audio::AudioSystem* system = Audio::AudioSystem::Get();
    // The empty event goes out only if Activate sent a mix, and clearing the flag keeps it to one.
    if (mMixEventSent && system != nullptr)
    {
        mMixEventSent = false;
        system->BeginEvent(Events::kMix);
        system->SendEvent();
    }
}

} // namespace Sound
