/*
 * Runs a web view layer against a headless web engine and two recording pipelines, so that its
 * effects can be read back as plain data. SetUp installs a mode manager and both pipelines. A test
 * then builds a WebLayer, typically calls Create and Show, feeds it input, and checks the options
 * the pipelines recorded, the mode manager's listener list and the engine's call log. The layer
 * lives inside the test body, so it is gone before TearDown takes the pipelines and the mode
 * manager away.
 */
#include "graphics/renderers/weblayer/WebLayer.h"

#include "graphics/renderers/scene/tests/RecordingPipeline.h"
#include "graphics/renderers/scene/tests/SceneFixture.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/IAppMode.h"
#include "compat/webengine/HeadlessWebEngine.h"
#include "web/webkit/WebKitHost.h"
#include "web/webkit/WebView.h"
#include "testing/paths/TestPaths.h"

#include <algorithm>
#include <string>

namespace {

// A mode that does nothing, with success as the result of the steps that return one. The count
// starts at 0 and Release deletes the object when it falls back to 0, so an instance has to come
// from new and needs a holder that calls AddRef first.
class PlainMode final : public IAppMode
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        const int32_t count = --mRefs;
        if (count == 0)
            delete this;
        return count;
    }
    bool Initialize() override { return true; }
    bool PostInitialize(AppModeManager*) override { return true; }
    bool Shutdown() override { return true; }
    bool Enter() override { return true; }
    void Exit() override {}

private:
    int32_t mRefs = 0;
};

class WebLayerTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        SetWebEngineLibraryPath(QmTest::TestPath("QM_WEB_ENGINE_LIBRARY"));
        SetWebKitHostServices({});
        mModes = new AppModeManager;
        SetModeManager(mModes);
        mMaterials->SetPipeline(WebLayer::kGamePipelineId, &mGame);
        mMaterials->SetPipeline(WebLayer::kFrontEndPipelineId, &mFrontEnd);
    }
    void TearDown() override
    {
        // The pipelines are members of the fixture, so the material side has to let go of their
        // addresses before the fixture is destroyed.
        mMaterials->SetPipeline(WebLayer::kGamePipelineId, nullptr);
        mMaterials->SetPipeline(WebLayer::kFrontEndPipelineId, nullptr);
        // The registered manager is cleared before the reference is dropped, so that nothing can
        // look up a manager that may just have been deleted.
        SetModeManager(nullptr);
        mModes->Release();
        SceneFixture::TearDown();
    }
    ZoWebKit::HeadlessWebEngine& Engine() { return static_cast<ZoWebKit::HeadlessWebEngine&>(*GetWebKitHost().Engine()); }
    // The engine's input calls (keys, mouse, wheel) since the log was cleared.
    std::vector<std::string> InputCalls()
    {
        std::vector<std::string> calls;
        // rfind with position 0 can match at the start of the line and nowhere else, so it works
        // as a prefix test. "Mouse" has no bracket and so takes in MouseButton and whatever else
        // begins with it.
        for (const std::string& line : Engine().CallLog())
            if (line.rfind("Key(", 0) == 0 || line.rfind("Mouse", 0) == 0 || line.rfind("Wheel(", 0) == 0)
                calls.push_back(line);
        return calls;
    }
    // Puts the mode manager in a mode of the id.
    void EnterMode(uint32_t id)
    {
        mModes->AddMode(new PlainMode, id, "mode");
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(mModes->SetModeById(id));
    }

    AppModeManager* mModes = nullptr;
    RecordingPipeline mGame;
    RecordingPipeline mFrontEnd;
};

