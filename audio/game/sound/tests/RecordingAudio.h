// A started audio system that records the events the game side sends instead of handing them
// to its thread. Its thread starts with no middleware core and runs empty passes.
#pragma once

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PropertyList.h"

#include <map>

#include <cstdint>
#include <cstring>
#include <vector>

namespace SoundTesting
{

struct RecordedRecord
{
    uint32_t mId = 0;
    char mKind = 'i'; // 'i' int, 'f' float, 'b' bytes, 's' text (its bytes as given)
    int32_t mInt = 0;
    float mFloat = 0.0f;
    std::vector<uint8_t> mBytes;
};

struct RecordedEvent
{
    uint32_t mId = 0;
    std::vector<RecordedRecord> mRecords;

    const RecordedRecord* Find(uint32_t id) const
    {
        for (const RecordedRecord& r : mRecords)
            if (r.mId == id)
                return &r;
        return nullptr;
    }
    int32_t Int(uint32_t id) const
    {
        const RecordedRecord* r = Find(id);
        return r && r->mKind == 'i' ? r->mInt : -999999;
    }
    float Float(uint32_t id) const
    {
        const RecordedRecord* r = Find(id);
        return r && r->mKind == 'f' ? r->mFloat : -999999.0f;
    }
};

template <class Base>
class tRecordingAudio : public Base
{
public:
    std::vector<RecordedEvent> mSent;
    int mCancelled = 0;

    void BeginEvent(uint32_t eventId) override
    {
        mOpen = RecordedEvent{};
        mOpen.mId = eventId;
    }
    uint32_t AddFloat(uint32_t id, float value) override
    {
        RecordedRecord r;
        r.mId = id, r.mKind = 'f', r.mFloat = value;
        mOpen.mRecords.push_back(r);
        return uint32_t(mOpen.mRecords.size());
    }
    uint32_t AddInt(uint32_t id, int32_t value) override
    {
        RecordedRecord r;
        r.mId = id, r.mKind = 'i', r.mInt = value;
        mOpen.mRecords.push_back(r);
        return uint32_t(mOpen.mRecords.size());
    }
    uint32_t AddString(uint32_t id, const char* text, uint32_t length = 0) override
    {
        RecordedRecord r;
        r.mId = id, r.mKind = 's';
        if (text)
            r.mBytes.assign(text, text + (length ? length : std::strlen(text)));
        mOpen.mRecords.push_back(r);
        return uint32_t(mOpen.mRecords.size());
    }
    uint32_t AddBlob(uint32_t id, const void* bytes, uint32_t length) override
    {
        RecordedRecord r;
        r.mId = id, r.mKind = 'b';
        r.mBytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
        mOpen.mRecords.push_back(r);
        return uint32_t(mOpen.mRecords.size());
    }
    void SendEvent() override { mSent.push_back(mOpen); }
    void CancelEvent() override { ++mCancelled; }

    // Property lists by instance, handed out (with a reference) by LoadPropertyList.
    std::map<uint32_t, Audio::IPropertyList*> mLists;
    bool LoadPropertyList(uint32_t instance, uint32_t, Audio::IPropertyList*& out) override
    {
        auto it = mLists.find(instance);
        if (it == mLists.end())
            return false;
        out = it->second;
        out->AddRef();
        return true;
    }

    bool Initialize() override { return true; }
    void Shutdown() override {}
    void UpdateAudioThread(double, double) override {}

    // The sent events with the id, in order.
    std::vector<RecordedEvent> Sent(uint32_t id) const
    {
        std::vector<RecordedEvent> out;
        for (const RecordedEvent& e : mSent)
            if (e.mId == id)
                out.push_back(e);
        return out;
    }

private:
    RecordedEvent mOpen;
};

// A plain audio system that records; the owner's reference keeps it past Stop.
class cRecordingAudioSystem : public tRecordingAudio<Audio::AudioSystem>
{
public:
    cRecordingAudioSystem() { AddRef(); }
    ~cRecordingAudioSystem() override { Stop(); }
};

} // namespace SoundTesting
