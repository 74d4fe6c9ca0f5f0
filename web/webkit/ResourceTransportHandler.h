#pragma once
// cResourceTransportHandler: pages read files of the game's resource packages through the
// resource scheme (for instance "game:///UI/Patcher.html"). A URL is served by its last path
// element read as a resource key ("Patcher.html": name and type); only GET jobs are answered.
// The resource arrives in blocks of at most kBlockSize bytes; the job ends with status 200,
// or 404 when the resource is empty or cannot be read.

#include "compat/webengine/WebEngine.h"

#include <vector>

class cResourceTransportHandler final : public ZoWebKit::IWebTransportHandler
{
public:
    static constexpr uint32_t kBlockSize = 65536;

    bool Init(ZoWebKit::WebTransportJob& job) override;
    bool Connect(ZoWebKit::WebTransportJob& job) override;
    ZoWebKit::WebTransferState Transfer(ZoWebKit::WebTransportJob& job) override;
    void Shutdown(ZoWebKit::WebTransportJob& job) override;

    int32_t JobCount() const { return mJobs; }

private:
    std::vector<uint8_t> mBuffer; // shared by the jobs, emptied with the last one
    int32_t mJobs = 0;
};
