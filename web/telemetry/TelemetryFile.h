#pragma once
// Reads telemetry.dat back: the records in file order. The file does not store how many extra
// values a record has; the caller says it per category. Bad input (a category above 6 or
// without a count, a record cut short) stops the reading with an error; the records before it
// are kept.

#include <cstddef>
#include <cstdint>
#include <vector>

struct cTelemetryFileRecord
{
    int64_t mSeconds = 0; // since 1 January of year 1
    uint32_t mCategory = 0;
    uint32_t mValue = 0;
    std::vector<uint32_t> mExtra;
};

struct cTelemetryFileLayout
{
    static constexpr int32_t kUnknown = -1;
    // Extra values per category; kUnknown refuses the category.
    int32_t mExtraCount[7] = {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown};
};

// True when every byte belonged to a whole record.
bool ReadTelemetryFile(const uint8_t* data, size_t size, const cTelemetryFileLayout& layout,
                       std::vector<cTelemetryFileRecord>& out);
