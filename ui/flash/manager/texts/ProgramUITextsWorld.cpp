/*
 * Reads the running game afresh on each call, going from the game client to its simulator, and
 * caches nothing. While the client or simulator does not exist, the calls answer with null or 0,
 * so the texts can be built before a game runs.
 */
#include "ui/flash/manager/texts/ProgramUITextsWorld.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/LocaleManager.h"
#include "client/game/ClientNeighbours.h"
#include "client/game/GameClient.h"
#include "simulator/core/GameSimulator.h"

cGameObject* cProgramUITextsWorld::FindObject(uint32_t handle)
{
    cGameClient* client = cGameClient::Get();
    cGameSimulator* simulator = client ? client->GetSimulator() : nullptr;
    return simulator && handle ? simulator->FindObject(handle) : nullptr;
}

ILuaSystem* cProgramUITextsWorld::GetScripts() { return gClientNeighbours.mLuaSystem; }

uint32_t cProgramUITextsWorld::GetLocalCreatureHandle()
{
    cGameClient* client = cGameClient::Get();
    return client ? client->GetLocalPlayerObjectId() : 0;
}

uint64_t cProgramUITextsWorld::GetTimeMs()
{
    cGameClient* client = cGameClient::Get();
    cGameSimulator* simulator = client ? client->GetSimulator() : nullptr;
    return simulator ? simulator->GetTimeMs64() : 0;
}

std::u16string cProgramUITextsWorld::GetLocale()
{
    auto* locales = static_cast<cLocaleManager*>(GetLocaleManager());
    const char16_t* locale = locales ? locales->GetLocale() : nullptr;
    // A missing or empty locale becomes "en-us". Only ASCII capitals are lowered, so "DE-de"
    // becomes "de-de".
    std::u16string text = locale && *locale ? locale : u"en-us";
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return text;
}
