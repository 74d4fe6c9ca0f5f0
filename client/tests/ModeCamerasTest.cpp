/*
 * Loads the default property package, builds the mode camera manager from it and checks which
 * controllers exist, which is current and what settings they took from their lists. It then sends
 * key and mouse calls through the manager's input interface and reads the effect off the overview
 * and inspect cameras. The steps share one manager, so each input expectation starts from the zoom
 * level, drag and selection that the previous step left.
 */
#include "client/cameras/ModeCameras.h"

#include "client/cameras/CameraManager.h"
#include "client/cameras/GameCamera.h"
#include "client/cameras/IGameCameraController.h"
#include "client/cameras/InspectCamera.h"
#include "client/cameras/OverviewCamera.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/ICameraInput.h"
#include "app/kernel/PropertyManager.h"
#include "app/shell/DefaultData.h"
#include "app/script/tests/support/ConsoleTestSupport.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The default data's package: the game, keyframe, overview and inspect camera lists.
TEST(ModeCameras, TheDefaultDataMakesTheGameCameraCurrent)
{
    testsupport::ScopedMessageServer messages;
    cPropertyManager properties;
    // The property manager is process-wide, so the earlier one is kept here and put back at the
    // end, before the local one goes out of scope.
    IPropertyManager* previous = GetPropertyManager();
    SetPropertyManager(&properties);
    // Loading comes before the manager is created so that the camera lists are present when the
    // cameras read them.
    ASSERT_TRUE(LoadAppProperties(QmTest::TestPath("QM_BUILD_DATA_DIR") + "/" + kAppPropertiesPackageName));

    cCameraManager* manager = CreateModeCameraManager();
    ASSERT_NE(manager, nullptr);
    // This reference keeps the manager and its controllers alive for all the raw pointers below;
    // the Release near the end balances it.
    manager->AddRef();
    EXPECT_TRUE(manager->Initialize("camera")) << "already initialised";
    EXPECT_EQ(manager->GetControllerCount(), 5);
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

    // The overview list at its defaults: reset on the farthest of the five levels.
    ICameraController* overviewController = manager->GetControllerById(kOverviewCameraTypeId);
    ASSERT_NE(overviewController, nullptr);
    auto* overview = static_cast<cOverviewCamera*>(overviewController);
    EXPECT_EQ(overview->Cast(kOverviewCameraTypeId), overviewController);
    const cOverviewCamera::FloatList levels = {12, 18.3f, 28, 49, 68};
    EXPECT_EQ(overview->ZoomLevels(), levels);
    EXPECT_EQ(overview->YawAngles().size(), 8u);
    EXPECT_EQ(overview->Distance().mCurrent, 68.0f);
    EXPECT_NEAR(overview->GetPitch(), 37.5f * 0.017453292f, 1e-6f);
    EXPECT_EQ(manager->FindIdByName("Overview camera"), kOverviewCameraTypeId);

    // The inspect list: exponential zoom and lens drags on.
    ICameraController* inspectController = manager->GetControllerById(kInspectCameraId);
    ASSERT_NE(inspectController, nullptr);
    auto* inspect = static_cast<cInspectCamera*>(inspectController);
    EXPECT_EQ(inspect->Cast(kInspectCameraId), inspectController);
    EXPECT_TRUE(inspect->IsExponentialZoom());
    EXPECT_TRUE(inspect->IsLensDragEnabled());
    EXPECT_EQ(inspect->Offset().mCurrent[2], 20.0f);
    EXPECT_NEAR(inspect->GetPitchMin(), -89.0f * 0.017453292f, 1e-6f);
    EXPECT_EQ(inspect->GetMaxDistance(), 1000.0f);

    // Window input reaches the current controller's slots.
    auto* input = dynamic_cast<ICameraInput*>(static_cast<ICameraManager*>(manager));
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(input->OnCameraKeyDown(187, 0)) << "the game camera takes no keys";
    EXPECT_TRUE(manager->SelectById(kOverviewCameraTypeId));
    // The same key the game camera refused is taken once the overview camera is selected, and it
    // steps the zoom in from level 4 to 3.
    EXPECT_TRUE(input->OnCameraKeyDown(187, 0));
    EXPECT_EQ(overview->GetZoomIndex(), 3);
    EXPECT_TRUE(input->OnCameraMouseDown(1002, 10, 10, 32));
    EXPECT_EQ(overview->GetDragMode(), 1);
    EXPECT_TRUE(input->OnCameraMouseMove(20, 10, 32));
    // The release answers false although it does end the drag, so the drag mode has to be checked
    // separately.
    EXPECT_FALSE(input->OnCameraMouseUp(1002, 20, 10, 32));
    EXPECT_EQ(overview->GetDragMode(), 0);
    // A wheel delta of -120 is one notch outwards, which undoes the key's step and returns to
    // level 4. It also answers false while acting.
    EXPECT_FALSE(input->OnCameraMouseWheel(-120, 0, 0, 0));
    EXPECT_EQ(overview->GetZoomIndex(), 4);
    EXPECT_TRUE(manager->SelectById(kInspectCameraId));
    EXPECT_EQ(manager->GetCurrentController(), inspectController);
    EXPECT_TRUE(input->OnCameraKeyDown(77, 7));
    EXPECT_TRUE(inspect->IsAlternateMapping());
    manager->Release();
    SetPropertyManager(previous);
}

} // namespace
