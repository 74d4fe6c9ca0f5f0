#pragma once
// The editor event: message kMsgEditorEvent, posted by the tools when a gesture changed the
// model and by the mode for its own events, and kept by the mode until its next frame. The
// message holds counted references to its part and model, so both outlive a posted message.

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "editor/model/EditorAllocation.h"

#include <cstdint>

class cEditorModel;
class cEditorRigblock;

inline constexpr uint32_t kMsgEditorEvent = 0xD1511790u;

// Event ids.
inline constexpr uint32_t kEditorEventPartAttached = 0x8E04CE1Au;
inline constexpr uint32_t kEditorEventPartDetached = 0x0428E920u;
inline constexpr uint32_t kEditorEventPartReattached = 0xDA95BAA5u;
inline constexpr uint32_t kEditorEventCreatureMoved = 0xD77440FFu;

// The event a finished gesture posts for a part that had a parent at its start (or not) and
// has one now (or not); 0 when it was loose and stays loose.
inline constexpr uint32_t AttachmentEventFor(bool hadParent, bool hasParent)
{
    if (hadParent)
        return hasParent ? kEditorEventPartReattached : kEditorEventPartDetached;
    return hasParent ? kEditorEventPartAttached : 0u;
}

class cEditorEventMessage : public Zo::Messaging::MessageRC, public cEditorAllocated
{
public:
    struct Fields
    {
        uint32_t mKind = 0;
        cEditorRigblock* mpPart = nullptr;
        cEditorModel* mpModel = nullptr;
        uint32_t mValue = 0;
        uint32_t mValue2 = 0;
        const void* mpData = nullptr;
        uint32_t mDataSize = 0;
        int32_t mIndex = -1;
        // Above 0 with an instance named, the preview plays the event after this many seconds.
        float mWaitTime = 1.0f;
        // The preview instance the event is meant for (null: the mode's own).
        void* mpInstance = nullptr;
    };

    explicit cEditorEventMessage(const Fields& fields);
    ~cEditorEventMessage() override;
    cEditorEventMessage(const cEditorEventMessage&) = delete;
    cEditorEventMessage& operator=(const cEditorEventMessage&) = delete;

    uint32_t GetKind() const { return mFields.mKind; }
    cEditorRigblock* GetPart() const { return mFields.mpPart; }
    cEditorModel* GetModel() const { return mFields.mpModel; }
    uint32_t GetValue() const { return mFields.mValue; }
    uint32_t GetValue2() const { return mFields.mValue2; }
    const void* GetData() const { return mFields.mpData; }
    uint32_t GetDataSize() const { return mFields.mDataSize; }
    int32_t GetIndex() const { return mFields.mIndex; }
    float GetWaitTime() const { return mFields.mWaitTime; }
    void* GetInstance() const { return mFields.mpInstance; }
    void SetInstance(void* instance) { mFields.mpInstance = instance; }

private:
    Fields mFields;
};

// Makes the editor event (kind, part, model, value, 0, no data, -1, 1.0) and posts it on the
// message server as kMsgEditorEvent; nothing without a message server.
void PostEditorEvent(uint32_t kind, cEditorRigblock* part, cEditorModel* model, uint32_t value = 0);
