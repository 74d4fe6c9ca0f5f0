#pragma once
// What the game client holds of the player's loot inventory: a reference-counted editor
// component that listens to the inventory messages while registered. The client makes it
// through an installed factory, since the inventory itself lives with the editor.

#include "editor/mode/IEditorServices.h"

#include <cstdint>

// The inventory interface; the same id as the editor component of a target's container.
inline constexpr uint32_t kLootInventoryInterfaceId = kEditorComponentId;
static_assert(kLootInventoryInterfaceId == 0x09E7E9BE);

class ILootInventory : public IEditorComponent
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // This object for the ids it answers; null for any other.
    virtual void* QueryInterface(uint32_t interfaceId) = 0;
    virtual uint32_t GetTypeId() const = 0;
    // Registers for the update and fit messages; does nothing when already registered.
    virtual void RegisterMessages() = 0;
    // Takes the registration back when there is one.
    virtual void UnregisterMessages() = 0;
    // Every item and template, for a log line.
    virtual uint32_t GetItemCount() const = 0;
    virtual uint32_t GetTemplateCount() const = 0;

protected:
    ~ILootInventory() = default;
};

// Makes a new inventory with one reference, or null.
using LootInventoryFactory = ILootInventory* (*)();
