#pragma once
// The notices that the pointer entered (kMsgPaletteItemEntered) or left (kMsgPaletteItemLeft)
// a palette item, sent at once by the item's window procedure with itself as the one word of
// the message. Listeners ask the procedure for the swatch item interface by its cast id.

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

inline constexpr uint32_t kMsgPaletteItemEntered = 0x0522F9CDu;
inline constexpr uint32_t kMsgPaletteItemLeft = 0x0522F9CEu;

// A palette item's window procedure as the listeners reach it.
class IPaletteItemProcedure
{
public:
    // The interface of the id (kSwatchItemInterface: an ISwatchItemKey), null otherwise.
    virtual void* Cast(uint32_t id) = 0;

protected:
    ~IPaletteItemProcedure() = default;
};

inline constexpr uint32_t kSwatchItemInterface = 0x31E56741u;

// What the listeners read of a swatch item: the key of the item it shows.
class ISwatchItemKey
{
public:
    virtual Zo::ResourceKey GetItemKey() const = 0;

protected:
    ~ISwatchItemKey() = default;
};

class cPaletteItemHoverMessage : public Zo::Messaging::MessageRC
{
public:
    explicit cPaletteItemHoverMessage(IPaletteItemProcedure* procedure) : mpProcedure(procedure) {}
    IPaletteItemProcedure* GetProcedure() const { return mpProcedure; }

protected:
    ~cPaletteItemHoverMessage() override = default;

private:
    IPaletteItemProcedure* mpProcedure;
};

// The swatch item behind a hover notice, or null when the message names none.
inline ISwatchItemKey* SwatchOfHoverMessage(Zo::Messaging::IMessageRC* message)
{
    auto* hover = dynamic_cast<cPaletteItemHoverMessage*>(message);
    if (!hover || !hover->GetProcedure())
        return nullptr;
    return static_cast<ISwatchItemKey*>(hover->GetProcedure()->Cast(kSwatchItemInterface));
}
