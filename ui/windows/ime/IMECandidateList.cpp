/*
 * Fills and places a popup grid from candidate records that arrive as bus messages. Attach records
 * the focused window as anchor, builds the grid and subscribes; from then on each message that
 * carries a record goes through HandleMessage to Refresh, which rewrites the cells, resizes the
 * grid and its frame and aligns them to the anchor again. Detach undoes Attach and also runs from
 * Dispose. The style id has to be set before Attach, which hands it to the window and the grid.
 */
#include "ui/windows/ime/IMECandidateList.h"

#include "app/shell/window/ime/ImeCandidateList.h"
#include "app/shell/window/ime/ImeMessage.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/grid/GridTypes.h"
#include "ui/controls/grid/WinGrid.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/ime/IMEProxy.h"
#include "ui/windows/ime/WinComposition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace OV::UI {

using namespace Zo::AxlWin;

IMECandidateList::IMECandidateList(uint32_t styleId) : mStyleId(styleId) {}

void* IMECandidateList::AsInterface(uint32_t id)
{
    if (id == kCastIMECandidateList)
        return this;
    return Window::AsInterface(id);
}

bool IMECandidateList::Dispose()
{
    Detach();
    return Window::Dispose();
}

// The descent is at or below zero, so subtracting it adds its size: ascent 12 and descent -3 give
// a line of 15. The empty text is enough because only the font's metrics are wanted.
float IMECandidateList::LineHeight() const
{
    float ascent = 0.0f, descent = 0.0f;
    MeasureIMEText(mStyleId, std::u16string_view(), &ascent, &descent);
    return ascent - descent;
}

// A second call while attached changes nothing, so the handlers are registered once and one
// reference is held on the anchor and the grid.
bool IMECandidateList::Attach()
{
    if (mAttached)
        return true;
    mAttached = true;
    SetLayoutArea({10.0f, 10.0f, 100.0f, 100.0f});
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    // The main window does not count as an anchor. Without one the list starts at 32, 32, and
    // Refresh only keeps it inside its parent.
    if (Window* focus = manager ? manager->GetFocus(0) : nullptr; focus && focus != manager->GetMainWindow()) {
        focus->AddRef();
        mpAnchor = focus;
    }
    // Keeps the size the first layout produced and moves the top left corner to the anchor's
    // bottom left.
    const WinRect& r = GetRealArea();
    const float x = mpAnchor ? mpAnchor->GetRealArea().mLeft : 32.0f;
    const float y = mpAnchor ? mpAnchor->GetRealArea().mBottom : 32.0f;
    SetLayoutArea({x, y, x + r.Width(), y + r.Height()});
    SetFillColor(0x80808080u);
    SetTextStyleID(mStyleId);

    mpGrid = NewAllocated<WinGrid>("UI/IME/WinGrid", nullptr);
    if (mpGrid) {
        // This reference belongs to the list and is given back in Detach, apart from whatever the
        // parent does with its child.
        mpGrid->AddRef();
        mpGrid->SetMargins(0.0f, 0.0f, 0.0f, 0.0f);
        mpGrid->SetCounts(2, 1);
        mpGrid->SetFlag(kGridHorizontalScrollbar | kGridVerticalScrollbar | kGridHorizontalLines | kGridFocusRedraw,
                        false);
        mpGrid->SetFlag(kGridBorder | kGridVerticalLines | kGridListExtra, true);
        mpGrid->SetFlags(kWinEnabled, false);
        mpGrid->SetFillColor(0xFFEFEFEFu);
        mpGrid->SetDefaultColor(0xFFEFEFEFu, 1);
        mpGrid->SetTextStyleID(mStyleId);
        AddChild(mpGrid);
    }
    if (Zo::Messaging::MessageServer* messages = Zo::Messaging::GetMessageServer())
        for (uint32_t id : {kImeMsgCandidateChanged, kMsgIMECandidateSelection})
            messages->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
    return true;
}

// Safe to repeat: the flag is cleared first, so a later Dispose finds nothing left to undo.
void IMECandidateList::Detach()
{
    if (!mAttached)
        return;
    mAttached = false;
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    // Focus returns to the anchor only while that still has a parent, and before the reference to
    // it is dropped.
    if (manager && mpAnchor && mpAnchor->GetParent())
        manager->SetFocus(0, ToWindow(mpAnchor));
    if (mpAnchor)
        mpAnchor->Release();
    mpAnchor = nullptr;
    if (Zo::Messaging::MessageServer* messages = Zo::Messaging::GetMessageServer())
        for (uint32_t id : {kImeMsgCandidateChanged, kMsgIMECandidateSelection})
            messages->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), id, Zo::Messaging::kPriorityAny);
    if (mpGrid) {
        mpGrid->Release();
        mpGrid = nullptr;
    }
}

