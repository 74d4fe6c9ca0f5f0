// Fuzz target: XML asset data files read into parse trees, and records of every registered type
// read from their blocks. The first four bytes choose the type (AssetTypeChoice.h); the rest is
// the XML text, each of whose blocks becomes a record of that type.
#include "fuzz/AssetTypeChoice.h"
#include "simulator/assets/ParseTree.h"
#include "simulator/assets/RecordFromTree.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/assets/XmlReader.h"

#include <cstdint>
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
    const uint32_t type = ChooseAssetType(data, size);
    if (type == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + kAssetTypeChoiceBytes,
                                size - kAssetTypeChoiceBytes);
    std::vector<OV::cParseTreeNode*> blocks;
    OV::ReadXmlText(text, "fuzz.xml", blocks);
    for (OV::cParseTreeNode*& block : blocks)
    {
        void* record = OV::CreateRecordFromTree(block, type);
        OV::FreeRecord(record);
        OV::FreeParseTree(block);
    }
    return 0;
}
