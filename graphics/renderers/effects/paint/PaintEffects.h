#pragma once
// paintEffects: the table of paint effects, each a name with the material and the group it
// paints with, read from the game data's property list 0xA27D8F3A (three parallel string
// arrays "paintEffectName", "paintEffectMaterial", "paintEffectGroup") and read again when
// that list is reported changed. Look-ups go by name (case ignored: the ids hash the
// lower-cased text) or by material, the first entry winning. A missing list, a missing or
// mistyped array or arrays of different lengths leave the table empty. One instance
// (GetPaintEffects), made by the game graphics hub; main thread only.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "graphics/renderers/IGameRenderers.h"

#include <cstdint>
#include <string>
#include <vector>

class paintEffects final : public IPaintEffects, public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kListInstance = 0xA27D8F3Au;
    static constexpr uint32_t kPropertyListChanged = 0x00F62DEFu;
    // FNV-1 (lower case) of the three array names.
    static constexpr uint32_t kPropName = 0xC75A474Du;
    static constexpr uint32_t kPropMaterial = 0xC7156A37u;
    static constexpr uint32_t kPropGroup = 0x77955B95u;

    struct Entry
    {
        std::string name;
        std::string material;
        std::string group;
        uint32_t nameId = 0;
        uint32_t materialId = 0;
        uint32_t groupId = 0;
    };

    // Adds itself to the message manager (when there is one) and loads the table.
    paintEffects();
    ~paintEffects() override;
    paintEffects(const paintEffects&) = delete;
    paintEffects& operator=(const paintEffects&) = delete;

    void Load();
    const Entry* FindByNameId(uint32_t id) const;
    const Entry* FindByMaterialId(uint32_t id) const;
    const Entry* FindByName(const char* name) const;
    const std::vector<Entry>& Entries() const { return mEntries; }

    // A change of the paint-effects list reloads the table (handled); anything else is not
    // handled.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

private:
    std::vector<Entry> mEntries;
    Zo::Messaging::MessageServer* mServer = nullptr;
};

// The one table, or null.
paintEffects* GetPaintEffects();
