#include "client/ModeCameras.h"

#include "client/CameraManager.h"
#include "client/GameCamera.h"
#include "client/IGameCameraController.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyManager.h"
#include "app/shell/DefaultData.h"
#include "app/script/tests/support/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The default data's package: the game camera and the keyframe camera lists.
TEST(ModeCameras, TheDefaultDataMakesTheGameCameraCurrent)
{
    testsupport::ScopedMessageServer messages;
    cPropertyManager properties;
    IPropertyManager* previous = GetPropertyManager();
    SetPropertyManager(&properties);
    ASSERT_TRUE(LoadAppProperties(std::string(QM_DEFAULT_DATA_DIR) + "/" + kAppPropertiesPackageName));

    cCameraManager* manager = CreateModeCameraManager();
    ASSERT_NE(manager, nullptr);
    manager->AddRef();
    EXPECT_TRUE(manager->Initialize("camera")) << "already initialised";
    EXPECT_EQ(manager->GetControllerCount(), 3);
    EXPECT_EQ(manager->GetCurrentId(), kGameCameraControllerId);
    EXPECT_EQ(manager->FindIdByName("Keyframe camera"), 0x088ACA0Au);
    ICameraController* current = manager->GetCurrentController();
    ASSERT_NE(current, nullptr);
    auto* game = static_cast<IGameCameraController*>(current->Cast(kGameCameraControllerId));
    ASSERT_NE(game, nullptr);
    // The sample list's distance 20 and pitch 45.
    auto* camera = static_cast<cGameCamera*>(game);
    EXPECT_EQ(camera->GetCameraDistance(), 20.0f);
    EXPECT_NEAR(camera->GetCameraPitch(), 45.0f, 1e-4f);
    manager->Release();
    SetPropertyManager(previous);
}

} // namespace
