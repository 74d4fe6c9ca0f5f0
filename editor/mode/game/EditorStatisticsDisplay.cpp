/*
 * Draws a creature's statistics into windows that it looks up by control id on every call, keeping
 * a pointer only to the panel itself. InitStatBars has to come first, because it measures the bar
 * widths and picks up the text colour that the other methods use. ShowStatistics then writes
 * values at once, PreviewStats lays a gain or loss segment along a bar, and Update moves the shown
 * values step by step. The shown, speed and changed arrays belong to the caller and carry the
 * easing from one Update to the next.
 */
#include "editor/mode/game/EditorStatisticsDisplay.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "ui/windows/IUIWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Tolerance for float noise: PreviewStats takes a smaller difference as no change, and Update
// takes a value this close as arrived.
constexpr float kArrived = 1.0f / 65536.0f;

// Passes null through, so lookups can be nested without a check at each level.
IUIWindow* Child(IUIWindow* window, uint32_t id) { return window ? window->FindChild(id) : nullptr; }

std::u16string ValueOfMaximum(float value, float maximum)
{
    // The largest float prints as 39 digits, so two of them with signs, the slash and the
    // terminator need 82 bytes.
    char text[96];
    std::snprintf(text, sizeof text, "%.0f/%.0f", double(value), double(maximum));
    return ConvertToString16(text);
}

void SetText(IUIWindow* window, const std::u16string& text, uint32_t colour)
{
    if (!window)
        return;
    window->SetCaption(text);
    window->SetTextColor(colour);
}

// Unlike SetRight, this and SetSpan do not check for null; callers test the window first.
float Left(IUIWindow* window)
{
    float area[4] = {};
    window->GetArea(area);
    return area[0];
}

void SetRight(IUIWindow* window, float right)
{
    if (!window)
        return;
    float area[4] = {};
    window->GetArea(area);
    area[2] = right;
    window->SetArea(area);
}

void SetSpan(IUIWindow* window, float left, float right)
{
    float area[4] = {};
    window->GetArea(area);
    area[0] = left;
    area[2] = right;
    window->SetArea(area);
}

// Word index / 32, bit index % 32: attribute 37 is bit 5 of word 1. The four words hold indices up
// to 127, which covers kAttributeCount.
bool TestBit(const uint32_t (&bits)[4], uint32_t index) { return (bits[index / 32] >> (index % 32)) & 1u; }
void ClearBit(uint32_t (&bits)[4], uint32_t index) { bits[index / 32] &= ~(1u << (index % 32)); }

} // namespace

// The position in this table is the row number used for the maxima, mFullWidths and kBaseField, so
// reordering it means reordering those too. The label column stays 0 because main rows never read
// it.
const sStatRow cEditorStatisticsDisplay::kMainRows[kMainRowCount] = {
    {4, 0x08DDA1F4U, 0}, {5, 0x08DDBA35U, 0}, {0, 0x08DDBB52U, 0},  {1, 0x08F43DAFU, 0},
    {2, 0x08DDBCCEU, 0}, {10, 0x08F43EA2U, 0}, {7, 0x08F59108U, 0}, {9, 0x08F5910AU, 0},
};

// Not a plain count: row 5 (attribute 10) reads base[8], row 6 (attribute 7) base[5] and row 7
// (attribute 9) base[7], while base[6] is not read.
const int32_t cEditorStatisticsDisplay::kBaseField[kMainRowCount] = {0, 1, 2, 3, 4, 8, 5, 7};

