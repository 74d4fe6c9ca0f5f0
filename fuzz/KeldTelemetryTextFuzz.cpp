// Fuzz target of the telemetry texts: the input is split at its first two line ends into a
// server text, a filter-rule text and an attribute value. Configuring, filtering and adding
// an event must stay inside the record's texts; a rule count never passes 32 and an event
// line never passes its buffer.
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldTelemetry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size < 8192 ? size : 8192);
    const size_t first = input.find('\n');
    const size_t second = first == std::string::npos ? std::string::npos : input.find('\n', first + 1);
    const std::string server = input.substr(0, first).c_str();
    const std::string rules = first == std::string::npos ? "" : input.substr(first + 1, second - first - 1).c_str();
    const std::string value = second == std::string::npos ? "" : input.substr(second + 1).c_str();

    KeldTelemetry* t = KeldTelemetryNew(0, 0, 400);
    if (!t)
        return 0;
    KeldTelemetryConfigure(t, server.c_str());
    KeldTelemetrySet(t, KeldFourCC("cdbl"), 0, rules.c_str());
    KeldTelemetrySet(t, KeldFourCC("subd"), 0, value.c_str());
    char country[3];
    KeldTelemetryQuery(t, KeldFourCC("locl"), country, sizeof country);
    KeldTelemetrySetFilter(t, rules.c_str());
    Check(KeldTelemetryQuery(t, KeldFourCC("nflt"), nullptr, 0) <= 32);
    KeldTelemetryEvent event;
    KeldTelemetryEventInit(&event, KeldFourCC("GAME"), KeldFourCC("LVL1"), KeldFourCC("STRT"));
    const char* keys[] = {"a", "key", "abcd", "a"};
    for (const char* key : keys) {
        KeldTelemetryEventAttr(&event, key, value.c_str());
        Check(std::strlen(event.mAttributes) < sizeof event.mAttributes);
    }
    for (int i = 0; i < 3; ++i) {
        const int length = KeldTelemetryAddEvent(t, &event);
        Check(length < 400);
    }
    KeldTelemetryFree(t);
    return 0;
}
