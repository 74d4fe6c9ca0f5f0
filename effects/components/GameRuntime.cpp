/*
 * Turns the start and stop of an effect component into messages for the game. Attach,
 * SetObjectParam and SetTransforms store the target and transform, which SendMessage reads at the
 * moment of sending. Update only measures time and calls Stop when the duration is exceeded.
 */
#include "effects/components/GameRuntime.h"

#include "effects/ComponentRegistry.h"
#include "effects/components/EffectSlotsMessage.h"
#include "effects/core/EffectParams.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

namespace Plexa
{

namespace
{

// Sends the block once; the message server's handlers take their own references.
void SendSlots(uint32_t id, cEffectSlotsMessage* message)
{
    // Holds the message through Send; the release then frees it if no handler took a reference, or
    // if there is no server.
    message->AddRef();
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->Send(id, message);
    message->Release();
}

IComponent* CreateGameRuntime(cDescription* description)
{
    auto* d = dynamic_cast<GameDescription*>(description);
    if (!d)
        return nullptr;
    IComponent* component = new cGameRuntime(d);
    component->AddRef();
    return component;
}

} // namespace

void cGameRuntime::Attach(cEffectsWorld*, cEffectsManager*, const EffectParams* parameters)
{
    if (parameters)
        mTarget = parameters->mOverrides[1];
}

void cGameRuntime::SendNotice(uint32_t id, int32_t value)
{
    auto* message = new cEffectSlotsMessage();
    message->SetWord(0, uint32_t(value));
    message->SetWord(1, 0);
    SendSlots(id, message);
}

void cGameRuntime::SendMessage() const
{
    const GameDescription& d = *mDescription;
    auto* message = new cEffectSlotsMessage();
    // Flag bits from 0x20 upwards select the words: 0xA0 sets words 0 and 2.
    for (uint32_t i = 0; i < 4; ++i)
        if (d.mFlags & (kFirstValue << i))
            message->SetWord(i, d.mParameters[i]);
    if (d.mFlags & kText)
        message->SetPointer(cEffectSlotsMessage::kText, d.mText.c_str());
    message->SetPointer(cEffectSlotsMessage::kTransform, &mTransform);
    message->SetPointer(cEffectSlotsMessage::kTarget, mTarget);
    SendSlots(d.mMessageId, message);
}

void cGameRuntime::Start(int32_t)
{
    if (mRunning || !mDescription)
        return;
    // Set even without a message server, so IsActive and the duration still work. A second Start
    // returns above and sends nothing.
    mRunning = true;
    mElapsed = 0.0f;
    if (!Zo::Messaging::GetMessageServer())
        return;
    const uint32_t flags = mDescription->mFlags;
    if (flags & kMessageAtStart)
        SendMessage();
    if (flags & kNoticeA)
        SendNotice(kStartNotice, 0);
    if (flags & kNoticeB)
        SendNotice(kStartNotice, 1);
    if (flags & kNoticeC)
        SendNotice(kSecondStartNotice, 2);
}

void cGameRuntime::Stop(int32_t)
{
    if (!mRunning)
        return;
    // Cleared before sending, so a Stop called from a handler returns at once. The message goes
    // last here but first in Start.
    mRunning = false;
    if (!Zo::Messaging::GetMessageServer())
        return;
    const uint32_t flags = mDescription->mFlags;
    if (flags & kNoticeA)
        SendNotice(kStopNotice, 0);
    if (flags & kNoticeB)
        SendNotice(kStopNotice, 1);
    if (flags & kNoticeC)
        SendNotice(kSecondStopNotice, 0);
    if (flags & kMessageAtStop)
        SendMessage();
}

void cGameRuntime::Update(float dt, float, FrameStatistics*)
{
    mElapsed += dt;
    // A life of 0 or less never ends by time. mRunning is tested first because Start refuses a
    // null description.
    if (mRunning && mDescription->mLife > 0.0f && mElapsed > mDescription->mLife)
        Stop(0);
}

void cGameRuntime::SetTransforms(const Transform& local, const Transform& parent)
{
    // Parent first, then local as its child, gives the combined transform.
    mTransform.Copy(parent);
    mTransform.ConcatChild(local);
}

bool cGameRuntime::SetObjectParam(int32_t id, void* object)
{
    if (id != 1)
        return false;
    mTarget = object;
    return true;
}

void RegisterGameRuntimeType()
{
    ComponentTypes()[GameDescription::kComponentType].createInstance = &CreateGameRuntime;
}

} // namespace Plexa