// Table order is stacking order on the panel. Update indexes the shown values and changed bits
// with these attributes unchecked, so each must stay below kAttributeCount; the highest here is
// 111.
const sStatRow cEditorStatisticsDisplay::kBonusRows[kBonusRowCount] = {
    {22, 0x0A401D05U, 0x0A3C7F84U}, {24, 0x0A401D07U, 0x0A3C7D21U}, {26, 0x0A401D08U, 0x0A3C7D22U},
    {50, 0x0A401D09U, 0x0A9F5E13U}, {37, 0x0A401D0BU, 0x0A3C7D26U}, {62, 0x0A401D1BU, 0x0A3C7D24U},
    {27, 0x0A401D24U, 0x0A3C7D2EU}, {35, 0x0A401D0CU, 0x0A3C7D27U}, {52, 0x0A401D0DU, 0x0A3C7D28U},
    {48, 0x0A401D0EU, 0x0A3C7D29U}, {23, 0x0A401D0FU, 0x0A3C7D2FU}, {30, 0x0A401D06U, 0x0A3C7F85U},
    {63, 0x0A401D1CU, 0x0A3C7D2AU}, {64, 0x0A401D1DU, 0x0A961741U}, {65, 0x0A401D1EU, 0x0A9726D4U},
    {66, 0x0A401D1FU, 0x0A9726D7U}, {111, 0x0A401D1FU, 0x0A9726D7U}, {67, 0x0A401D20U, 0x0A3C7D30U},
    {68, 0x0A401D21U, 0x0A3C7D2CU}, {69, 0x0A401D22U, 0x0A3C7D35U}, {70, 0x0A401D23U, 0x0A3C7D36U},
    {71, 0x0A401D25U, 0x0A9F5E0DU}, {72, 0x0A401D29U, 0x0A9F5E10U}, {50, 0x0A401D27U, 0x0A9F5E13U},
    {51, 0x0A401D28U, 0x0A9F5E16U}, {53, 0x0A401D2AU, 0x0A9F5E1CU}, {85, 0x0A401D3EU, 0x0AB07EDFU},
    {86, 0x0A401D3FU, 0x0AB08176U}, {87, 0x0A401D40U, 0x0AB08179U}, {88, 0x0A401D41U, 0x0AB0A3A9U},
    {89, 0x0A401D42U, 0x0AB0A3ACU}, {90, 0x0A401D43U, 0x0AB0A3AEU}, {91, 0x0A401D44U, 0x0AB0A3B1U},
    {92, 0x0A401D45U, 0x0AB1A65CU}, {93, 0x0A401D46U, 0x0AB1A65FU}, {94, 0x0A401D47U, 0x0AB1A662U},
    {95, 0x0A401D48U, 0x0AB1A664U}, {96, 0x0A401D49U, 0x0AB1A667U}, {40, 0x0A401D11U, 0x0A3C7D38U},
    {38, 0x0A401D13U, 0x0A3C7D39U}, {39, 0x0A401D14U, 0x0A3C7D3AU}, {42, 0x0A401D15U, 0x0A3C7D3BU},
    {41, 0x0A401D16U, 0x0A3C7D3CU}, {45, 0x0A401D17U, 0x0A3C7D3DU}, {43, 0x0A401D18U, 0x0A3C7D3EU},
    {44, 0x0A401D19U, 0x0A3C7D3FU}, {47, 0x0A401D1AU, 0x0A3C7D40U}, {46, 0x0A401D05U, 0x0A3C7F83U},
    {73, 0x0A401D30U, 0x0AA73657U}, {60, 0x0A401D31U, 0x0AA73659U}, {61, 0x0A401D32U, 0x0AA7365CU},
    {75, 0x0A401D34U, 0x0AA73662U}, {76, 0x0A401D35U, 0x0AA73665U}, {77, 0x0A401D36U, 0x0AA73668U},
    {78, 0x0A401D37U, 0x0AA73669U}, {79, 0x0A401D38U, 0x0AA7366BU}, {80, 0x0A401D39U, 0x0AA7366DU},
    {81, 0x0A401D3AU, 0x0AA73672U}, {82, 0x0A401D3BU, 0x0AA73674U}, {83, 0x0A401D3CU, 0x0AA73677U},
    {84, 0x0A401D3DU, 0x0AA7367AU}, {101, 0x0AD3A641U, 0xAC1A6670U}, {102, 0x0AD3A642U, 0xAC1A6671U},
    {103, 0x0AD3A643U, 0xAC1A6672U}, {104, 0x0AD3A644U, 0xAC1A6673U}, {105, 0x0AD3A645U, 0xAC1A6674U},
    {106, 0x0AD3A645U, 0xAC1A6675U}, {107, 0x0AD3A646U, 0xAC1A6676U}, {108, 0x0AD3A647U, 0xAC1A6677U},
    {109, 0xAD3A6478U, 0xAC1A6678U},};

