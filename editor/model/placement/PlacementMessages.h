#pragma once
// The messages the placement code sends at once through the message manager to the editor mode:
// a twin made, a part docked over the parts at an end point, a part taken off its parent, one
// part removed from an invalid place and the total of such a removal. Each carries its data as
// named fields, valid while the message is handled.

#include "Core/AxlKernel/messaging/MessageRC.h"

#include <cstdint>

class cEditorRigblock;

inline constexpr uint32_t kMsgEditorTwinCreated = 0x0B7FA1A2u;
inline constexpr uint32_t kMsgEditorPartAttached = 0x048E5911u;
inline constexpr uint32_t kMsgEditorPartDetached = 0x048E5912u;
inline constexpr uint32_t kMsgEditorPartRemoved = 0x7F18F481u;
inline constexpr uint32_t kMsgEditorPartsRemoved = 0xF058B0F2u;

class cEditorTwinCreatedMessage : public Zo::Messaging::MessageRC
{
public:
    explicit cEditorTwinCreatedMessage(cEditorRigblock* twin) : mpTwin(twin) {}
    cEditorRigblock* mpTwin;
};

class cEditorPartAttachedMessage : public Zo::Messaging::MessageRC
{
public:
    cEditorPartAttachedMessage(cEditorRigblock* part, cEditorRigblock* parent, float hiddenPrice)
        : mpPart(part), mpParent(parent), mHiddenPrice(hiddenPrice)
    {
    }
    cEditorRigblock* mpPart;
    cEditorRigblock* mpParent;
    // The price of the docked subtrees the part hid.
    float mHiddenPrice;
    uint32_t mReserved = 0;
};

class cEditorPartDetachedMessage : public Zo::Messaging::MessageRC
{
};

class cEditorPartRemovedMessage : public Zo::Messaging::MessageRC
{
public:
    cEditorPartRemovedMessage(cEditorRigblock* part, uint32_t groupId, uint32_t instanceId, bool counted)
        : mpPart(part), mBlockGroupId(groupId), mBlockInstanceId(instanceId), mbCounted(counted)
    {
    }
    cEditorRigblock* mpPart;
    uint32_t mBlockGroupId;
    uint32_t mBlockInstanceId;
    // Whether the part's price went into the total.
    bool mbCounted;
};

class cEditorPartsRemovedMessage : public Zo::Messaging::MessageRC
{
public:
    cEditorPartsRemovedMessage(float totalPrice, const float centre[3]) : mTotalPrice(totalPrice)
    {
        for (int i = 0; i < 3; ++i)
            mCentre[i] = centre[i];
    }
    float mTotalPrice;
    // The centre of the removed parts weighted by their boxes.
    float mCentre[3];
};

// Sends the message at once (nothing without a message manager); the sender's reference is let go.
void SendPlacementMessage(uint32_t id, Zo::Messaging::MessageRC* message);
