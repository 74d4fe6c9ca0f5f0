#pragma once
// The web service's two hosts and the addresses on them, registered once in the App's web
// address registry under 32-bit ids. A host is taken from the App property with the host's id
// when that property holds a plain host (the bootstrap reply writes them), else the built-in
// development host stays. Registrations keep the texts they built: later property changes take
// effect at the next registration.

#include <cstdint>

inline constexpr uint32_t kWebApiHost = 0x0AB1C3E8;  // "WebApiHost"
inline constexpr uint32_t kWebPageHost = 0x08ABBD29; // "WebPageHost"

// Web API paths.
inline constexpr uint32_t kWebApiBootstrapPath = 0x0B149263;
inline constexpr uint32_t kWebApiGamePath = 0x0AB1C349;
inline constexpr uint32_t kWebApiCreaturePngPath = 0x0B7A3085;
inline constexpr uint32_t kWebApiSurveyPath = 0x0AE28215;
inline constexpr uint32_t kWebApiTakeSurveyPage = 0x0B205B05;
inline constexpr uint32_t kWebApiSurveyPathAlias = 0x0B205B2C;
inline constexpr uint32_t kWebApiBugsPage = 0x0B205B3C;

// Built-in development hosts; deployments take theirs from the bootstrap reply.
inline constexpr const char* kDefaultWebApiHost = "webapi.dev.quillmoor.net";
inline constexpr const char* kDefaultWebPageHost = "www.dev.quillmoor.net";

// Registers the page host and its sixteen pages; false when the host could not be registered.
bool RegisterWebPagePaths();
// Registers the web API host and its seven paths ("%u" formatted with version 1).
bool RegisterWebApiPaths();
