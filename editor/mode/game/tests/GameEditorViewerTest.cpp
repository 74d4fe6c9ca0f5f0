// The game's editor mode keeps a viewer of its own for an edit: made with the graphics, a
// perspective one of 38.5 degrees, the one the model passes draw through, and gone at the end.

#include "editor/mode/game/tests/support/GameEditorModeFixture.h"

#include "graphics/world/Viewer.h"
#include "editor/mode/tests/support/FakeViewer.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"

#include <gtest/gtest.h>

namespace gameeditortest {
namespace {

TEST_F(GameEditorFixture, AnEditHasItsOwnPerspectiveViewerUntilItEnds)
{
    editormodetest::cFakeViewer managerViewer;
    manager->SetViewer(&managerViewer);
    EXPECT_EQ(mode->GetViewer(), nullptr);
    EXPECT_EQ(mode->GetMainViewer(), &managerViewer);

    EnterWithInventory();
    cViewer* viewer = mode->GetViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_NE(viewer->GetCamera(), nullptr);
    EXPECT_EQ(viewer->GetProjectionType(), tz::graphics::kProjectionPerspective);
    EXPECT_NEAR(viewer->GetFieldOfView(), 38.5f, 1e-3f);
    EXPECT_EQ(mode->GetMainViewer(), static_cast<IViewer*>(viewer));

    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    EXPECT_EQ(mode->GetViewer(), nullptr);
    EXPECT_EQ(mode->GetMainViewer(), &managerViewer);

    // The next edit makes a new one.
    EnterWithInventory();
    EXPECT_NE(mode->GetViewer(), nullptr);
    manager->SetViewer(nullptr);
}

} // namespace
} // namespace gameeditortest
