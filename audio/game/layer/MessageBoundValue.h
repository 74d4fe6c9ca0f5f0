// cMessageBoundValue: a configured object with one float value that reads its configuration
// again whenever the resource it comes from is reloaded. Load registers it for the
// resource-reloaded message (three words: type, group, instance) and takes the configuration of
// its id; a reload message naming that id runs ApplyConfiguration again, any other is ignored.
// The value keeps a change stamp as the layer's float parameters do.
//
// The object lives on the main thread; while registered the message server holds a reference,
// so Unload comes before the last Release.
#pragma once

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>

namespace Audio
{

class IPropertyList;

class cMessageBoundValue : public Zo::Messaging::IHandlerRC
{
public:
    static constexpr uint32_t kResourceReloadedMessage = 0x02B0C259;
    static constexpr uint32_t kConfigurationGroup = 0x021407EE;
    static constexpr uint32_t kObjectInterface = 0xEE3F516E;
    static constexpr uint32_t kValueInterface = 0x4BC808E5;

    cMessageBoundValue() = default;
    cMessageBoundValue(const cMessageBoundValue&) = delete;
    cMessageBoundValue& operator=(const cMessageBoundValue&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    // The release that would leave no reference deletes the object.
    int32_t Release() override;
    virtual void* QueryInterface(uint32_t id);
    // Registers for the reload message, takes the configuration of the id again (through the
    // running audio system) and applies it; true.
    virtual bool Load();
    // Takes the registration back; true.
    virtual bool Unload();
    virtual void SetId(uint32_t id) { mId = id; }
    virtual uint32_t GetId() const { return mId; }
    virtual float GetValue() const { return mValue; }
    virtual bool IsChanged(bool = false) const { return mChanged; }
    // Clears the changed flag when the stamp is the own one; returns the own stamp.
    virtual uint32_t Acknowledge(uint32_t stamp);
    // Stores the stamp; the value is not used.
    virtual void Update(float, uint32_t stamp) { mStamp = stamp; }
    virtual void SetUserWord(uint32_t word) { mUserWord = word; }
    virtual uint32_t GetUserWord() const { return mUserWord; }
    // A different value (a NaN always differs) lowers the stamp and marks a change.
    virtual void SetValue(float x);
    // Derived classes read their configuration here.
    virtual void ApplyConfiguration() {}

    // The reload message naming the id applies the configuration again; always handled.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    uint32_t GetStamp() const { return mStamp; }
    IPropertyList* GetConfiguration() const { return mConfiguration; }

protected:
    ~cMessageBoundValue() override;

private:
    int32_t mRefCount = 0;
    uint32_t mId = 0;
    uint32_t mUserWord = 0;
    float mValue = 0.0f;
    bool mChanged = true;
    uint32_t mStamp = 0;
    IPropertyList* mConfiguration = nullptr; // with a reference
};

} // namespace Audio
