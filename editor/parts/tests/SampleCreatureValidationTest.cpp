// The default data's sample creature against the default data's validation configuration and
// animal configuration (both read from their property text), over block data made by hand
// after the sample's parts: a body, a head (largest scale 2.5), a tail, a pair of legs of two
// parts each (thigh and shin, one part: a limb with a joint at its end), and below each shin its
// foot, a limb that ends there.

#include "editor/model/ModelTypeConfiguration.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/files/XmlModelFile.h"
#include "editor/parts/ModelValidation.h"
#include "editor/parts/tests/support/FakeBlockParts.h"
#include "editor/parts/tests/support/MetadataRecords.h"

#include "app/kernel/PropertyTextReader.h"
#include "app/kernel/assets/AssetLookups.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/script/linescript/Parser.h"
#include "testing/paths/TestPaths.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace PartsTest;

namespace LineScript {
Parser* CreateParser();
}

namespace {

std::string ReadSource(const std::string& path)
{
    std::ifstream file(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/" + path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void AddListFromText(KernelTest::FakePropertyManager& properties, const std::string& path, uint32_t instance,
                     uint32_t group)
{
    cPropertyList* list = NewList();
    list->SetResourceKey({instance, kPropertyListTypeId, group});
    LineScript::Parser* parser = LineScript::CreateParser();
    parser->AddRef();
    cPropertyTextReader reader(false, &properties);
    reader.ReadText(ReadSource(path), *parser, *list);
    parser->Release();
    properties.Add(list);
    list->Release();
}

TEST(SampleCreatureValidation, PassesLoadableEditableAndPlayable)
{
    InstallModelTypeIdMapping();
    const Zo::Test::tOnScopeEnd restoreMapper{[&] { SetModelTypeIdMapper(nullptr); }};
    ResetValidationConfig();
    ScratchResources resources;
    KernelTest::FakePropertyManager properties;
    AddListFromText(properties, "Editor/Config/ValidationConfig.txt", ValidationProperty::kConfigInstance, 0);
    AddListFromText(properties, "Properties/Editor/AnimalCreature.txt", 0x465C50BA, kModelConfigurationGroup);
    FakeBlockParts blocks;
    SetBool(blocks.Part(0x7B1C0001, 0x40606000), 0xAFFF3A14, true);
    SetFloat(blocks.Part(0x7B1C0002, 0x40616000), 0xF023ED79, 2.5f);
    blocks.Part(0x7B1C0003, 0x40626000);
    SetBool(blocks.Part(0x7B1C0004, 0x40636000), 0x4FF31EEC, true);
    SetBool(blocks.Part(0x7B1C0004, 0x40636000), 0x6FF31F12, true);
    SetBool(blocks.Part(0x7B1C0005, 0x40646000), 0x4FF31EEC, true);
    blocks.Part(0x2E4F6A81, kPaintGroup);
    for (uint32_t instance : {0x7B1C0001u, 0x7B1C0002u, 0x7B1C0003u, 0x7B1C0004u, 0x7B1C0005u})
        blocks.SetBox(instance, {-0.2f, -0.2f, -0.2f, 0.2f, 0.2f, 0.2f});
    InitValidationConfig();

    const std::string xml = ReadSource("Editor/SampleCreature.crt");
    auto* stream = new Zo::IO::MemoryStream(const_cast<char*>(xml.data()), uint32_t(xml.size()), true, false);
    stream->AddRef();
    ModelBuilder model(ModelType::kAnimalCreature);
    ASSERT_TRUE(ReadXmlModel(stream, model.get(), ModelKind::kCreature));
    stream->Release();
    ASSERT_EQ((*model).mBlocks.size(), 11u);
    const Zo::ResourceKey key{0x5A4D, ModelKind::kCreature, 0x40620000};
    (*model).SetResourceKey(key);
    resources.Write(0, {key.mInstance, kAssetMetadataType, key.mGroup}, "Sample Grazer");

    const ValidationConfig& config = GetValidationConfig();
    ValidationMask mask = config.mAllTests;
    mask.mWords[0] |= ValidationReason::kName;
    const ValidationResult result = ValidateModel(*model, mask, false);
    // A spine of three body parts passes the part and body counts (2 and 17), and each jointed
    // limb goes on into the next (thigh into shin, shin into foot), so the limb chains (27)
    // pass: no reason at all, not even a warning.
    EXPECT_EQ(result.mWords[0], 0u);
    EXPECT_EQ(result.mWords[0] & ValidationReason::kLimbChains, 0u);
    EXPECT_TRUE(ValidationMasksDisjoint(result, config.mLoadable));
    EXPECT_TRUE(ValidationMasksDisjoint(result, config.mEditable));
    EXPECT_TRUE(ValidationMasksDisjoint(result, config.mPlayable));
    EXPECT_TRUE(ValidationMasksDisjoint(result, config.mWarning));
    ResetValidationConfig();
}

} // namespace
