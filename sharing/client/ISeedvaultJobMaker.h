#pragma once
// What the content-sharing client asks of the jobs that read and write shared assets (asset
// uploads, id checks, feeds and downloads), which live with the feed reader and the catalog.
// Until a maker is installed the client drops those requests with one log line. The maker is
// installed before the client's Init, which asks it for the console commands.

#include "sharing/ISeedvaultClient.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>

namespace LineScript {
class Command;
}

// An upload or id check job: the asset it works on (the client takes its id as the next
// reserved id when the build fails or the job completes).
class ISeedvaultAssetJob : public ISeedvaultJob
{
public:
    virtual uint64_t GetAssetId() = 0;
    virtual Zo::ResourceKey GetAssetKey() = 0;
};

class ISeedvaultJobMaker
{
public:
    virtual ~ISeedvaultJobMaker() = default;
    // The asset's metadata record gets reservedId when it has no server id yet (and its
    // thumbnail is refreshed); then an upload job for it (attempt 0) with one reference for
    // the caller. Null when the key names no metadata record.
    virtual ISeedvaultAssetJob* MakeAssetUpload(const Zo::ResourceKey& key, bool flag, uint64_t reservedId) = 0;
    // An id check job (attempt 0) for the asset whose upload waits while no id is reserved:
    // its answer's "next-id" gives the asset its id and uploads it. One reference for the
    // caller; null when the key names no metadata record (the upload keeps waiting).
    virtual ISeedvaultAssetJob* MakeAssetIdCheck(const Zo::ResourceKey& key, bool flag)
    {
        (void)key;
        (void)flag;
        return nullptr;
    }
    // A feed job of kind 0 (asset function, count, page 0) or kind 3 (text: an asset id in
    // decimal), one reference for the caller; null when none could be made.
    virtual ISeedvaultJob* MakeFeed(uint32_t kind, uint32_t assetFunction, uint32_t count, const std::string& text) = 0;
    // Removes the asset id and its local model record from the catalog.
    virtual void RemoveAsset(uint64_t assetId) = 0;
    // The console command of the name ("sprout", "sprout_test") for the client's Init to
    // register with the cheat manager; null when the maker has none.
    virtual LineScript::Command* MakeCommand(const char* name)
    {
        (void)name;
        return nullptr;
    }
};