cEditorStatisticsDisplay::cEditorStatisticsDisplay(IUIWindow* statisticsPanel, IBonusRowFactory* rows,
                                                   LabelText labels)
    : mpPanel(statisticsPanel), mpRows(rows), mLabels(labels)
{
}

IUIWindow* cEditorStatisticsDisplay::Row(int32_t row) const
{
    return Child(Child(mpPanel, kMainPanel), kMainRows[row].mWindow);
}

// Rows past the configured maxima have no measured width and answer 0.
float cEditorStatisticsDisplay::FullWidth(int32_t row) const
{
    return size_t(row) < mFullWidths.size() ? mFullWidths[size_t(row)] : 0.0f;
}

// Takes the fill's layout width as the length of the configured maximum and scales it by base /
// maximum. With a fill from 10 to 210, base 150 and maximum 200, the full width is 150 and the
// text anchor ends at 165. Measure before the first Update, which resizes the same fill.
void cEditorStatisticsDisplay::InitStatBars(const float (&base)[9], const std::vector<float>& maxima)
{
    mTextColour = kBlack;
    mFullWidths.assign(maxima.size(), 0.0f);
    const int32_t rows = std::min<int32_t>(kMainRowCount, int32_t(maxima.size()));
    for (int32_t row = 0; row < rows; ++row)
    {
        IUIWindow* window = Row(row);
        IUIWindow* fill = Child(window, kBarFill);
        if (!fill)
            continue;
        // A maximum of zero or less would make the bar endless: such a bar takes its full width.
        const float maximum = maxima[size_t(row)];
        const float ratio = maximum > 0.0f ? base[kBaseField[row]] / maximum : 1.0f;
        float area[4] = {};
        fill->GetArea(area);
        const float width = area[2] - area[0];
        mFullWidths[size_t(row)] = width * ratio;
        SetRight(Child(window, kTextAnchor), area[0] + width * ratio + 5.0f);
        if (IUIWindow* background = Child(window, kBarBackground))
            SetRight(background, Left(background) + width * ratio);
    }
    // Read from the first row only, and only if that window answers the text colour interface;
    // otherwise the colour stays black.
    if (IUIWindow* text = Child(Row(0), kText); text && text->CastInterface(kTextColourInterface))
        mTextColour = text->GetTextColor();
    ShowUIWindow(mpPanel, true);
}

// Writes the snapshot's numbers without easing and takes away any preview; the length of the fill
// is left alone.
void cEditorStatisticsDisplay::ShowStatistics(const IStatSnapshot& snapshot)
{
    for (int32_t row = 0; row < kMainRowCount; ++row)
    {
        IUIWindow* window = Row(row);
        if (!window || !Child(window, kBarBackground))
            continue;
        IUIWindow* detail = Child(window, kChangeDetail);
        IUIWindow* loss = Child(window, kLossSegment);
        IUIWindow* gain = Child(window, kGainSegment);
        if (detail && loss && gain)
        {
            ShowUIWindow(detail, false);
            ShowUIWindow(loss, false);
            ShowUIWindow(gain, false);
        }
        const uint32_t attribute = kMainRows[row].mAttribute;
        SetText(Child(window, kText), ValueOfMaximum(snapshot.GetValue(attribute), snapshot.GetMaximum(attribute)),
                mTextColour);
    }
}

