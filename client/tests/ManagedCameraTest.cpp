#include "client/cameras/ManagedCamera.h"
#include "client/cameras/CameraManager.h"
#include "client/tests/support/CameraDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

Log* gLog = nullptr;

// Logs its updates and activation; handles every mouse press.
class cPressController final : public ICameraController
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        if (--mRefCount > 0)
            return mRefCount;
        gLog->push_back("released");
        delete this;
        return 0;
    }
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override { return false; }
    void* Cast(uint32_t id) override { return id == kCameraControllerInterfaceId ? this : nullptr; }
    void Snap(uint32_t) override {}
    bool OnKeyDown(uint32_t, uint32_t) override { return true; }
    bool OnKeyUp(uint32_t, uint32_t) override { return true; }
    bool OnMouseDown(uint32_t button, float, float, uint32_t) override
    {
        gLog->push_back("down " + std::to_string(button));
        return true;
    }
    bool OnMouseUp(uint32_t, float, float, uint32_t) override { return true; }
    bool OnMouseMove(float, float, uint32_t) override { return true; }
    bool OnMouseWheel(int32_t, float, float, uint32_t) override { return true; }
    bool Initialize(cCameraManager*) override { return true; }
    bool Shutdown() override
    {
        gLog->push_back("shutdown");
        return true;
    }
    void Activate() override { gLog->push_back("activate"); }
    void Deactivate() override { gLog->push_back("deactivate"); }
    void SetHold(bool) override {}
    void Update(uint32_t ms, IViewer*) override { gLog->push_back("update " + std::to_string(ms)); }
    bool Save(Zo::IO::IStream*) override { return false; }
    bool Load(Zo::IO::IStream*) override { return false; }
    cPropertyList* GetPropertyList() override { return nullptr; }
    void ReadProperties() override {}
    float* GetFocus(float out[3]) override
    {
        out[0] = out[1] = out[2] = 0;
        return out;
    }
    float* GetViewPoint(float out[3]) override { return GetFocus(out); }

private:
    int32_t mRefCount = 0;
};

ICameraController* MakePressController(cPropertyList*)
{
    return new cPressController;
}
ICameraController* MakeNothing(cPropertyList*)
{
    return nullptr;
}

class ManagedCameraTest : public ::testing::Test
{
protected:
    void SetUp() override { gLog = &mLog; }
    void TearDown() override { gLog = nullptr; }
    Log mLog;
};

TEST_F(ManagedCameraTest, DrivesItsControllerOnlyWithAViewAndTakesInputOnlyUnderControl)
{
    cManagedCameras cameras;
    IManagedCamera* camera = cameras.CreateCamera();
    ASSERT_NE(camera, nullptr);
    camera->SetName("swatchcamera");
    EXPECT_FALSE(camera->RegisterControllerFactory(0x00FCC521u, &MakeNothing));
    EXPECT_FALSE(camera->HasController());
    ASSERT_TRUE(camera->RegisterControllerFactory(0x00FCC521u, &MakePressController));
    camera->Activate();
    EXPECT_TRUE(camera->HasController());
    EXPECT_EQ(mLog, (Log{"activate"}));

    camera->Update(16);
    EXPECT_FALSE(camera->HasView());
    EXPECT_EQ(mLog.size(), 1u); // no view, no update

    cRecordingViewer viewer;
    static_cast<cManagedCamera*>(camera)->SetViewer(&viewer);
    EXPECT_TRUE(camera->HasView());
    camera->Update(16);
    EXPECT_EQ(mLog.back(), "update 16");

    EXPECT_TRUE(camera->OnMouseDown(1000, 1, 2, 0));
    EXPECT_EQ(mLog.back(), "down 1000");
    camera->SetControl(false);
    EXPECT_FALSE(camera->OnMouseDown(1002, 1, 2, 0));
    EXPECT_EQ(mLog.back(), "down 1000");

    camera->Shutdown();
    camera->Shutdown();
    EXPECT_EQ(std::count(mLog.begin(), mLog.end(), "released"), 1);
    EXPECT_FALSE(camera->HasController());
    camera->Release();
}

} // namespace
