/*
 * Shows a grid of colour cells from a UI layout and announces a clicked one through the message
 * server. Setup finds the cells by id, colours them by grid position and records their places in
 * the layout. Fit scales those places to the window, and PlaceMark then frames the selected cell,
 * so it has to follow Fit. The selection is a cell index, -1 for the default cell or -2 for none.
 * DropLayout returns all of this to the empty state, both before a new Setup and at Shutdown.
 */
#include "ui/windows/editor/UIColourPicker.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "ui/windows/IUILayouts.h"

#include <algorithm>
#include <cmath>

namespace OV::Editor {

namespace {

// One colour channel of the HSL conversion: it rises from p to q over the first sixth of the
// circle, stays at q until one half and falls back to p at two thirds. Subtracting the floor wraps
// t into 0..1, so -1/3 becomes 2/3.
double HueChannel(double p, double q, double t)
{
    t -= std::floor(t);
    if (t < 1.0 / 6.0)
        return p + (q - p) * 6.0 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3.0)
        return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

// 0..1 to a byte: floor(256 x), 255 at most.
uint32_t Byte(double value)
{
    return uint32_t(std::clamp(std::floor(value * 256.0), 0.0, 255.0));
}

uint32_t Pack(double r, double g, double b)
{
    // The top byte is full alpha; red, green and blue follow at the shifts that SetNearestChoice
    // reads back.
    return 0xFF000000u | Byte(r) << 16 | Byte(g) << 8 | Byte(b);
}

float Channel(uint32_t argb, int shift)
{
    return float(argb >> shift & 0xFFu) / 255.0f;
}

} // namespace

uint32_t cUIColourPicker::ChoiceColour(int32_t column, int32_t row, int32_t columns, int32_t rows)
{
    if (column <= 0)
    {
        // The first column is a grey ramp: three rows give 1, 0.5 and 0 from top to bottom. A
        // single row is white.
        const double grey = rows > 1 ? double(rows - 1 - row) / double(rows - 1) : 1.0;
        return Pack(grey, grey, grey);
    }
    // Dividing by columns - 1 keeps the last hue below 1, which would repeat the red of hue 0: 13
    // columns give hues 0, 1/12 up to 11/12.
    const double hue = columns > 1 ? double(column - 1) / double(columns - 1) : 0.0;
    // The divisor rows + 1 keeps pure white and black out of the coloured columns: three rows give
    // 0.75, 0.5 and 0.25.
    const double lightness = double(rows - row) / double(rows + 1);
    // HSL at full saturation.
    const double q = lightness < 0.5 ? lightness * 2.0 : 1.0;
    // p and q are the lowest and highest channel values: lightness 0.75 gives 0.5 and 1, lightness
    // 0.25 gives 0 and 0.5.
    const double p = 2.0 * lightness - q;
    return Pack(HueChannel(p, q, hue + 1.0 / 3.0), HueChannel(p, q, hue), HueChannel(p, q, hue - 1.0 / 3.0));
}

cUIColourPicker::cUIColourPicker(IUIWindow* window, IUILayouts* layouts) : mpWindow(window), mpLayouts(layouts)
{
    if (mpWindow)
        mpWindow->AddRef();
}

cUIColourPicker::~cUIColourPicker()
{
    Shutdown();
}

void cUIColourPicker::Release()
{
    if (--mRefCount == 0)
        delete this;
}

uint32_t cUIColourPicker::GetChoiceColour(int32_t index) const
{
    return index >= 0 && index < int32_t(mCells.size()) ? mCells[size_t(index)].mColour : 0;
}

void cUIColourPicker::Setup(uint32_t layoutId, uint32_t pageValue)
{
    // Also resets the grid size and the selection, which would otherwise carry over into the new
    // layout.
    DropLayout();
    mPageValue = pageValue;
    if (!mpWindow || !mpLayouts)
        return;
    mpLayout = mpLayouts->CreateLayout("OV_UI");
    if (!mpLayout || !mpLayout->Load(layoutId, kLayoutType, kLayoutGroup, true, kLayerWindow))
    {
        DropLayout();
        return;
    }
    mpLayout->AttachToParent(mpWindow, false, kLayerWindow);
    mpRoot = mpLayout->FindWindowByID(kRootWindow, true);
    mpMark = mpLayout->FindWindowByID(kMarkWindow, true);
    if (mpMark)
        mpMark->SetFlag(kIgnoresMouse, true);

    // Cells are collected first because a cell's colour depends on the final column and row
    // counts, known only after the whole scan.
    struct sFound
    {
        IUIWindow* mpWindow;
        int32_t mColumn;
        int32_t mRow;
    };
    std::vector<sFound> found;
    // Ids run 16 to a row, so row 2, column 3 is kCellBase + 35. Missing ids are skipped, so a
    // layout may leave gaps.
    for (int32_t row = 0; row < kMaxSide; ++row)
        for (int32_t column = 0; column < kMaxSide; ++column)
            if (IUIWindow* cell = mpLayout->FindWindowByID(kCellBase + uint32_t(16 * row + column), true))
            {
                found.push_back({cell, column, row});
                mColumns = std::max(mColumns, column + 1);
                mRows = std::max(mRows, row + 1);
            }
    float low[2] = {1e30f, 1e30f};
    float high[2] = {0.0f, 0.0f};
    // Shared by grid and default cells: keeps the layout place, widens the bounds, fills the
    // window and registers for its clicks. DropLayout removes the procedure again.
    const auto take = [&](sCell& cell, IUIWindow* window, uint32_t colour) {
        cell.mpWindow = window;
        window->GetArea(cell.mArea);
        low[0] = std::min(low[0], cell.mArea[0]);
        low[1] = std::min(low[1], cell.mArea[1]);
        high[0] = std::max(high[0], cell.mArea[2]);
        high[1] = std::max(high[1], cell.mArea[3]);
        window->SetFillColor(colour);
        window->AddWindowProcedure(this);
    };
    for (const sFound& place : found)
    {
        sCell& cell = mCells.emplace_back();
        cell.mColour = ChoiceColour(place.mColumn, place.mRow, mColumns, mRows);
        take(cell, place.mpWindow, cell.mColour);
    }
    if (IUIWindow* window = mpLayout->FindWindowByID(kDefaultCell, true))
    {
        take(mDefault, window, mDefaultColour);
        mHasDefault = true;
    }
    if (!mCells.empty() || mHasDefault)
    {
        // Adding the low edge assumes a right margin as wide as the left: cells from 10 to 190
        // give an extent of 200.
        mExtent[0] = high[0] + low[0];
        mExtent[1] = high[1] + low[1];
    }
    Fit();
    PlaceMark();
}

void cUIColourPicker::PlaceCell(sCell& cell, float sx, float sy)
{
    // Scales the stored layout place and not the current one, so repeated resizing does not add up
    // rounding errors.
    const float area[4] = {std::round(cell.mArea[0] * sx), std::round(cell.mArea[1] * sy),
                           std::round(cell.mArea[2] * sx), std::round(cell.mArea[3] * sy)};
    cell.mpWindow->SetArea(area);
}

// Scales the layout's places to the window's size.
void cUIColourPicker::Fit()
{
    // An extent of 0 means that no cells were found, and would be divided by below.
    if (!mpWindow || mExtent[0] <= 0.0f || mExtent[1] <= 0.0f)
        return;
    float area[4];
    mpWindow->GetArea(area);
    const float width = area[2] - area[0];
    const float height = area[3] - area[1];
    if (mpRoot)
    {
        const float fill[4] = {0.0f, 0.0f, width, height};
        mpRoot->SetArea(fill);
    }
    // An extent of 200 in a window 300 wide gives 1.5, which moves a cell edge from 10 to 15.
    const float sx = width / mExtent[0];
    const float sy = height / mExtent[1];
    for (sCell& cell : mCells)
        PlaceCell(cell, sx, sy);
    if (mHasDefault)
        PlaceCell(mDefault, sx, sy);
}

void cUIColourPicker::PlaceMark()
{
    if (!mpMark)
        return;
    const sCell* cell = mSelected == -1 && mHasDefault                           ? &mDefault
                        : mSelected >= 0 && mSelected < int32_t(mCells.size()) ? &mCells[size_t(mSelected)]
                                                                                 : nullptr;
    if (!cell)
    {
        mpMark->SetFlag(1, false);
        return;
    }
    float area[4];
    // Reads the place that Fit has just set, not the one stored from the layout.
    cell->mpWindow->GetArea(area);
    const float around[4] = {area[0] - kMarkOutset, area[1] - kMarkOutset, area[2] + kMarkOutset,
                             area[3] + kMarkOutset};
    mpMark->SetArea(around);
    mpMark->SetFlag(1, true);
}

void cUIColourPicker::SetEnabled(bool enabled)
{
    mEnabled = enabled;
    if (mpRoot)
        mpRoot->SetFlag(1, enabled);
}

void cUIColourPicker::SetColour(const float rgb[3])
{
    // Kept even without a default cell, since the next Setup fills that cell with it.
    mDefaultColour = Pack(rgb[0], rgb[1], rgb[2]);
    if (mHasDefault)
        mDefault.mpWindow->SetFillColor(mDefaultColour);
}

// Moves the mark without sending a message; only clicks announce a colour.
void cUIColourPicker::Select(int32_t index)
{
    mSelected = index;
    PlaceMark();
}

void cUIColourPicker::SetDefaultChoice()
{
    Select(-1);
}

// Compares squared distances in RGB, which order the same as true distances. On a tie the earlier
// cell wins, and without cells the selection stays as it was.
void cUIColourPicker::SetNearestChoice(const float rgb[3])
{
    int32_t best = -2;
    float bestDistance = 0.0f;
    for (size_t i = 0; i < mCells.size(); ++i)
    {
        const uint32_t colour = mCells[i].mColour;
        const float dr = Channel(colour, 16) - rgb[0];
        const float dg = Channel(colour, 8) - rgb[1];
        const float db = Channel(colour, 0) - rgb[2];
        const float distance = dr * dr + dg * dg + db * db;
        if (best == -2 || distance < bestDistance)
        {
            best = int32_t(i);
            bestDistance = distance;
        }
    }
    if (best != -2)
        Select(best);
}

void cUIColourPicker::SetScreenArea(const float area[4])
{
    if (!mpWindow)
        return;
    mpWindow->SetScreenArea(area);
    Fit();
    PlaceMark();
}

void cUIColourPicker::Update(float elapsed)
{
    (void)elapsed;
}

bool cUIColourPicker::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    if (!mEnabled || message.mType != kMouseDown || message.mButton != kLeftButton)
        return false;
    if (mHasDefault && window == mDefault.mpWindow)
    {
        // The selection is updated before sending, so receivers find the picker in its new state.
        // Sending comes last because its closing Release may destroy the picker.
        Select(-1);
        Send(-1);
        return true;
    }
    for (size_t i = 0; i < mCells.size(); ++i)
        if (window == mCells[i].mpWindow)
        {
            Select(int32_t(i));
            Send(int32_t(i));
            return true;
        }
    return false;
}

