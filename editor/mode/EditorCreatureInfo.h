#pragma once
// The two records around one edit: the creature information that the starter of an edit fills
// (what to edit and where to go back to) and the creation save record that the mode hands back
// when the edit ends (kMsgEditorCreationSaved carries the record itself). Both are reference
// counted; the creature information may queue the edit that follows.

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>

inline constexpr uint32_t kMsgEditorCreationSaved = 0x030C11C7u;
// The mode an edit without an end mode asks to go back to.
inline constexpr uint32_t kEditorDefaultEndMode = 0x02CCD1D2u;

class cEditorCreatureInfo : public Zo::tCounted<Zo::Messaging::IMessageRC>
{
public:
    cEditorCreatureInfo() = default;
    cEditorCreatureInfo(const cEditorCreatureInfo&) = delete;
    cEditorCreatureInfo& operator=(const cEditorCreatureInfo&) = delete;

    // The end mode, or the default one while it is not set.
    uint32_t GetEndMode() const { return mEndMode ? mEndMode : kEditorDefaultEndMode; }
    // Replaces the queued record (counted).
    void SetNext(cEditorCreatureInfo* next)
    {
        if (next)
            next->AddRef();
        if (mpNext)
            mpNext->Release();
        mpNext = next;
    }

    int32_t mModelType = -1; // -1: the model's own
    Zo::ResourceKey mModelKey; // all zero: a new model
    uint32_t mReturnMode = 0;
    uint8_t mbNewModel = 0;
    uint32_t mMasks[4] = {};
    uint8_t mEditOption0 = 0;
    uint8_t mbFixedName = 0;
    uint8_t mScreenOptions[6] = {0, 0, 0, 1, 0, 1};
    uint8_t mLayoutOption = 0;
    uint8_t mModeOption = 1;
    std::u16string mFixedName;
    uint8_t mbDeductCosts = 0;
    uint8_t mEndState = 0;
    uint8_t mbModified = 0;
    uint8_t mbUsageCounters = 1;
    uint8_t mbPaletteFilter = 0;
    uint32_t mEndMode = 0; // 0: not set
    cEditorCreatureInfo* mpNext = nullptr;

protected:
    ~cEditorCreatureInfo() override
    {
        if (mpNext)
            mpNext->Release();
    }
};

class cEditorCreationRecord : public Zo::Messaging::MessageRC
{
public:
    cEditorCreationRecord() = default;
    cEditorCreationRecord(const cEditorCreationRecord&) = delete;
    cEditorCreationRecord& operator=(const cEditorCreationRecord&) = delete;

    uint32_t mReturnMode = 0;
    int32_t mCreationValue = -1;
    Zo::ResourceKey mLastSavedKey;
    Zo::ResourceKey mModelKey;
    std::u16string mModelName;
    int32_t mBudget = 0;
    int32_t mScreenValue = 0;
    uint8_t mbFromInformation = 0;
    uint8_t mEndState = 0;
    uint8_t mbUpload = 0;
};
