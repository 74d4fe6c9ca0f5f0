/*
 * Reads and writes the account's step in the game client's catalogs and forwards changes as web
 * requests. The catalogs are written first and whether or not the request goes out, so
 * GetNewPlayerStep returns the new step at once.
 */
#include "app/shell/states/NewPlayerSteps.h"

#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "web/IWebServices.h"

#include <string>

namespace {

cTarnAccountCatalogs* Catalogs()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetItemCatalogs() : nullptr;
}

} // namespace

int32_t GetNewPlayerStep()
{
    const cTarnAccountCatalogs* catalogs = Catalogs();
    return catalogs ? catalogs->mAccount.mNewPlayerProgress : 0;
}

void SetNewPlayerStep(int32_t step)
{
    if (cTarnAccountCatalogs* catalogs = Catalogs())
        catalogs->mAccount.mNewPlayerProgress = step;
    RequestSetNewPlayerStats(uint32_t(step), 0);
}

bool IsNewPlayerFlowComplete()
{
    // 5999 is still unfinished, 6000 complete; without catalogs the step reads 0, so the flow
    // counts as unfinished.
    return GetNewPlayerStep() > 5999;
}

bool RequestSetNewPlayerStats(uint32_t progress, uint32_t inventory)
{
    IWebServices* web = gNeighbourServices.mWebServices;
    if (!gNeighbourServices.mOnlinePlatform || !web)
        return false;
    // Leaving out zeros lets SetNewPlayerStep send progress alone and CheckInventoryTip inventory
    // alone.
    IWebServices::ApiFields fields;
    if (progress != 0)
        fields.emplace_back("new_player_progress", std::to_string(progress));
    if (inventory != 0)
        fields.emplace_back("new_player_inventory", std::to_string(inventory));
    return web->SendApiRequest("api.account.setNewPlayerStats", fields);
}

bool RequestAccount(uint64_t accountId)
{
    // Unlike the stats request, this one doesn't check for an online platform.
    IWebServices* web = gNeighbourServices.mWebServices;
    if (!web)
        return false;
    return web->SendApiRequest("api.account.getAccount", {{"id", std::to_string(accountId)}});
}
