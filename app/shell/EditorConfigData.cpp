/*
 * Pairs four property texts under the source folder's Editor/Config/ with the instance and group
 * each is packed under; none of them is opened here.
 */
#include "app/shell/EditorConfigData.h"

std::vector<cPackedPropertyList> EditorConfigurationLists(const std::string& sourceFolder)
{
    const std::string folder = sourceFolder + "/Editor/Config/";
    return {
        {folder + "ValidationConfig.txt", 0xCC271289u, 0u},
        {folder + "PalettePartsPage.txt", 0x4A0B1001u, 0x406B7001u},
        {folder + "PalettePaintPage.txt", 0x4A0B1002u, 0x406B7002u},
        {folder + "PaletteLegsPage.txt", 0x4A0B1003u, 0x406B7003u},
    };
}
