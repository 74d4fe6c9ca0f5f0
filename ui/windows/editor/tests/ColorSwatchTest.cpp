// Expected colours worked out with Python's colorsys (rgb_to_hls for the hue of the byte
// channels, hsv_to_rgb for the cells and the hue swatches).
#include "ui/windows/editor/ColorSwatch.h"
#include "ui/windows/editor/ColorSwatchRow.h"

#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/testing/LayoutTestEnvironment.h"
#include "ui/windows/testing/PropertyListFakes.h"
#include "ui/windows/widgets/Tooltips.h"

#include "app/kernel/AppServiceTables.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "ui/controls/framework/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Zo::AxlWin;
using OV::Editor::cColorSwatch;
using OV::Editor::cColorSwatchRow;
using UIWindowsTesting::cPropertyListStore;

// One received pick. The members do not follow the message's parameters: the row pointer is
// parameter 1 but comes last here, so the braces that fill a record must keep this order.
struct sPicked
{
    uint32_t mColour, mOwner, mCustom;
    int32_t mRowIndex;
    void* mpRow;
};

class cPickRecorder final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        // The cast is unchecked. It holds because SetUp registers this handler for
        // kMsgColorSwatchPicked alone; adding it for a message of another class would break it.
        auto* basic = static_cast<OV::MessageBasicRC*>(message);
        mPicks.push_back({basic->GetUInt32(0), basic->GetUInt32(2), basic->GetUInt32(3), basic->GetInt32(4),
                          basic->GetPointer(1)});
        return true;
    }
    std::vector<sPicked> mPicks;
};

void ExpectColour(const float* actual, float r, float g, float b)
{
    EXPECT_NEAR(actual[0], r, 1e-5f);
    EXPECT_NEAR(actual[1], g, 1e-5f);
    EXPECT_NEAR(actual[2], b, 1e-5f);
}

// Builds a row in a 240 x 20 window against a property store and a message server of its own. Both
// are reached through globals, so they are installed before a row is built and taken out in
// TearDown. A test changes Tuning() first and then calls Build, which reads it.
class ColorSwatches : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPropertyManager(&mProperties);
        mProperties.List(cColorSwatchRow::kDefaultTuning, cColorSwatchRow::kTuningGroup);
        mpBeforeServer = Zo::Messaging::SetMessageServer(&mServer);
        mServer.Init();
        mServer.AddHandler(&mPicks, OV::Editor::kMsgColorSwatchPicked);
        mpRowWindow = CreateUIWindow(mEnv.mpMain);
        mpRowWindow->SetArea({0, 0, 240, 20});
        mpRow = new cColorSwatchRow;
        mpRow->AddRef();
    }
    void TearDown() override
    {
        // The row is emptied and released first, while its window, the message server and the
        // property manager are still in place.
        mpRow->Clear();
        mpRow->Release();
        mServer.Shutdown();
        Zo::Messaging::SetMessageServer(mpBeforeServer);
        SetPropertyManager(nullptr);
    }
    cPropertyList& Tuning() { return mProperties.List(cColorSwatchRow::kDefaultTuning, cColorSwatchRow::kTuningGroup); }
    void Build() { mpRow->Build(mpRowWindow, 0x77, cColorSwatchRow::kDefaultTuning); }
    cColorSwatch* Swatch(size_t k) const { return mpRow->GetSwatches()[k]; }
    void Send(cColorSwatch* swatch, uint32_t type, uint32_t button = 1000)
    {
        WinMessage m = MakeMessage(type, swatch->GetWindow());
        m.SetUInt(3, button);
        mEnv.mManager.SendMessage(m, false);
    }
    // Puts the pointer over a window as far as the swatch can tell: a focus change with 1 in
    // parameter 0 and the window under the pointer in parameter 3. Hover time then grows through
    // Update.
    void PointAt(cColorSwatch* swatch, IWindow* under)
    {
        WinMessage m = MakeMessage(kMsgFocusChanged, swatch->GetWindow());
        m.SetUInt(0, 1).SetPointer(3, under);
        mEnv.mManager.SendMessage(m, false);
    }

    UIWindowsTesting::cLayoutTestEnvironment mEnv;
    cPropertyListStore mProperties;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mpBeforeServer = nullptr;
    cPickRecorder mPicks;
    IWindow* mpRowWindow = nullptr;
    cColorSwatchRow* mpRow = nullptr;
};

} // namespace