// Both texts and ratios use the current snapshot's maximum, so the preview is drawn on the same
// scale as the bar beneath it. The fill does not move; only the segments and the text tell the
// change.
void cEditorStatisticsDisplay::PreviewStats(const IStatSnapshot& current, const IStatSnapshot& preview)
{
    for (int32_t row = 0; row < kMainRowCount; ++row)
    {
        IUIWindow* window = Row(row);
        IUIWindow* detail = Child(window, kChangeDetail);
        IUIWindow* loss = Child(window, kLossSegment);
        IUIWindow* gain = Child(window, kGainSegment);
        IUIWindow* fill = Child(window, kBarFill);
        if (!window || !Child(window, kBarBackground) || !detail || !loss || !gain || !fill)
            continue;
        const uint32_t attribute = kMainRows[row].mAttribute;
        const float maximum = current.GetMaximum(attribute);
        const float now = current.GetValue(attribute);
        const float next = preview.GetValue(attribute);
        const float delta = next - now;
        IUIWindow* text = Child(window, kText);
        // An unchanged value that still carries a flat bonus counts as a change, and with a delta
        // of exactly 0 it is drawn as a gain.
        if (std::fabs(delta) < kArrived && preview.GetBonusSum(attribute) == 0.0f)
        {
            SetText(text, ValueOfMaximum(next, maximum), mTextColour);
            ShowUIWindow(detail, false);
            ShowUIWindow(loss, false);
            ShowUIWindow(gain, false);
            continue;
        }
        ShowUIWindow(detail, true);
        SetText(text, ValueOfMaximum(next, maximum), delta < 0.0f ? kLossColour : kGainColour);
        const float rn = maximum > 0.0f ? now / maximum : 1.0f;
        const float rp = maximum > 0.0f ? next / maximum : 1.0f;
        const float width = FullWidth(row);
        const float left = Left(fill);
        if (delta < 0.0f)
        {
            ShowUIWindow(loss, true);
            ShowUIWindow(gain, false);
            // Spans from the new value to the old one. With width 200, left 10 and a drop from 80
            // to 60 of 100, it runs from 125 to 168.5. The middle term adds up to 3 units and
            // reaches that once the drop is 0.4 of the maximum.
            SetSpan(loss, rp * width + left - 5.0f,
                    rn * width + left - 4.0f + 3.0f * std::min(2.5f * std::fabs(rn - rp), 1.0f) + 1.0f);
        }
        else
        {
            ShowUIWindow(loss, false);
            ShowUIWindow(gain, true);
            // Starts at the bar's left edge, not at the old value. With width 200, left 10 and a
            // new ratio of 0.6, it ends at 132.6; the extra length shrinks from 5 units at ratio 0
            // to 1 at ratio 1.
            SetSpan(gain, left, rp * width + left - 4.0f * rp + 5.0f);
        }
    }
}

