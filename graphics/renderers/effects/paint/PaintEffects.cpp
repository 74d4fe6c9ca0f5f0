/*
 * Keeps a table of paint effects, each a name, material and group with their hashed ids, read from
 * one property list. The constructor publishes the object for GetPaintEffects, subscribes to
 * property list changes and loads the table; a change message for that list loads it again.
 * Lookups go by id, and a lookup by name hashes the name the same way first.
 */
#include "graphics/renderers/effects/paint/PaintEffects.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"

namespace {

paintEffects* gPaintEffects = nullptr;

// Ignores case, so names that differ only in case share an id.
uint32_t Id(const std::string& text)
{
    return Zo::StdC::FNV1HashString8NoCase(text.c_str());
}

} // namespace

paintEffects* GetPaintEffects()
{
    return gPaintEffects;
}

paintEffects::paintEffects()
{
    gPaintEffects = this;
    // Kept so that the destructor unsubscribes from the same server, whatever GetMessageManager
    // returns by then.
    mServer = GetMessageManager();
    if (mServer)
        mServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kPropertyListChanged);
    Load();
}

paintEffects::~paintEffects()
{
    if (mServer)
        mServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kPropertyListChanged,
                               Zo::Messaging::kPriorityAny);
    // A newer instance may have replaced this one, and its pointer must survive.
    if (gPaintEffects == this)
        gPaintEffects = nullptr;
}

void paintEffects::Load()
{
    // Entries found earlier become invalid here. If the list cannot be read, the table stays empty
    // rather than keeping old values.
    mEntries.clear();
    IPropertyManager* manager = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!manager || !manager->GetPropertyList(kListInstance, 0, list) || !list)
        return;
    const void* names = nullptr;
    const void* materials = nullptr;
    const void* groups = nullptr;
    const PropertyArrayRequest requests[] = {
        {kPropName, kVariantTypeString8, &names},
        {kPropMaterial, kVariantTypeString8, &materials},
        {kPropGroup, kVariantTypeString8, &groups},
        {0, 0, nullptr},
    };
    // The row of zeros ends the requests. Entries are filled only if all three arrays were found,
    // and their strings are copied before the list is released.
    const uint32_t count = cPropertyList::GetArrays(list, requests);
    if (count > 0 && names && materials && groups)
    {
        const auto* n = static_cast<const std::string*>(names);
        const auto* m = static_cast<const std::string*>(materials);
        const auto* g = static_cast<const std::string*>(groups);
        mEntries.resize(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            Entry& entry = mEntries[i];
            entry.name = n[i];
            entry.material = m[i];
            entry.group = g[i];
            entry.nameId = Id(entry.name);
            entry.materialId = Id(entry.material);
            entry.groupId = Id(entry.group);
        }
    }
    list->Release();
}

const paintEffects::Entry* paintEffects::FindByNameId(uint32_t id) const
{
    // A linear search in list order, so the first of several entries with the same id wins.
    for (const Entry& entry : mEntries)
        if (entry.nameId == id)
            return &entry;
    return nullptr;
}

const paintEffects::Entry* paintEffects::FindByMaterialId(uint32_t id) const
{
    for (const Entry& entry : mEntries)
        if (entry.materialId == id)
            return &entry;
    return nullptr;
}

const paintEffects::Entry* paintEffects::FindByName(const char* name) const
{
    // A null name is hashed as an empty string.
    return FindByNameId(Zo::StdC::FNV1HashString8NoCase(name ? name : ""));
}

bool paintEffects::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId != kPropertyListChanged)
        return false;
    // A null message or one of another class fails the cast and is left unhandled, as is a change
    // to some other list.
    const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
    // Slots: type, group, instance.
    if (!basic || basic->GetUInt32(2) != kListInstance || basic->GetUInt32(1) != 0)
        return false;
    Load();
    return true;
}
