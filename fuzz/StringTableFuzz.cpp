// Fuzz target: string-table text files. A table that reads must write, and what it writes
// must read back and write the same bytes again.
#include "app/kernel/StringTable.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    auto* table = new cStringTable;
    if (table->Parse(reinterpret_cast<const char*>(data), size))
    {
        const std::string first = table->Write();
        auto* again = new cStringTable;
        if (!again->Parse(first.data(), first.size()) || again->Write() != first)
            std::abort();
        again->Release();
        (void)table->FindIdByText(u"x");
    }
    table->Release();
    return 0;
}