// Pins the grid's colour rule and the packing without a window. In {2, 3} the saturation is 3/5
// and the value 2/5, so red is 0.4 and blue 0.4 x (1 - 0.6) = 0.16.
TEST(ColorSwatchColours, GridCellsAndPacking)
{
    const cColorSwatch::sTuning tuning;
    struct Case
    {
        int32_t i, j;
        float r, g, b;
    };
    // colorsys: hue of (255, 127, 0), saturation (i + 1) / 5, value 1 - j / 5.
    const Case cases[] = {{0, 0, 1.0f, 0.8996078f, 0.8f},
                          {4, 0, 1.0f, 0.4980392f, 0.0f},
                          {2, 3, 0.4f, 0.2795294f, 0.16f},
                          {4, 4, 0.2f, 0.0996078f, 0.0f},
                          {1, 2, 0.6f, 0.4795294f, 0.36f}};
    // The base is cut to byte channels before its hue is found: 0.5 x 255 = 127.5 becomes 127,
    // which gives the green 127/255 = 0.4980392 in cell {4, 0}. PackColour differs, as it rounds
    // the same 127.5 up to 128.
    const float orange[3] = {1.0f, 0.5f, 0.0f};
    for (const Case& c : cases) {
        float out[3];
        cColorSwatch::GridColour(orange, c.i, c.j, tuning, out);
        ExpectColour(out, c.r, c.g, c.b);
    }
    // A grey base: a ramp from black to white, column by column.
    const float grey[3] = {0.3f, 0.3f, 0.3f};
    float out[3];
    cColorSwatch::GridColour(grey, 0, 0, tuning, out);
    ExpectColour(out, 0, 0, 0);
    cColorSwatch::GridColour(grey, 4, 4, tuning, out);
    ExpectColour(out, 1, 1, 1);
    // The ramp's position is 5i + j out of 24 steps, here 5 x 1 + 2 = 7. The base's own 0.3 plays
    // no part.
    cColorSwatch::GridColour(grey, 1, 2, tuning, out);
    ExpectColour(out, 7.0f / 24.0f, 7.0f / 24.0f, 7.0f / 24.0f);

    const float cream[3] = {1.0f, 0.94f, 0.83f};  // 239.7 and 211.65 round up
    const float wide[3] = {-0.5f, 2.0f, 0.5f};    // clamped; 127.5 rounds up
    EXPECT_EQ(cColorSwatch::PackColour(cream), 0xFFFFF0D4u);
    EXPECT_EQ(cColorSwatch::PackColour(wide), 0xFF00FF80u);
}

