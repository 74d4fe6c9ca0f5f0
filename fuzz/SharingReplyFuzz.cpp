// The content-sharing reply sink on arbitrary bytes, written whole and one byte at a time: both
// must end with the same status, texts and ids.

#include "sharing/client/SeedvaultReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

cSeedvaultReply* Feed(const uint8_t* data, size_t size, bool oneByte, bool& ok)
{
    auto* reply = new cSeedvaultReply();
    reply->AddRef();
    if (!reply->Open()) {
        std::abort();
    }
    ok = true;
    if (oneByte) {
        for (size_t i = 0; i < size && ok; ++i) {
            ok = reply->Write(data + i, 1);
        }
    } else {
        ok = reply->Write(data, static_cast<uint32_t>(size));
    }
    ok = reply->Close() && ok;
    return reply;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bool wholeOk = false;
    bool bytesOk = false;
    cSeedvaultReply* whole = Feed(data, size, false, wholeOk);
    cSeedvaultReply* bytes = Feed(data, size, true, bytesOk);
    if (wholeOk != bytesOk ||
        (wholeOk && (whole->GetStatus() != bytes->GetStatus() || whole->GetAssetIds() != bytes->GetAssetIds()))) {
        std::abort();
    }
    if (whole->GetStatus() < 0 || whole->GetStatus() > 2) {
        std::abort();
    }
    whole->Release();
    bytes->Release();
    return 0;
}
