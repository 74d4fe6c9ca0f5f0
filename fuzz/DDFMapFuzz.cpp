// Fuzz target: the type map text of a loose data folder ("DDFMap.txt"): type lines and group
// lines, read into a directory database.
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"

#include "app/kernel/ResourceKeyText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    if (!GetKeyTextParser())
        SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
    DatabaseDirectoryFiles database(u"/nonexistent-folder");
    database.ReadTypeMapText(reinterpret_cast<const char*>(data), size);
    // Every name the map holds is non-empty and at most 31 characters.
    for (uint32_t type : {0u, 0x00B1B104u, 0xFFFFFFFFu})
        if (const char16_t* name = database.GetTypeName(type))
        {
            size_t length = 0;
            while (name[length])
                ++length;
            if (length == 0 || length > 31)
                std::abort();
        }
    database.FindTypeIdByExtension(u"prop");
    return 0;
}
