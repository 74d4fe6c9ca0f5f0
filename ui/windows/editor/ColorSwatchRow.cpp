/*
 * Builds the swatches of a row, lays them out across its window, tracks which one is selected and
 * reports picks. Build reads the tuning list, works out the slot count and creates the swatches in
 * slot order: hues first, then the neutral and the custom one if enabled; Relayout later moves
 * those same swatches. The row holds one reference on each swatch and another through the
 * selection, so Clear drops both before a rebuild or destruction. Update passes the elapsed time
 * on and tells each swatch whether it is the selected one, while picks leave through SendPicked as
 * a message.
 */
#include "ui/windows/editor/ColorSwatchRow.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include "ui/windows/editor/ColorSwatch.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "ui/controls/framework/IWindow.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"

#include <cmath>

namespace OV::Editor {

using namespace Zo::AxlWin;

cColorSwatchRow::~cColorSwatchRow()
{
    // Goes before the release below, because Init handed this property list to each swatch.
    Clear();
    if (mpProperties)
        mpProperties->Release();
}

// The count starts at 0, so the first holder must call AddRef before a Release can delete the row.
int32_t cColorSwatchRow::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

void* cColorSwatchRow::Cast(uint32_t id)
{
    return id == kCast || id == kIID_RefCounted ? this : nullptr;
}

// The gap is a fraction of an even share of the width, and the slots divide what the gaps leave,
// so the last slot ends at the row's right edge. Width 100, 5 slots and fraction 0.1 give a gap of
// 2 and slots of (100 - 8) / 5 = 18.4: slot 1 spans 20.4 to 38.8 and slot 4 spans 81.6 to 100. The
// count must not be 0.
void cColorSwatchRow::SlotRect(int32_t k, int32_t count, float width, float height, float gapFraction, float out[4])
{
    const float gap = width / float(count) * gapFraction;
    const float slot = (width - float(count - 1) * gap) / float(count);
    out[0] = float(k) * (slot + gap);
    out[1] = 0.0f;
    out[2] = out[0] + slot;
    out[3] = height;
}

void cColorSwatchRow::Build(IWindow* window, uint32_t owner, uint32_t tuningInstance, const std::vector<float>* colours)
{
    // The old swatches go first, while the property list they were given is still held.
    Clear();
    mpWindow = window;
    mOwner = owner;
    Select(nullptr);
    if (mpProperties) {
        mpProperties->Release();
        mpProperties = nullptr;
    }
    // The reference obtained here is kept until the next Build or the destructor. The pointer was
    // nulled above, so without a property manager the check below ends the build.
    if (IPropertyManager* properties = GetPropertyManager())
        properties->GetPropertyList(tuningInstance, kTuningGroup, mpProperties);
    if (!window || !mpProperties)
        return;
    window->SetShadeColor(0xFFFFFFFFu);
    window->SetFillColor(0x00FFFFFFu);
    // The row starts hidden and appears with SetVisible(true).
    window->SetFlags(kWinVisible, false);
    const WinRect area = window->GetRealArea();
    mWidth = area.mRight - area.mLeft;
    mHeight = area.mBottom - area.mTop;

    uint32_t listed = 0;
    const float* listColours = nullptr;
    const bool hasList = cPropertyList::GetArrayColorRGB(mpProperties, kPropColours, listed, listColours);
    const float* given = nullptr;
    int32_t hues = kHueCount;
    // The caller's colours win over the list's, and those win over the generated hues. The
    // division rounds down: 7 floats give 2 swatches and the seventh is ignored.
    if (colours && !colours->empty()) {
        given = colours->data();
        hues = int32_t(colours->size() / 3);
    } else if (hasList) {
        given = listColours;
        hues = int32_t(listed);
    }
    bool neutral = true, custom = true;
    cPropertyList::GetBool(mpProperties, kPropNeutral, neutral);
    cPropertyList::GetBool(mpProperties, kPropCustom, custom);
    mHasCustom = custom;
    // Without given colours and with both options on, this is 10 + 1 + 1 = 12 slots.
    const int32_t count = hues + (neutral ? 1 : 0) + (custom ? 1 : 0);
    // A row without slots has nothing to lay out.
    if (count <= 0 || mWidth <= 0.0f)
        return;
    const cColorSwatch::sTuning tuning = cColorSwatch::ReadTuning(mpProperties);
    const auto add = [&](int32_t k, const float colour[3], bool isCustom) {
        float slot[4];
        SlotRect(k, count, mWidth, mHeight, tuning.mGap, slot);
        auto* swatch = NewAllocated<cColorSwatch>("OV_UI/cColorSwatch", nullptr);
        // The row's own reference, dropped in Clear.
        swatch->AddRef();
        swatch->Init(mpProperties, colour, {slot[0], slot[1], slot[2], slot[3]}, window, this, nullptr, isCustom);
        swatch->SetRowIndex(k);
        mSwatches.push_back(swatch);
        return swatch;
    };
    for (int32_t k = 0; k < hues; ++k) {
        // White stays the colour of slot 0 when the hues are generated.
        float colour[3] = {1.0f, 1.0f, 1.0f};
        if (given) {
            for (int c = 0; c < 3; ++c)
                colour[c] = given[3 * k + c];
        } else if (k > 0) {
            // Full saturation and value at hue k / (slots - 1) of the turn.
            const float hue = float(k) / float(count - 1) * 6.0f;
            // The whole part of hue selects one of six stretches of the colour circle and f is the
            // position within it. Slot 1 of 12 gives 1 / 11 * 6 = 0.545, hence sector 0 and the
            // colour (1, 0.545, 0).
            const int32_t sector = int32_t(hue) % 6;
            const float f = hue - std::floor(hue);
            const float table[6][3] = {{1, f, 0}, {1 - f, 1, 0}, {0, 1, f}, {0, 1 - f, 1}, {f, 0, 1}, {1, 0, 1 - f}};
            for (int c = 0; c < 3; ++c)
                colour[c] = table[sector][c];
        }
        add(k, colour, false)->AttachTooltip(cColorSwatch::kTooltipStringId);
    }
    if (neutral) {
        const float grey[3] = {0.5f, 0.5f, 0.5f};
        cColorSwatch* swatch = add(hues, grey, false);
        swatch->SetFollowsColour(true);
        swatch->AttachTooltip(cColorSwatch::kTooltipStringId);
    }
    if (custom) {
        const float cream[3] = {1.0f, 0.94f, 0.83f};
        // This is the final slot with or without a neutral swatch, so SelectLast and SetLastColor
        // reach the custom swatch through back().
        add(count - 1, cream, true);
    }
}

void cColorSwatchRow::Relayout(const WinRect& area)
{
    if (!mpWindow)
        return;
    mpWindow->SetArea(area);
    mWidth = area.mRight - area.mLeft;
    mHeight = area.mBottom - area.mTop;
    // Counting the existing swatches gives the same slots as Build did, whatever options were on.
    const int32_t count = int32_t(mSwatches.size());
    const float gap = cColorSwatch::ReadTuning(mpProperties).mGap;
    for (int32_t k = 0; k < count; ++k) {
        float slot[4];
        SlotRect(k, count, mWidth, mHeight, gap, slot);
        mSwatches[size_t(k)]->SetArea({slot[0], slot[1], slot[2], slot[3]}, true);
    }
}

// Changes of the selection go through here so that the reference held by mpSelected stays
// balanced.
void cColorSwatchRow::Select(cColorSwatch* swatch)
{
    zostl::IntrusivePtrAssign(mpSelected, swatch);
}

// Takes the first swatch within a distance of 0.01 in RGB, not the closest one. A difference of
// 0.005 in each channel is 0.0087 and matches; 0.006 in each is 0.0104 and does not.
void cColorSwatchRow::SelectNearest(const float colour[3])
{
    for (int c = 0; c < 3; ++c)
        mLastColour[c] = colour[c];
    for (cColorSwatch* swatch : mSwatches) {
        const float* current = swatch->GetCurrentColour();
        const float dr = current[0] - colour[0], dg = current[1] - colour[1], db = current[2] - colour[2];
        if (std::sqrt(dr * dr + dg * dg + db * db) < 0.01f) {
            Select(swatch);
            return;
        }
    }
    // The second-to-last swatch (the neutral one of a full row) takes the colour.
    if (mSwatches.size() < 2)
        return;
    // In a full row of 12 this is index 10, just before the custom swatch.
    cColorSwatch* neutral = mSwatches[mSwatches.size() - 2];
    neutral->SetColor(colour);
    Select(neutral);
}

void cColorSwatchRow::SelectLast()
{
    if (!mSwatches.empty())
        Select(mSwatches.back());
}

void cColorSwatchRow::SetLastColor(const float colour[3])
{
    if (!mSwatches.empty())
        mSwatches.back()->SetColor(colour);
}

void cColorSwatchRow::Update(float milliseconds)
{
    for (cColorSwatch* swatch : mSwatches)
        swatch->Update(milliseconds, swatch == mpSelected);
}

void cColorSwatchRow::Clear()
{
    // Drops the selection's reference first, so mpSelected cannot point to a swatch released
    // below.
    Select(nullptr);
    for (cColorSwatch* swatch : mSwatches) {
        swatch->Dispose();
        swatch->Release();
    }
    mSwatches.clear();
}

bool cColorSwatchRow::IsVisible() const
{
    return mpWindow && (mpWindow->GetFlags() & kWinVisible);
}

void cColorSwatchRow::SetVisible(bool visible)
{
    if (!mpWindow)
        return;
    mpWindow->SetFlags(kWinVisible, visible);
    if (visible)
        if (IWindow* parent = mpWindow->GetParent())
            parent->BringToFront(mpWindow);
}

// Reports the swatch's current colour, not its base colour, so a shade taken from a grid cell is
// what the receiver gets. The row must already be held by a reference, as the closing Release
// deletes it at zero; no member may be used after that.
void cColorSwatchRow::SendPicked(cColorSwatch& swatch)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    AddRef(); // the message holds the row while it is delivered
    auto* message = new MessageBasicRC(kMsgColorSwatchPicked);
    message->AddRef();
    message->SetUInt32(0, cColorSwatch::PackColour(swatch.GetCurrentColour()));
    message->SetObjectParam(1, this);
    message->SetUInt32(2, mOwner);
    message->SetUInt32(3, swatch.IsCustom() ? 1u : 0u);
    message->SetInt32(4, swatch.GetRowIndex());
    server->Send(kMsgColorSwatchPicked, message);
    message->Release();
    Release();
}

} // namespace OV::Editor
