// The application states and the configuration read from script records of the resource
// databases.
#include "app/kernel/tests/PropertyTestDatabase.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/script/config/ConfigManager.h"
#include "app/script/states/AppStateManager.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/trace/AssertDialog.h"

#include <gtest/gtest.h>

namespace {

using KernelTest::TextBytes;

constexpr uint32_t kTextType = 0x024A0E52;

// Filled by RecordAlert, a plain function with no object of its own; it outlives a test, so a test
// clears it before use.
std::vector<std::string> gAlerts;

// Answering kIgnore lets the script run go on after the alert.
Zo::Trace::AlertAnswer RecordAlert(const char*, const char* text, void*)
{
    gAlerts.push_back(text);
    return Zo::Trace::AlertAnswer::kIgnore;
}

class ScriptResources : public KernelTest::ManagerFixture
{
};

TEST_F(ScriptResources, StatesLoadFromTheirRecord)
{
    // The record's instance is the case-insensitive hash of its name, so instance + 1 below names
    // a record that was never put in the database.
    const uint32_t instance = Zo::StdC::FNV1HashString8NoCase("orvelappstates");
    mDatabase.Put({instance, kTextType, 0}, TextBytes("state Preload\nend\nstate Main\nend\n"));
    auto* states = new AppStateManager;
    states->Initialize(nullptr);
    EXPECT_FALSE(states->LoadResource(instance + 1, 0, nullptr, false));
    ASSERT_TRUE(states->LoadResource(instance, 0, nullptr, false));
    // The state current after loading is Main, the second in the record, not the first one listed.
    EXPECT_EQ(states->GetCurrentState(), states->FindStateId("main"));
    EXPECT_TRUE(states->HasState(states->FindStateId("Preload")));
    states->Shutdown();
    states->Release();
}

TEST_F(ScriptResources, ConfigurationRecordGoesOnAfterABadLine)
{
    gAlerts.clear();
    Zo::Trace::SetAlertHandler(RecordAlert, nullptr);
    // The bad line comes first, so finding 3 under 0x7401 proves that the lines after it still
    // ran.
    mDatabase.Put({ConfigManager::kConfigScriptInstance, kTextType, 0},
                  TextBytes("bogus 1\nintProp 0x7401 3\n"));
    auto* manager = new ConfigManager;
    manager->Initialize(nullptr, false);
    manager->SetScriptResource(ConfigManager::kConfigScriptInstance, 0);
    // A bad line does not make Configure fail; it shows up only as the single alert checked below.
    EXPECT_TRUE(manager->Configure());
    int32_t value = 0;
    ASSERT_TRUE(cPropertyList::GetInt32(&AppPropertyList(), 0x7401, value));
    EXPECT_EQ(value, 3);
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_NE(gAlerts[0].find("Configuration Script Failed -- please alert the engineering list"), std::string::npos);
    EXPECT_NE(gAlerts[0].find("[2000]"), std::string::npos);
    manager->Shutdown();
    manager->Release();
    // The property list and the alert handler are both shared, so each is put back for the tests
    // that follow.
    AppPropertyList().RemoveProperty(0x7401);
    Zo::Trace::SetAlertHandler(nullptr, nullptr);
}

} // namespace