void cEditorStatisticsDisplay::Update(const IStatSnapshot& snapshot, float (&shown)[kAttributeCount],
                                      float (&speed)[kAttributeCount], uint32_t (&changed)[4], float seconds)
{
    for (int32_t row = 0; row < kMainRowCount; ++row)
    {
        const uint32_t a = kMainRows[row].mAttribute;
        // A main row is redrawn only while its changed bit is set, so the caller must set the bit
        // to start a movement.
        if (a >= kAttributeCount || !TestBit(changed, a))
            continue;
        const float maximum = snapshot.GetMaximum(a);
        const float value = snapshot.GetValue(a);
        const float before = shown[a];
        // The speed carries the direction in its sign, and each call moves at least 1. From 50
        // toward 100 at speed 120, 0.05 seconds gives 56, while speed 0 gives 51. The outer min
        // and max stop the value from overshooting.
        if (value > before)
            shown[a] = std::min(before + std::max(speed[a] * seconds, 1.0f), value);
        else if (value < before)
            shown[a] = std::max(before + std::min(speed[a] * seconds, -1.0f), value);
        if (std::fabs(shown[a] - value) <= kArrived)
        {
            speed[a] = 0.0f;
            ClearBit(changed, a);
        }
        IUIWindow* window = Row(row);
        ShowUIWindow(Child(window, kChangeDetail), shown[a] != before || mHovered);
        SetText(Child(window, kText), ValueOfMaximum(shown[a], maximum), mTextColour);
        if (IUIWindow* fill = Child(window, kBarFill))
        {
            // A value at or above the maximum fills the bar exactly. Shown 30 of 120 with a full
            // width of 150 gives a fill 37.5 long.
            const float ratio = maximum > 0.0f && maximum > shown[a] ? shown[a] / maximum : 1.0f;
            SetRight(fill, Left(fill) + ratio * FullWidth(row));
        }
    }

    IUIWindow* panel = Child(mpPanel, kBonusPanel);
    if (!panel)
        return;
    int32_t n = 0;
    // The share of the remaining gap closed in this call: 0.1 seconds closes a quarter, 0.4
    // seconds or more all of it. The clamp keeps a long frame from overshooting.
    const float step = std::clamp(seconds * 2.5f, 0.0f, 1.0f);
    for (const sStatRow& row : kBonusRows)
    {
        const uint32_t a = row.mAttribute;
        float value = snapshot.GetValue(a);
        // For these rows the shown array holds the displayed scale, so a percentage of 0.25 eases
        // toward 25.
        if (snapshot.IsPercent(a))
            value *= 100.0f;
        // Closing a share of the gap would approach the value without reaching it, so the last 0.7
        // is taken in one go.
        if (std::fabs(value - shown[a]) <= 0.7f)
        {
            shown[a] = value;
            ClearBit(changed, a);
        }
        else
            shown[a] += (value - shown[a]) * step;
        IUIWindow* window = panel->FindChild(row.mWindow);
        // A hidden row does not advance n, so the rows after it move up.
        if (shown[a] <= 0.0f)
        {
            ShowUIWindow(window, false);
            continue;
        }
        // A window is made only for a value the snapshot still has, not for one that is fading
        // out.
        if (!window && value > 0.0f)
            window = CreateBonusStatRow(panel, row.mWindow, row.mLabel, n);
        if (!window)
            continue;
        ShowUIWindow(window, true);
        // Placed again on every call, since rows above may have appeared or gone.
        PlaceBonusRow(window, panel, n);
        ++n;
        char text[64];
        std::snprintf(text, sizeof text, "%.0f", double(shown[a]));
        if (IUIWindow* label = window->FindChild(kText))
            label->SetCaption(ConvertToString16(text));
    }
    mShownBonusRows = n;
    ShowUIWindow(panel->FindChild(kOverflowMarker), n > kOverflowRows);
}

// Null when there is no factory or it makes no window; Update then skips the row and asks again on
// its next call. The label is set only here, the number by Update.
IUIWindow* cEditorStatisticsDisplay::CreateBonusStatRow(IUIWindow* panel, uint32_t rowWindow, uint32_t label,
                                                        int32_t row)
{
    IUIWindow* window = mpRows && panel ? mpRows->CreateBonusRow(panel, rowWindow) : nullptr;
    if (!window)
        return nullptr;
    ++mCreatedBonusRows;
    PlaceBonusRow(window, panel, row);
    if (IUIWindow* text = window->FindChild(kBonusLabel))
        text->SetCaption(mLabels ? mLabels(label) : u"ERROR");
    return window;
}

void cEditorStatisticsDisplay::PlaceBonusRow(IUIWindow* rowWindow, IUIWindow* panel, int32_t row)
{
    if (!rowWindow || !panel)
        return;
    float panelArea[4] = {};
    panel->GetArea(panelArea);
    // Row 0 starts at 16 and ends at 31, row 1 starts at 32: one unit stays free between rows.
    const float top = float(row + 1) * kRowStep;
    const float area[4] = {kRowLeft, top, panelArea[2] - kRowRightMargin, top + kRowHeight};
    rowWindow->SetArea(area);
}

// Repeated events of the same kind are ignored. Leaving hides the details on all rows, and Update
// shows them again for a value that is still moving.
void cEditorStatisticsDisplay::OnMainPanelHover(bool entered)
{
    if (entered == mHovered)
        return;
    mHovered = entered;
    for (int32_t row = 0; row < kMainRowCount; ++row)
    {
        IUIWindow* window = Row(row);
        ShowUIWindow(Child(window, kChangeDetail), entered);
        if (IUIWindow* text = Child(window, kText))
            text->SetTextColor(entered ? kBlack : mTextColour);
    }
}
