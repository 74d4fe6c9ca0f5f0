/*
 * Decodes a byte buffer of big-endian records, each a 16-byte head followed by as many 32-bit
 * extras as the caller's layout gives its category, appending each whole record to the output.
 */
#include "web/telemetry/TelemetryFile.h"

#include "Core/AxlKernel/io/ByteOrder.h"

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
        record.mSeconds = int64_t(Zo::IO::LoadBig64(data + at));
        record.mCategory = Zo::IO::LoadBig32(data + at + 8);
        record.mValue = Zo::IO::LoadBig32(data + at + 12);
        if (record.mCategory > 6)
            return false;
        const int32_t extra = layout.mExtraCount[record.mCategory];
        // Dividing the remaining bytes avoids overflow: with 24 left, (24 - 16) / 4 allows two
        // extras.
        if (extra < 0 || size_t(extra) > (size - at - 16) / 4)
            return false;
        at += 16;
        for (int32_t i = 0; i < extra; ++i, at += 4)
            record.mExtra.push_back(Zo::IO::LoadBig32(data + at));
        out.push_back(std::move(record));
    }
    return true;
}
