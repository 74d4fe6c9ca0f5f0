#include "web/telemetry/TelemetryFile.h"

namespace {

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

bool ReadTelemetryFile(const uint8_t* data, size_t size, const cTelemetryFileLayout& layout,
                       std::vector<cTelemetryFileRecord>& out)
{
    if (data == nullptr)
        return size == 0;
    size_t at = 0;
    while (at < size) {
        if (size - at < 16)
            return false;
        cTelemetryFileRecord record;
        record.mSeconds = int64_t(uint64_t(Get32(data + at)) << 32 | Get32(data + at + 4));
        record.mCategory = Get32(data + at + 8);
        record.mValue = Get32(data + at + 12);
        if (record.mCategory > 6)
            return false;
        const int32_t extra = layout.mExtraCount[record.mCategory];
        if (extra < 0 || size_t(extra) > (size - at - 16) / 4)
            return false;
        at += 16;
        for (int32_t i = 0; i < extra; ++i, at += 4)
            record.mExtra.push_back(Get32(data + at));
        out.push_back(std::move(record));
    }
    return true;
}
