#pragma once
// The web services as the front end and the patcher reach them: web API calls named by their
// method with their fields as text, page addresses from the web address registry, content
// fetches, and the bootstrap call. Start registers the web service's and the web site's
// addresses (hosts from the App properties when they hold plain hosts) and publishes the object
// in the neighbour table and the patcher's slot; Stop withdraws it. Main thread only.

#include "app/shell/patch/IPatchServices.h"
#include "web/IWebServices.h"

class cWebServices final : public IWebServices, public IPatchWebRequests
{
public:
    cWebServices() = default;
    ~cWebServices() override;
    cWebServices(const cWebServices&) = delete;
    cWebServices& operator=(const cWebServices&) = delete;

    // Registers the addresses and publishes the services. False when an address table could
    // not be registered (the services are published all the same).
    bool Start();
    void Stop();
    // Queues the bootstrap call on the content-sharing client; false when it was not queued.
    bool QueueBootstrap();

    // IWebServices
    // The program's telemetry system.
    ITelemetry* GetTelemetry() override;
    bool FindWebPageAddress(uint32_t pageId, std::string& address) override;
    // Known methods go through their issuing functions (which check the client and the online
    // platform); numbers are read from their decimal fields. False for an unknown method.
    bool SendApiRequest(const char* method, const ApiFields& fields) override;
    int32_t MakeContentAvailable(uint64_t contentId, int32_t version) override;

    // IPatchWebRequests
    ISeedvaultJob* CreateBootstrapRequest() override;
    // A resumable download (its probe); null when the address's file name is not a plain name.
    IPatchDownloadRequest* CreatePatchDownloadRequest(const std::u16string& folder, const std::string& fileUrl,
                                                      LargeFileStream* stream, PatchRecord* record) override;

private:
    bool mStarted = false;
};
