#pragma once
// cSharingJobMaker: the shared-asset jobs (asset uploads, id checks, feeds and downloads) and
// the "sprout" console commands, as the content-sharing client asks for them. Install it with
// the client's SetJobMaker before the client's Init. Main thread.

#include "sharing/client/ISeedvaultJobMaker.h"

class cSeedvaultClient;

class cSharingJobMaker final : public ISeedvaultJobMaker
{
public:
    explicit cSharingJobMaker(cSeedvaultClient& client) : mClient(client) {}

    ISeedvaultAssetJob* MakeAssetUpload(const Zo::ResourceKey& key, bool flag, uint64_t reservedId) override;
    ISeedvaultAssetJob* MakeAssetIdCheck(const Zo::ResourceKey& key, bool flag) override;
    ISeedvaultJob* MakeFeed(uint32_t kind, uint32_t assetFunction, uint32_t count, const std::string& text) override;
    void RemoveAsset(uint64_t assetId) override;
    LineScript::Command* MakeCommand(const char* name) override;

private:
    cSeedvaultClient& mClient;
};
