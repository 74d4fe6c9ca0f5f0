// telemetry.dat as the reader meets it: the first byte chooses which categories are described
// (bit n: category n has n extra values), the rest is the file.
#include "web/telemetry/TelemetryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    cTelemetryFileLayout layout;
    for (int category = 0; category < 7; ++category)
        if ((data[0] >> category) & 1)
            layout.mExtraCount[category] = category;
    std::vector<cTelemetryFileRecord> records;
    const bool whole = ReadTelemetryFile(data + 1, size - 1, layout, records);
    size_t bytes = 0;
    for (const cTelemetryFileRecord& record : records) {
        if (record.mCategory > 6 || record.mExtra.size() != size_t(layout.mExtraCount[record.mCategory]))
            std::abort();
        bytes += 16 + 4 * record.mExtra.size();
    }
    if (bytes > size - 1 || (whole && bytes != size - 1))
        std::abort();
    return 0;
}