void cUIColourPicker::Send(int32_t index)
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
        return;
    const uint32_t colour = index < 0 ? mDefaultColour : mCells[size_t(index)].mColour;
    AddRef(); // the message names the picker while it is delivered
    // The second argument is 1 for the default cell and 0 for a grid cell. The local reference
    // keeps the message alive until Send has returned.
    auto* message = new cColourPickedMessage(this, index < 0 ? 1u : 0u, colour);
    message->AddRef();
    server->Send(kMsgColourPicked, message);
    message->Release();
    Release();
}

void cUIColourPicker::DropLayout()
{
    // The procedures come off before the layout is unloaded, while the cell windows are still
    // there.
    for (sCell& cell : mCells)
        cell.mpWindow->RemoveWindowProcedure(this);
    if (mHasDefault)
        mDefault.mpWindow->RemoveWindowProcedure(this);
    mCells.clear();
    mDefault = sCell();
    mHasDefault = false;
    mpRoot = nullptr;
    mpMark = nullptr;
    mColumns = mRows = 0;
    mSelected = -2;
    mExtent[0] = mExtent[1] = 0.0f;
    if (mpLayout)
    {
        mpLayout->Unload();
        mpLayout->Release();
        mpLayout = nullptr;
    }
}

// Can run twice, as the destructor calls it again: the second pass finds no cells, layout or
// window. With the window gone, Setup and SetScreenArea no longer place anything.
void cUIColourPicker::Shutdown()
{
    DropLayout();
    mEnabled = false;
    if (mpWindow)
        mpWindow->Release();
    mpWindow = nullptr;
}

} // namespace OV::Editor
