// The layout hashes of the level-object definition records: the catalog compares them with
// those of stored images, so any change of a field, an offset, a size or an enumerator shows.

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeRegistry.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

TEST(LevelObjectTables, LayoutHashes)
{
    InitTypeDescriptors();
    // Worked out by tools/layout_hash.py from the table files.
    const struct
    {
        const char* type;
        uint32_t hash;
    } cases[] = {
        {"TriggerVolumeDef", 0x18c7a20fu},   {"LevelConfig", 0x1a7676cau},     {"SectionConfig", 0x13466b04u},
        {"DirectorTuning", 0x06ad02ffu},     {"NPCAffix", 0xf7557dfcu},        {"EliteNPCGlobals", 0xb235278du},
        {"CrystalTuning", 0x7f002168u},      {"SharedComponentData", 0x3e0add23u}, {"GravityForce", 0xdc387797u},
        {"cDoorDef", 0x0734769eu},           {"EventListenerDef", 0xfd01e839u},
        {"cNewGfxState", 0x97d185a0u},
        {"cPressureSwitchDef", 0xd96f909au},
        {"cVolumeDef", 0x33661345u},
        {"CrystalDef", 0x64f15d25u},
        {"SpawnPointDef", 0x6be460f5u},
        {"SpawnTriggerDef", 0x12892c96u},
        {"ProjectileDef", 0x7979803fu},
        {"OrbitDef", 0x43a232bbu},
        {"AudioTriggerDef", 0xb06a95b7u},
        {"cAIDirector", 0x5879e7d9u},
    };
    for (const auto& c : cases)
    {
        const TypeDescriptor* type = FindTypeDescriptor(Zo::StdC::FNV1HashString8NoCase(c.type));
        ASSERT_NE(type, nullptr) << c.type;
        EXPECT_EQ(type->mLayoutHash, c.hash) << c.type;
    }
}

} // namespace
} // namespace OV
