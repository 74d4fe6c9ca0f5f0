// Fuzz target: XML asset data files read into parse trees, and records read from their
// blocks. A block named after one of a few record types becomes a record of that type.
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeRegistry.h"
#include "simulator/assets/ParseTree.h"
#include "simulator/assets/RecordFromTree.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/assets/XmlReader.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    static const bool ready = [] {
        OV::InitTypeDescriptors();
        return true;
    }();
    (void)ready;
    static const char* const kTypes[] = {"TestAsset", "NavPowerTuning", "MagicNumbers", "EditorPrefs", "LootPrefix"};
    std::vector<OV::cParseTreeNode*> blocks;
    OV::ReadXmlText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml", blocks);
    for (OV::cParseTreeNode*& block : blocks)
    {
        for (const char* type : kTypes)
            if (std::strcmp(block->mName.c_str(), type) == 0)
            {
                void* record = OV::CreateRecordFromTree(block, Zo::StdC::FNV1HashString8NoCase(type));
                OV::FreeRecord(record);
            }
        OV::FreeParseTree(block);
    }
    return 0;
}
