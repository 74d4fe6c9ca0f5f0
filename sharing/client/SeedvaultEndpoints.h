#pragma once
// Where the content-sharing jobs send their requests, and what every request of theirs shares.
//
// Endpoints: each service URL id is also an App property naming the host ("name" or
// "name:port") of its service; Register adds "https://" host path to the web address registry
// (a plain host name only, so the property cannot add a user, a path or a query). None is set
// by default: a job whose endpoint is missing has an empty URL, which the HTTP client refuses.
//
//   id          job                   path
//   0x05387572  asset upload          /seedvault/asset/upload
//   0x068CB17D  asset id check        /seedvault/asset/check/   (+ the asset id)
//   0x0539E135  feed, kind 0          /seedvault/feed
//   0x0539E146  feed, kind 1          /seedvault/feed/aggregator
//   0x0541AED9  feed, kind 3          /seedvault/feed/asset/    (+ the asset id)
//   0x0539F953  telemetry upload      /seedvault/telemetry
//   0x055BD0C8  video sign-in         /accounts/ClientLogin
//   0x055E8F9C  video upload          /feeds/api/users          (+ "/NAME/uploads")
//   0x053C3E41  postcard              /seedvault/postcard
//   0x056CDED4  text postcard         /seedvault/postcard/text

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>

class HTTPRequest;
class IHTTPResponseHeadHook;
namespace Zo::IO {
class IStream;
}

namespace SeedvaultUrl {
inline constexpr uint32_t kAssetUpload = 0x05387572;
inline constexpr uint32_t kAssetIdCheck = 0x068CB17D;
inline constexpr uint32_t kFeed = 0x0539E135;
inline constexpr uint32_t kAggregatorFeed = 0x0539E146;
inline constexpr uint32_t kAssetFeed = 0x0541AED9;
inline constexpr uint32_t kTelemetry = 0x0539F953;
inline constexpr uint32_t kVideoSignIn = 0x055BD0C8;
inline constexpr uint32_t kVideoUpload = 0x055E8F9C;
inline constexpr uint32_t kPostcard = 0x053C3E41;
inline constexpr uint32_t kTextPostcard = 0x056CDED4;

// Registers the endpoints whose App property names a host; returns how many.
uint32_t RegisterEndpoints();
// The registered URL of the id, or "".
std::string Get(uint32_t id);
} // namespace SeedvaultUrl

// The response listener of every content-sharing request: a status of 300 or more puts an
// empty sink in place of the response's, so that an error page never reaches a reply parser.
IHTTPResponseHeadHook* GetSeedvaultResponseHook();

// True when the request's address is https.
bool IsHttpsRequest(HTTPRequest& request);

// The bytes of a resource record as a readable memory stream at position 0 (one reference),
// from the App database databaseId or, for 0, from the resource manager's database of the key;
// null when there is none. Tests may put another reader in place.
using SeedvaultResourceReader = Zo::IO::IStream* (*)(uint32_t databaseId, const Zo::ResourceKey& key);
Zo::IO::IStream* ReadSeedvaultResource(uint32_t databaseId, const Zo::ResourceKey& key);
SeedvaultResourceReader SetSeedvaultResourceReader(SeedvaultResourceReader reader);