// The default tuning gives ten swatches from the colour list, then the neutral one at index 10 and
// the custom one at 11. Index 0 is white; the hues start at index 1, where 1/11 of a turn makes
// the green 6/11 = 0.5454545.
TEST_F(ColorSwatches, TenHuesThenTheNeutralAndTheCustomSwatch)
{
    Build();
    ASSERT_EQ(mpRow->GetSwatches().size(), 12u);
    ExpectColour(Swatch(0)->GetBaseColour(), 1, 1, 1);
    // colorsys.hsv_to_rgb(k / 11, 1, 1).
    ExpectColour(Swatch(1)->GetBaseColour(), 1, 0.5454545f, 0);
    ExpectColour(Swatch(2)->GetBaseColour(), 0.9090909f, 1, 0);
    ExpectColour(Swatch(3)->GetBaseColour(), 0.3636364f, 1, 0);
    ExpectColour(Swatch(10)->GetBaseColour(), 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(Swatch(11)->IsCustom());
    EXPECT_EQ(Swatch(11)->GetRowIndex(), 11);
    // Slots of 240 / 12 with a gap of a tenth of that: 2 between slots 218 / 12 wide.
    const WinRect second = Swatch(1)->GetWindow()->GetArea();
    EXPECT_NEAR(second.mLeft, 218.0f / 12.0f + 2.0f, 1e-4f);
    EXPECT_NEAR(second.mRight - second.mLeft, 218.0f / 12.0f, 1e-4f);
    EXPECT_FALSE(mpRowWindow->GetFlags() & kWinVisible);
    // Tooltips on the hue and neutral swatches, none on the custom one; without a string table
    // the placeholder text shows.
    auto* tooltip = static_cast<OV::UI::cOVUITooltipWinProc*>(
        FindWinProc(Swatch(10)->GetWindow(), OV::UI::kIID_TooltipWinProc));
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(tooltip->GetText(), u"Color swatch Placeholder");
    EXPECT_NE(FindWinProc(Swatch(0)->GetWindow(), OV::UI::kIID_TooltipWinProc), nullptr);
    EXPECT_EQ(FindWinProc(Swatch(11)->GetWindow(), OV::UI::kIID_TooltipWinProc), nullptr);
    // No popup size: an empty popup.
    const WinRect popup = Swatch(1)->GetPopup()->GetArea();
    EXPECT_EQ(popup.mRight - popup.mLeft, 0.0f);
}

// The neutral and custom swatches do not come from the colour list, so both must be switched off
// as well before the row is empty. SelectNearest then has nothing to fall back on and leaves the
// selection null.
TEST_F(ColorSwatches, EmptyColourListBuildsNothing)
{
    cPropertyList::SetArrayFloat(&Tuning(), cColorSwatchRow::kPropColours, 0, nullptr);
    ZoVariant empty;
    empty.Assign(kVariantTypeColorRGB, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, nullptr, 12, 0);
    Tuning().SetProperty(cColorSwatchRow::kPropColours, empty);
    cPropertyListStore::SetBool(Tuning(), cColorSwatchRow::kPropNeutral, false);
    cPropertyListStore::SetBool(Tuning(), cColorSwatchRow::kPropCustom, false);
    Build();
    EXPECT_TRUE(mpRow->GetSwatches().empty());
    const float colour[3] = {0.2f, 0.4f, 0.6f};
    mpRow->SelectNearest(colour);
    EXPECT_EQ(mpRow->GetSelected(), nullptr);
}

// A colour close to a swatch's selects that swatch; one that matches none goes to the neutral
// swatch, which takes it on as both base and current colour.
TEST_F(ColorSwatches, SelectNearestFallsBackOnTheNeutralSwatch)
{
    Build();
    const float yellow[3] = {0.9090909f, 1.0f, 0.001f}; // within 0.01 of swatch 2
    mpRow->SelectNearest(yellow);
    EXPECT_EQ(mpRow->GetSelected(), Swatch(2));
    const float teal[3] = {0.2f, 0.4f, 0.6f};
    mpRow->SelectNearest(teal);
    EXPECT_EQ(mpRow->GetSelected(), Swatch(10));
    ExpectColour(Swatch(10)->GetCurrentColour(), 0.2f, 0.4f, 0.6f);
    ExpectColour(Swatch(10)->GetBaseColour(), 0.2f, 0.4f, 0.6f); // it follows the colour
    ExpectColour(Swatch(11)->GetCurrentColour(), 1.0f, 0.94f, 0.83f);
}

// A click is a pick only if the pointer is known to be over the swatch. The same press and release
// are sent twice: without PointAt they bring no message and no selection, with it exactly one
// pick.
TEST_F(ColorSwatches, ButtonUpWithoutHoverDoesNothing)
{
    Build();
    Send(Swatch(3), kMsgMouseDown);
    Send(Swatch(3), kMsgMouseUp);
    EXPECT_TRUE(mPicks.mPicks.empty());
    EXPECT_EQ(mpRow->GetSelected(), nullptr);

    PointAt(Swatch(3), Swatch(3)->GetWindow());
    mpRow->Update(100);
    EXPECT_GT(Swatch(3)->GetHoverTime(), 0.0f);
    Send(Swatch(3), kMsgMouseDown);
    Send(Swatch(3), kMsgMouseUp);
    ASSERT_EQ(mPicks.mPicks.size(), 1u);
    EXPECT_EQ(mPicks.mPicks[0].mColour, cColorSwatch::PackColour(Swatch(3)->GetCurrentColour()));
    EXPECT_EQ(mPicks.mPicks[0].mOwner, 0x77u);
    EXPECT_EQ(mPicks.mPicks[0].mCustom, 0u);
    EXPECT_EQ(mPicks.mPicks[0].mRowIndex, 3);
    EXPECT_EQ(mPicks.mPicks[0].mpRow, mpRow);
    EXPECT_EQ(mpRow->GetSelected(), Swatch(3));
}

// The two updates hold the press for 500, past the 300 at which a hue swatch has opened its grid
// in the long press test, yet this one stays closed and the release still picks it.
TEST_F(ColorSwatches, CustomSwatchNeverOpensAGridAndPicksAsCustom)
{
    Build();
    cColorSwatch* custom = Swatch(11);
    PointAt(custom, custom->GetWindow());
    Send(custom, kMsgMouseDown);
    mpRow->Update(100);
    mpRow->Update(400); // past the long press
    EXPECT_FALSE(custom->IsExpanded());
    Send(custom, kMsgMouseUp);
    ASSERT_EQ(mPicks.mPicks.size(), 1u);
    EXPECT_EQ(mPicks.mPicks[0].mCustom, 1u);
    EXPECT_EQ(mPicks.mPicks[0].mColour, 0xFFFFF0D4u);
    EXPECT_EQ(mpRow->GetSelected(), custom);
}

TEST_F(ColorSwatches, LongPressOpensTheGridAndACellPaintsItsSwatch)
{
    cPropertyListStore::SetInt32(Tuning(), cColorSwatch::kPropGridSize, 2);
    Tuning().SetProperty(cColorSwatch::kPropPopupSize, ZoVariant(80.0f));
    Build();
    cColorSwatch* swatch = Swatch(1);
    PointAt(swatch, swatch->GetWindow());
    Send(swatch, kMsgMouseDown);
    mpRow->Update(100);
    EXPECT_FALSE(swatch->IsExpanded());
    // The hold is now 100 + 200 = 300. As 100 was too short, the long press time lies above 100
    // and at most at 300.
    mpRow->Update(200);
    ASSERT_TRUE(swatch->IsExpanded());
    ASSERT_EQ(swatch->GetCells().size(), 4u);
    EXPECT_TRUE(swatch->GetPopup()->GetFlags() & kWinVisible);
    const WinRect popup = swatch->GetPopup()->GetArea();
    EXPECT_FLOAT_EQ(popup.mRight - popup.mLeft, 80.0f);
    // Cells are stored column by column: 1 x 2 + 1 = 3.
    cColorSwatch* cell = swatch->GetCells()[3]; // column 1, row 1
    EXPECT_EQ(cell->GetCellIndex(), 3);
    // A cell reports the row index of the swatch it belongs to, here 1, and not its place in the
    // grid, so the pick names the swatch.
    EXPECT_EQ(cell->GetRowIndex(), 1);
    float expected[3];
    cColorSwatch::GridColour(swatch->GetBaseColour(), 1, 1, cColorSwatch::ReadTuning(&Tuning()), expected);
    ExpectColour(cell->GetBaseColour(), expected[0], expected[1], expected[2]);

    // No second press is sent: the button is still down from the swatch.
    PointAt(cell, cell->GetWindow());
    mpRow->Update(100);
    Send(cell, kMsgMouseUp);
    // The grid counts as closed and the swatch has its new colour at once, while the cell is still
    // flying; neither waits for the flight to end.
    EXPECT_FALSE(swatch->IsExpanded());
    EXPECT_TRUE(cell->IsFlying());
    ExpectColour(swatch->GetCurrentColour(), expected[0], expected[1], expected[2]);
    ASSERT_EQ(mPicks.mPicks.size(), 1u);
    EXPECT_EQ(mPicks.mPicks[0].mRowIndex, 1);
    EXPECT_EQ(mPicks.mPicks[0].mColour, cColorSwatch::PackColour(expected));
}
