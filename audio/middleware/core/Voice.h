#pragma once
// tz::audio::core::Voice: a fixed chain of plug-in instances built in one allocation:
// the voice header, the plug-in pointers, the process records, then the instances, each
// 16-byte aligned. Voices are created under the command lock; they enter the sorted voice
// list, are released and expelled on the mixing thread through commands.

#include "audio/middleware/core/PlugIn.h"

#include <cstdint>

namespace tz::audio::core {

class System;

struct VoiceCreationRecord
{
    const void* mpParameters; // the type's creation-parameter record, passed to its init
    const PlugInDescriptor* mpDescriptor;
    uint8_t mOutputChannels;
};

struct ProcessRecord
{
    PullFunction mPull;
    ProcessFunction mProcess;
    uint16_t mInstanceSize;
};

class Voice
{
public:
    enum State : uint8_t
    {
        kPlaying = 0,
        kDecaying = 1,
        kExpelled = 2,
    };
    static constexpr uint8_t kExpelNone = 0;
    static constexpr uint8_t kExpelListFull = 1;
    static constexpr uint8_t kExpelDecayEnded = 3;
    static constexpr uint8_t kNoPullStage = 255;
    static constexpr float kInitialLoad = 17066.668f;

    // Builds and initialises the voice and posts its insertion into the voice list; null
    // when there is no room for that command, the allocation fails or a plug-in's init fails
    // (the instances already made are released in order). The caller holds the command lock.
    static Voice* Create(uint8_t order, uint32_t count, const VoiceCreationRecord* records, PlugIn*** plugIns,
                         System* system);
    // Bytes of a voice with these plug-ins.
    static uint32_t ComputeSize(uint32_t count, const VoiceCreationRecord* records);

    // Posts the release; the voice must not be used after a successful post. False when the
    // command buffer is full (nothing happens).
    bool Release();
    bool IsExpelled() const { return mState == kExpelled; }
    // Seconds.
    float GetDecayTime() const;
    void BeginDecay();
    // On the mixing thread: stops rendering the voice and moves it to the expelled list.
    void Expel(uint8_t reason);
    // On the mixing thread: releases and destroys every plug-in, unlinks the voice from the
    // voice list or the expelled list, and frees it.
    void Destroy();

    PlugIn** PlugIns() { return reinterpret_cast<PlugIn**>(this + 1); }
    ProcessRecord* ProcessRecords() { return mpProcessRecords; }

    float mLoad[3] = {kInitialLoad, kInitialLoad, kInitialLoad};
    uint32_t mReserved = 0;
    System* mpSystem = nullptr;
    const char* mpName = "Unknown";
    ProcessRecord* mpProcessRecords = nullptr;
    Voice* mpNextExpelled = nullptr;
    Voice* mpPreviousExpelled = nullptr;
    float mGain = 1.0f;
    float mDecayTime = 0.0f;    // frames
    float mDecayElapsed = 0.0f; // frames
    float mDecayMaximum = 0.0f; // frames
    uint32_t mCreationBatch = 0;
    float mSheddingPriority = 100.0f;
    uint32_t mBlockWord = 0;
    uint32_t mSize = 0;
    uint8_t mPlugInCount = 0;
    uint8_t mStartedCount = 0;
    uint8_t mLastPullStage = kNoPullStage;
    uint8_t mState = kPlaying;
    uint8_t mOrder = 0;
    uint8_t mExpelReason = kExpelNone;
    uint8_t mHold = 0;

private:
    Voice() = default;
    ~Voice() = default;
    static uint32_t InsertCommand(void* record);
    static uint32_t ReleaseCommand(void* record);
    void Insert();
    void UnlinkExpelled();
    // Releases and destroys the first count instances, then frees the memory.
    void Free(uint32_t count);
};

// Posts a store of value into the instance's attribute slot index; see PlugIn::PostSetAttribute.
bool PostSetAttribute(PlugIn* instance, uint32_t index, float value);

} // namespace tz::audio::core
