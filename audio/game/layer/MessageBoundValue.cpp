/*
 * Ties a float value to a reloadable configuration: Load registers with the message server and
 * fetches the property list, and HandleMessage applies it again on a matching reload. SetValue and
 * Acknowledge share a stamp and a changed flag, by which a reader confirms the value it has seen.
 */
#include "audio/game/layer/MessageBoundValue.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PropertyList.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

namespace Audio
{

namespace
{

constexpr uint32_t kInstanceSlot = 2; // type, group, instance

} // namespace

cMessageBoundValue::~cMessageBoundValue()
{
    if (mConfiguration)
        mConfiguration->Release();
}

int32_t cMessageBoundValue::Release()
{
    if (mRefCount >= 2)
        return --mRefCount;
    mRefCount = 1; // a Release during destruction deletes nothing twice
    delete this;
    return 0;
}

void* cMessageBoundValue::QueryInterface(uint32_t id)
{
    return id == kObjectInterface || id == kValueInterface ? this : nullptr;
}

bool cMessageBoundValue::Load()
{
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->AddHandler(static_cast<Zo::Messaging::IHandlerRC*>(this), kResourceReloadedMessage);
    // The member is cleared before the old list is let go, so it stays null when no audio system
    // runs; ApplyConfiguration is still called then and must cope with that.
    if (IPropertyList* old = mConfiguration)
    {
        mConfiguration = nullptr;
        old->Release();
    }
    if (AudioSystem* system = AudioSystem::Get())
        system->LoadPropertyList(GetId(), kConfigurationGroup, mConfiguration);
    ApplyConfiguration();
    return true;
}

bool cMessageBoundValue::Unload()
{
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->RemoveHandler(this, kResourceReloadedMessage, Zo::Messaging::kPriorityAny);
    return true;
}

uint32_t cMessageBoundValue::Acknowledge(uint32_t stamp)
{
    // A reader holding an older stamp cannot clear the flag: after two changes from 0 the stamp is
    // 0xFFFFFFFE, and acknowledging 0xFFFFFFFF leaves the change pending.
    if (stamp == mStamp)
        mChanged = false;
    return mStamp;
}

void cMessageBoundValue::SetValue(float x)
{
    if (x == mValue)
        return;
    --mStamp;
    mChanged = true;
    mValue = x;
}

bool cMessageBoundValue::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId != kResourceReloadedMessage)
        return true;
    // Another message class under this id gives null here and is ignored.
    const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
    if (basic && basic->GetUInt32(kInstanceSlot) == GetId())
        ApplyConfiguration();
    return true;
}

} // namespace Audio