TEST_F(WebLayerTest, CreateCentresTheViewOnTheBackBuffer)
{
    WebLayer layer;
    EXPECT_EQ(GetWebLayer(), &layer);
    layer.Create();
    ASSERT_NE(layer.GetWebView(), nullptr);
    cWebView* view = layer.GetWebView();
    EXPECT_EQ(view->Width(), 800);
    EXPECT_EQ(view->Height(), 600);
    EXPECT_STREQ(view->GetName(), "WebLayer");
    EXPECT_NE(view->EngineView(), nullptr);
    // (1280 - 800) / 2, (720 - 600) / 2: the view picks (240, 60) as its page corner.
    int32_t x = -1, y = -1;
    EXPECT_TRUE(view->Pick(240.0f, 60.0f, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(view->Pick(239.5f, 60.0f, x, y));

    // (1280 - 400) / 2 + 10, (720 - 300) / 2 - 10.
    layer.SetCentred(400, 300, 10, -10);
    EXPECT_EQ(view->Width(), 400);
    EXPECT_EQ(view->Height(), 300);
    EXPECT_TRUE(view->Pick(450.0f, 200.0f, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(view->Pick(449.5f, 200.0f, x, y));
}

TEST_F(WebLayerTest, MouseMovesHitTheViewsRectangleOnly)
{
    WebLayer layer;
    layer.Create();
    layer.Show(true);
    // The rectangle is half open: x runs from 240 up to but not including 240 + 800 = 1040, y from
    // 60 up to 60 + 600 = 660.
    struct Case
    {
        float x, y;
        bool inside;
    } cases[] = {
        {240.0f, 60.0f, true},    // left and top edges
        {1039.0f, 659.0f, true},  // last pixel
        {1040.0f, 300.0f, false}, // right edge: position + width
        {500.0f, 660.0f, false},  // bottom edge
        {239.9f, 300.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer.OnMouseMove(c.x, c.y, 0), c.inside) << c.x << "," << c.y;
}

TEST_F(WebLayerTest, ShowingTwiceRegistersOnceAndSetsTheGamePipelinesOptionOnce)
{
    WebLayer layer;
    layer.Create();
    layer.Show(true);
    layer.Show(true);
    // The size is asserted first, since the next check indexes the list and must not run on an
    // empty one.
    ASSERT_EQ(mGame.mSet.size(), 1u);
    EXPECT_EQ(mGame.mSet[0], std::make_pair(WebLayer::kOptionDrawWebView, true));
    EXPECT_TRUE(mFrontEnd.mSet.empty());
    ASSERT_EQ(mModes->GetListCount(), 1);
    EXPECT_EQ(mModes->GetListData()[0], layer.Listener());
    EXPECT_TRUE(layer.IsVisible());
    EXPECT_TRUE(layer.GetWebView()->IsVisible());

    layer.Show(false);
    layer.Show(false);
    ASSERT_EQ(mGame.mSet.size(), 2u);
    EXPECT_EQ(mGame.mSet[1], std::make_pair(WebLayer::kOptionDrawWebView, false));
    EXPECT_EQ(mModes->GetListCount(), 0);
    EXPECT_FALSE(layer.GetWebView()->IsVisible());
}

TEST_F(WebLayerTest, TheFrontEndModeSwitchesTheFrontEndPipeline)
{
    EnterMode(WebLayer::kFrontEndModeId);
    WebLayer layer;
    layer.Create();
    layer.Show(true);
    ASSERT_EQ(mFrontEnd.mSet.size(), 1u);
    EXPECT_EQ(mFrontEnd.mSet[0], std::make_pair(WebLayer::kOptionDrawWebView, true));
    EXPECT_TRUE(mGame.mSet.empty());
}

TEST_F(WebLayerTest, InputWhileHiddenReachesOnlyOnInput)
{
    WebLayer layer;
    layer.Create();
    Engine().ClearCallLog();
    EXPECT_FALSE(layer.OnKey(65, 0));
    EXPECT_FALSE(layer.OnKeyEvent(65, 0));
    EXPECT_FALSE(layer.OnMouseButton(1000, 300.0f, 100.0f, 0));
    EXPECT_FALSE(layer.OnMouseButton2(1000, 300.0f, 100.0f, 0));
    EXPECT_FALSE(layer.OnMouseMove(300.0f, 100.0f, 0));
    EXPECT_FALSE(layer.OnMouseWheel(120, 300.0f, 100.0f, 0));
    EXPECT_FALSE(layer.Listener()->OnChar('a'));
    EXPECT_TRUE(InputCalls().empty());
    // OnInput passes the character on while the layer is hidden, unlike the calls above; 'b' is
    // the 98 in the logged line.
    layer.OnInput('b');
    EXPECT_EQ(InputCalls(), (std::vector<std::string>{"Key(98,char,down,)"}));
}

TEST_F(WebLayerTest, VisibleInputReachesTheView)
{
    WebLayer layer;
    layer.Create();
    layer.Show(true);
    Engine().ClearCallLog();
    EXPECT_TRUE(layer.OnMouseButton(1000, 300.0f, 100.0f, 0));
    EXPECT_TRUE(layer.OnKey(65, 0));
    EXPECT_TRUE(layer.OnKeyEvent(65, 0));
    EXPECT_TRUE(layer.OnMouseButton2(1000, 300.0f, 100.0f, 0));
    // The character comes in through the mode manager here, so it arrives only if Show put the
    // layer's listener in its list.
    EXPECT_TRUE(mModes->DispatchCharacter('c'));
    const std::vector<std::string> calls = InputCalls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& l) { return l.rfind("MouseButton(", 0) == 0; }), 2);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Key(99,char,down,)"), calls.end());
}

TEST_F(WebLayerTest, EveryOperationWithoutAViewDoesNothing)
{
    // Create is not called, so the layer has no view; Show has to leave the visible state, the
    // pipeline option and the listener list untouched.
    WebLayer layer;
    layer.SetRect(1, 2, 3, 4);
    layer.SetCentred(400, 300, 0, 0);
    layer.Show(true);
    layer.Update();
    layer.OnInput('a');
    EXPECT_FALSE(layer.IsVisible());
    EXPECT_TRUE(mGame.mSet.empty());
    EXPECT_EQ(mModes->GetListCount(), 0);
    EXPECT_FALSE(layer.OnKey(65, 0));
    EXPECT_FALSE(layer.OnMouseMove(300.0f, 100.0f, 0));
    EXPECT_EQ(layer.GetView(), nullptr);
    layer.Destroy();
}

TEST_F(WebLayerTest, TheHubsFaceMakesShowsAndRemovesTheView)
{
    // The layer is on the heap because it is deleted through the interface pointer. GetWebLayer
    // returning null afterwards shows that the WebLayer destructor ran, not just the interface's.
    auto* layer = new WebLayer;
    IWebLayer* hub = layer;
    hub->Start();
    EXPECT_EQ(hub->GetView(), layer->GetWebView());
    layer->Show(true);
    hub->Stop();
    EXPECT_FALSE(layer->IsVisible());
    hub->Shutdown();
    EXPECT_EQ(hub->GetView(), nullptr);
    delete hub;
    EXPECT_EQ(GetWebLayer(), nullptr);
}

} // namespace
