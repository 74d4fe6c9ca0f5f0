#pragma once
// The record a palette sends, at once, when one of its items is chosen or dragged out
// (kMsgPaletteItemActivated): its own type word, a value (an item procedure's action value,
// 0 for a swatch), the resource key of what was chosen (zero from item procedures) and a
// counted reference to the palette's item record. The editor mode and the palette panel read it.

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

inline constexpr uint32_t kMsgPaletteItemActivated = 0xB2E18705u;

// The counted object the record carries (the item record, released with the record).
class IPaletteActivationObject
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

protected:
    ~IPaletteActivationObject() = default;
};

class cPaletteActivationMessage final : public Zo::Messaging::MessageRC
{
public:
    cPaletteActivationMessage(int32_t value, const Zo::ResourceKey& key, IPaletteActivationObject* object)
        : mValue(value), mKey(key), mpObject(object)
    {
        if (mpObject)
            mpObject->AddRef();
    }
    ~cPaletteActivationMessage() override
    {
        if (mpObject)
            mpObject->Release();
    }
    cPaletteActivationMessage(const cPaletteActivationMessage&) = delete;
    cPaletteActivationMessage& operator=(const cPaletteActivationMessage&) = delete;

    uint32_t GetType() const { return mType; }
    int32_t GetValue() const { return mValue; }
    const Zo::ResourceKey& GetKey() const { return mKey; }
    IPaletteActivationObject* GetObject() const { return mpObject; }

private:
    uint32_t mType = kMsgPaletteItemActivated;
    int32_t mValue;
    Zo::ResourceKey mKey;
    IPaletteActivationObject* mpObject;
};
