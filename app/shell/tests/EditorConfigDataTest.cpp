// The editor's configuration lists of the default data, as the default-data tool packs them
// (with the animal type's configuration list): the validation configuration and the animal's
// palettes read back from the package through the resource manager.

#include "app/shell/DefaultData.h"
#include "app/shell/EditorConfigData.h"

#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "editor/model/ModelTypeConfiguration.h"
#include "editor/parts/ModelTypePalettes.h"
#include "editor/parts/ModelValidation.h"
#include "testing/paths/TestPaths.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The steps depend on their order: the package is built and registered, its lists are loaded into
// the property manager, and only then is the configuration initialised and compared.
TEST(EditorConfigData, ValidationConfigurationAndPalettesReadFromTheirPackage)
{
    const std::string source = QmTest::TestPath("QM_SOURCE_DIR") + "/data/default";
    Zo::Test::ScratchDirectory scratch;
    const std::string packagePath = scratch / kEditorConfigPackageName;
    std::string error;
    std::vector<cPackedPropertyList> lists = EditorConfigurationLists(source);
    lists.push_back({source + "/Properties/Editor/AnimalCreature.txt", 0x465C50BAu, 0x40600100u});
    ASSERT_TRUE(BuildPropertyListPackage(lists, packagePath, error)) << error;

    ResourceManager resources;
    // Set returns the manager that was current. It is put back at the end, because this one is a
    // local and its address must not stay in use after the test.
    ResourceManager* previous = ResourceManager::Set(&resources);
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    package->SetPath(ConvertToString16FromString8(packagePath).c_str());
    ASSERT_TRUE(package->Open(1, 6, false));
    ASSERT_TRUE(resources.RegisterDatabase(true, package, 0));
    // Every list of the package, read from its record, held by the property manager.
    KernelTest::FakePropertyManager properties;
    // Runs over the same vector the package was built from, so each list that went in must be
    // found again under its own instance and group.
    for (const cPackedPropertyList& list : lists)
    {
        IDatabaseRecord* record = nullptr;
        ASSERT_TRUE(package->OpenRecord({list.mInstance, kPropertyListType, list.mGroup}, &record, 1, 6, true,
                                        nullptr))
            << list.mTextPath;
        cPropertyList* read = new cPropertyList;
        read->AddRef();
        EXPECT_TRUE(read->Read(record->GetStream())) << list.mTextPath;
        record->Close();
        record->Release();
        // The stream is all that Read gets, so the key is set by hand, and before Add, so that the
        // manager receives the list with its key.
        read->SetResourceKey({list.mInstance, kPropertyListType, list.mGroup});
        properties.Add(read);
        read->Release();
    }

    InstallModelTypeIdMapping();
    // The configuration and both palette maps are shared state, so they are emptied first;
    // otherwise entries from an earlier test could satisfy the checks.
    ResetValidationConfig();
    GetPartPalettes().clear();
    GetPaintPalettes().clear();
    InitValidationConfig();
    const ValidationConfig& config = GetValidationConfig();
    EXPECT_EQ(config.mMinimumPartCount, 1);
    EXPECT_EQ(config.mForbiddenCharacters, u"<>|\"#");
    // Reasons 14, 15, 6 (and 26); 5, 18; the Editable ones with 0, 4 (with 20, 21) and 9 (with
    // 22 to 25); 2, 3, 7, 8, 17, 27; 8.
    EXPECT_EQ(config.mLoadable.mWords[0], 0x400C040u);
    // Each reason n is bit n of the word: 5, 18 and 26 give 0x20 + 0x40000 + 0x4000000 =
    // 0x4040020. Bit 26 is set in all five masks.
    EXPECT_EQ(config.mEditable.mWords[0], 0x4040020u);
    // The Editable bits 0x4040020, plus 0x211 for reasons 0, 4 and 9, plus 0x3F00000 for 20 to 25.
    EXPECT_EQ(config.mPlayable.mWords[0], 0x7F40231u);
    EXPECT_EQ(config.mWarning.mWords[0], 0xC02018Cu);
    EXPECT_EQ(config.mIgnore.mWords[0], 0x4000100u);

    // The parts palette: the first page's three parts and the leg of its sub-palette.
    const auto parts = GetPartPalettes().find(0x4A0B0001);
    // This has to be an ASSERT, since the loop below would otherwise dereference the end iterator.
    ASSERT_NE(parts, GetPartPalettes().end());
    std::vector<uint32_t> instances;
    for (const PaletteEntry& entry : parts->second)
        instances.push_back(entry.mKey.mInstance);
    // Sorted so that the check covers which parts are present, whatever their order in the
    // palette.
    std::sort(instances.begin(), instances.end());
    EXPECT_EQ(instances, (std::vector<uint32_t>{0x7B1C0001, 0x7B1C0002, 0x7B1C0003, 0x7B1C0004}));
    const auto paints = GetPaintPalettes().find(0x4A0B0002);
    ASSERT_NE(paints, GetPaintPalettes().end());
    ASSERT_EQ(paints->second.size(), 1u);
    EXPECT_EQ(paints->second[0].mKey.mInstance, 0x2E4F6A81u);
    EXPECT_EQ(paints->second[0].mKey.mGroup, 0x406A0200u);

    ResetValidationConfig();
    GetPartPalettes().clear();
    GetPaintPalettes().clear();
    // The package leaves the resource manager before it is closed and released, so the manager
    // never holds a closed database.
    resources.RegisterDatabase(false, package, 0);
    package->Close();
    package->Release();
    ResourceManager::Set(previous);
}

} // namespace