// Both messages count as handled even when they carry no record; the grid then keeps its old
// contents.
bool IMECandidateList::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId != kImeMsgCandidateChanged && messageId != kMsgIMECandidateSelection)
        return false;
    const auto* ime = static_cast<const ImeMessage*>(message);
    if (const ImeCandidateList* record = ime ? ime->Data<ImeCandidateList>() : nullptr)
        Refresh(*record);
    return true;
}

void IMECandidateList::Refresh(const ImeCandidateList& record)
{
    if (!mpGrid)
        return;
    const float line = LineHeight();
    // A record without a text array counts as empty, whatever its count says, which leaves the
    // grid with no rows.
    const int32_t count = int32_t(record.mppTexts ? record.mCount : 0);
    mpGrid->SetCounts(2, count);
    mpGrid->SetDefaultRowHeight(line);
    if (count > 0)
        mpGrid->SetRowHeight(0, count, line);
    // Both columns start at 12 and grow to the widest text, cut to a whole number plus 2: a
    // measured 37.6 gives 39.
    float widths[2] = {12.0f, 12.0f};
    for (int32_t i = 0; i < count; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", int(i + 1));
        const std::u16string numberText(number, number + std::char_traits<char>::length(number));
        // A null entry becomes an empty cell but keeps its row and number, so rows stay in step
        // with the record's indices.
        const char16_t* candidate = record.mppTexts[i] ? record.mppTexts[i] : u"";
        const std::u16string_view texts[2] = {numberText, candidate};
        for (int column = 0; column < 2; ++column) {
            mpGrid->SetCellText(column, i, texts[column].data(), uint32_t(texts[column].size()), 0, false);
            const float measured = texts[column].empty() ? 0.0f : MeasureIMEText(mStyleId, texts[column], nullptr, nullptr);
            widths[column] = std::max(widths[column], std::trunc(measured) + 2.0f);
        }
    }
    const float margin = line * 0.125f;
    // Limits only the visible height; the grid still holds every candidate. With a line of 16 the
    // margin is 2, so 20 candidates show 9 rows of 20, a height of 180.
    const int32_t rows = std::min<int32_t>(count, int32_t(kMaxVisibleRows));
    mpGrid->SetCellInset(margin, margin, margin, margin);
    mpGrid->SetColumnWidth(0, 1, widths[0] + 4.0f + 2.0f * margin);
    mpGrid->SetColumnWidth(1, 1, widths[1] + 4.0f + 2.0f * margin);
    const float gridWidth = widths[0] + widths[1] + 8.0f + 2.0f * margin;
    const float gridHeight = float(rows) * (line + 2.0f * margin);
    mpGrid->SetLayoutArea({6.0f, 6.0f, 6.0f + gridWidth, 6.0f + gridHeight});
    if (count > 0) {
        // A selection past the end falls on the last row: 7 among 5 candidates selects row 4.
        const int32_t selected = std::min<int32_t>(int32_t(record.mSelection), count - 1);
        // The first call replaces the old selection and the second adds the text cell, so number
        // and text are highlighted together.
        mpGrid->SelectOnly(0, selected);
        mpGrid->Select(1, selected, true);
        mpGrid->EnsureCellVisible(0, selected);
    }
    const WinRect& r = GetRealArea();
    SetLayoutArea({r.mLeft, r.mTop, r.mLeft + gridWidth + 14.0f, r.mTop + gridHeight + 12.0f});

    IWindow* parent = GetParent();
    if (mpAnchor && parent) {
        const float width = parent->GetRealArea().Width(), height = parent->GetRealArea().Height();
        // Tries the alignments in this order and stops at the first that lies wholly inside the
        // parent's size. If none fits, the last one stays.
        for (uint32_t code : {0x14u, 0x12u, 0x84u, 0x82u}) {
            AlignWindowToWindow(mpAnchor, this, code, nullptr);
            const WinRect& placed = GetRealArea();
            if (placed.mLeft >= 0.0f && placed.mTop >= 0.0f && placed.mRight <= width && placed.mBottom <= height)
                break;
        }
    } else {
        KeepInsideParent(this, true);
    }
    Invalidate();
}

} // namespace OV::UI
