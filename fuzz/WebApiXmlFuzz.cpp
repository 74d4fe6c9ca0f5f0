// The web API reply reader on arbitrary bytes. The first byte gives the chunk size the HTTP
// client would write with; the reply tree is then walked by the status envelope, the value
// readers and the calls' reply readers (account, sign-in, unlock, bootstrap).

#include "web/AccountReply.h"
#include "web/api/BootstrapConfig.h"
#include "web/api/WebApiAccountReaders.h"
#include "web/api/WebApiReplyValues.h"
#include "web/api/WebApiRequest.h"
#include "web/api/WebApiXmlReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void Walk(cWebApiXmlNode& root)
{
    std::vector<cWebApiXmlNode*> pending{&root};
    while (!pending.empty()) {
        cWebApiXmlNode* node = pending.back();
        pending.pop_back();
        (void)ReadWebApiInteger(*node);
        (void)ReadWebApiReal(*node);
        (void)ReadWebApiText(*node);
        (void)ReadWebApiFlag(*node, "true", true);
        for (size_t i = 0; i < node->ChildCount(); ++i) {
            pending.push_back(&node->ChildAt(i));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t chunk = 1 + data[0];
    auto* reader = new cWebApiXmlReader();
    reader->AddRef();
    if (reader->Open()) {
        for (size_t at = 1; at < size; at += chunk) {
            const size_t piece = (size - at) < chunk ? (size - at) : chunk;
            reader->Write(data + at, static_cast<uint32_t>(piece));
        }
        reader->Close();
        cWebApiXmlNode& root = reader->Root();
        (void)IsWebApiReplyOk(root);
        (void)ReadWebApiErrorCode(root);
        cWebApiXmlNode& response = root.GetChild("response");
        (void)response.GetChild("stat").GetChild("missing");
        Walk(root);
        cAccountRecord account;
        ReadAccount(account, response.GetChild("account"));
        ReadSignIn(root);
        ReadAccountReply(root);
        ReadUnlockReply(root);
        cBootstrapConfig config;
        ReadBootstrapConfig(root, nullptr, config);
        ClearWebApiSessionToken();
    }
    reader->Release();
    return 0;
}
