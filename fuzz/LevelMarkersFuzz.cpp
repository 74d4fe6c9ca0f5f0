// Fuzz target: level and marker-set files. The first byte picks the form: even, XML text whose
// blocks named Level, Markerset or cTarnMarker become records (markers of old data versions
// run the marker upgrade); odd, a binary image of one of the three types (the byte's upper
// bits pick it), loaded, written back and freed.
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeRegistry.h"
#include "simulator/assets/AssetBinary.h"
#include "simulator/assets/ParseTree.h"
#include "simulator/assets/RecordFromTree.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/assets/XmlReader.h"
#include "simulator/components/MarkerUpgrade.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 20)
        return 0;
    static const bool ready = [] {
        OV::InitTypeDescriptors();
        OV::InstallMarkerUpgrade();
        return true;
    }();
    (void)ready;
    static const char* const kTypes[] = {"Level", "Markerset", "cTarnMarker"};
    if ((data[0] & 1) == 0)
    {
        std::vector<OV::cParseTreeNode*> blocks;
        OV::ReadXmlText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), "fuzz.xml", blocks);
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
    const uint32_t type = Zo::StdC::FNV1HashString8NoCase(kTypes[(data[0] >> 1) % std::size(kTypes)]);
    void* record = OV::LoadAssetImage(data + 1, size - 1, type);
    if (record)
    {
        std::vector<uint8_t> image;
        OV::BuildAssetImage(record, type, image);
        OV::FreeAssetImage(record, size - 1, type);
    }
    return 0;
}
