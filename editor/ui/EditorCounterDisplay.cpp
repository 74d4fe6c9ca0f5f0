/*
 * Animates budget counters towards their current values and writes them as coloured text into
 * layout windows. Init takes a reference on the source and registers for notices; a counter notice
 * sets an entry's target and rate, and Update then moves the shown number, colours it and runs the
 * blinking. Update has to be called regularly with the elapsed milliseconds, as nothing is drawn
 * from the notices themselves. Shutdown gives back what Init and AddCounter took.
 */
#include "editor/ui/EditorCounterDisplay.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/text/NumberFormat.h"
#include "app/kernel/AppServiceTables.h"
#include "editor/ui/CounterChangedMessage.h"
#include "editor/ui/EditorBudget.h"
#include "editor/ui/PaletteItemHoverMessage.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Init and Shutdown both walk this list, so an id added here is registered and removed alike.
constexpr uint32_t kMessages[] = {kMsgCounterChanged, kMsgPaletteItemEntered, kMsgPaletteItemLeft};
constexpr float kGreen[3] = {0.4f, 1.0f, 0.4f};
constexpr float kRed[3] = {1.0f, 0.4f, 0.4f};
constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};

uint8_t Channel(float value)
{
    // Rounds to the nearest step after clamping: 0.4 gives 102, 0.5 gives 128, and 1.7 gives 255.
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

uint32_t Argb(float alpha, float r, float g, float b)
{
    // Each channel is widened before its shift, so alpha's top bit does not land in a signed int's
    // sign bit. Opaque kGreen becomes 0xFF66FF66.
    return uint32_t(Channel(alpha)) << 24 | uint32_t(Channel(r)) << 16 | uint32_t(Channel(g)) << 8 | Channel(b);
}

void Copy(float (&to)[3], const float (&from)[3])
{
    std::copy(from, from + 3, to);
}

} // namespace

cEditorCounterDisplay::~cEditorCounterDisplay()
{
    // Shutdown clears each pointer it lets go, so running it again after an explicit call releases
    // nothing twice.
    Shutdown();
}

int32_t cEditorCounterDisplay::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

bool cEditorCounterDisplay::Init(IUILayouts* layouts, const Zo::ResourceKey& layoutKey, cBudgetCounters* source,
                                 char16_t unit, IUIWindow* parent, const char16_t* tooltip, uint32_t controlId,
                                 uint32_t counterId)
{
    // The source must be in place before SetEntryWindow runs, which reads the starting count from
    // it. When Init answers false, the source and the handlers stay until Shutdown.
    zostl::IntrusivePtrAssign(mpSource, source);
    mUnit = unit;
    mpServer = GetMessageManager();
    if (mpServer)
        for (uint32_t id : kMessages)
            mpServer->AddHandler(this, id);

    mpLayout = layouts ? layouts->CreateLayout("OV_Editor") : nullptr;
    if (!mpLayout)
        return false;
    if (!mpLayout->Load(layoutKey.mInstance, layoutKey.mType, layoutKey.mGroup, true, kLayerWindow))
        return false;
    mpLayout->AttachToParent(parent, false, kLayerWindow);
    if (controlId != 0)
        if (IUIWindow* window = mpLayout->FindWindowByID(controlId, true))
            SetEntryWindow(mCounters[counterId], window, counterId);
    if (tooltip)
        if (IUIWindow* window = mpLayout->FindWindowByID(kTooltipWindow, true))
            window->AddTooltip(tooltip);
    return true;
}

void cEditorCounterDisplay::SetEntryWindow(Entry& entry, IUIWindow* window, uint32_t counterId)
{
    // The new window is referenced before the old one is released, so setting the same window
    // again cannot drop its last reference.
    window->AddRef();
    if (entry.mpWindow)
        entry.mpWindow->Release();
    entry.mpWindow = window;
    // Shown and target start equal, so a new counter appears at its value without counting up from
    // 0.
    entry.mShown = entry.mTarget = mpSource ? mpSource->GetCount(counterId) : 0;
}

bool cEditorCounterDisplay::AddCounter(uint32_t controlId, uint32_t counterId)
{
    if (mCounters.count(counterId) != 0 || !mpLayout)
        return false;
    IUIWindow* window = mpLayout->FindWindowByID(controlId, true);
    if (!window)
        return false;
    // The entry is made only once the window is found, because indexing the map would otherwise
    // leave an empty entry that blocks a later try.
    SetEntryWindow(mCounters[counterId], window, counterId);
    return true;
}

const cEditorCounterDisplay::Entry* cEditorCounterDisplay::FindEntry(uint32_t counterId) const
{
    // The pointer stays good while other counters are added, since the map does not move its
    // elements, but Shutdown ends it.
    const auto it = mCounters.find(counterId);
    return it == mCounters.end() ? nullptr : &it->second;
}

void cEditorCounterDisplay::Update(int32_t ms)
{
    for (auto& [counterId, entry] : mCounters)
    {
        // The rate is in units per second. A rate of 500 over 16 ms gives a step of 8; a rate of
        // 10 gives 0.16, which truncates to 0, and the minimum of 1 keeps the number moving.
        const int32_t step = std::max(int32_t(entry.mRate * float(ms) * 0.001f), 1);
        if (entry.mShown < entry.mTarget)
        {
            // The 64-bit sum cannot overflow, and the minimum stops the last step at the target.
            entry.mShown = int32_t(std::min<int64_t>(int64_t(entry.mShown) + step, entry.mTarget));
            Copy(entry.mGoal, kGreen);
            Copy(entry.mColour, kGreen);
        }
        else if (entry.mShown > entry.mTarget)
        {
            entry.mShown = int32_t(std::max<int64_t>(int64_t(entry.mShown) - step, entry.mTarget));
            Copy(entry.mGoal, kRed);
            Copy(entry.mColour, kRed);
        }
        else
            Copy(entry.mGoal, kWhite);
        // While the number moves, colour and goal are equal and this changes nothing. Once it
        // rests, each call covers a share of the way to white: 0.024 at 16 ms, and the whole way
        // from about 667 ms on.
        const float t = std::clamp(float(ms) * 0.0015f, 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c)
            entry.mColour[c] += (entry.mGoal[c] - entry.mColour[c]) * t;
        if (entry.mpWindow)
            entry.mpWindow->SetTextColor(Argb(1.0f, entry.mColour[0], entry.mColour[1], entry.mColour[2]));

        // The counters are whole numbers: the number template without settings gives them
        // without a decimal point (the settings "%-F%-p" keep a bare point in our formatter).
        char16_t text[40];
        if (Zo::StdC::FormatNumber16(double(entry.mShown), text, 40, nullptr) < 0)
            text[0] = 0;
        std::u16string caption = text;
        if (mUnit != 0)
            caption.push_back(mUnit);
        if (entry.mpWindow)
            entry.mpWindow->SetCaption(caption);

        // A comparison of 1 starts the blinking; 0 or -1 only clears the repeat flag, so the
        // running blink still plays to its end.
        const int32_t comparison = mpSource ? mpSource->CompareWithLink(counterId) : 0;
        if (comparison == 1 && !entry.mBlinking)
        {
            entry.mBlinking = 1;
            entry.mRepeat = 1;
        }
        else if (entry.mRepeat && (comparison == 0 || comparison == -1))
            entry.mRepeat = 0;

        if (entry.mBlinking)
        {
            constexpr int32_t kHalf = kBlinkPeriod / 2;
            // Alpha falls from 1 at phase 0 to 0 at phase 400 and rises again to 1 at 800. This
            // colour replaces the one set earlier in the same call.
            const float alpha = float(std::abs(kHalf - mBlinkPhase)) / float(kHalf);
            if (entry.mpWindow)
                entry.mpWindow->SetTextColor(Argb(alpha, 1.0f, 0.0f, 0.0f));
            mBlinkPhase += ms;
            if (mBlinkPhase > kBlinkPeriod)
            {
                // Keeps the overshoot, so the rhythm holds: phase 810 goes on at 10.
                if (entry.mRepeat)
                    mBlinkPhase %= kBlinkPeriod;
                else
                {
                    if (entry.mpWindow)
                        entry.mpWindow->SetTextColor(Argb(1.0f, 1.0f, 1.0f, 1.0f));
                    entry.mBlinking = 0;
                }
            }
        }
    }
}

void cEditorCounterDisplay::Shutdown()
{
    if (mpLayout)
    {
        mpLayout->Unload();
        mpLayout->Release();
        mpLayout = nullptr;
    }
    // Each entry owns one reference to its window, taken in SetEntryWindow; they are released
    // before the map forgets the pointers.
    for (auto& [counterId, entry] : mCounters)
        if (entry.mpWindow)
            entry.mpWindow->Release();
    mCounters.clear();
    if (mpServer)
        for (uint32_t id : kMessages)
            mpServer->RemoveHandler(this, id, -9999);
    mpServer = nullptr;
    if (mpSource)
    {
        mpSource->Release();
        mpSource = nullptr;
    }
}

// The notices are observed, never consumed: a send stops at the first handler that consumes
// it, and the budget meter and the palette's swatches listen for the same notices.
bool cEditorCounterDisplay::HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message)
{
    switch (id)
    {
    case kMsgCounterChanged: {
        const auto* change = dynamic_cast<const cCounterChangedMessage*>(message);
        // Another budget's notices arrive here too and must not move these counters.
        if (!change || change->GetSource() != mpSource || !mpSource)
            return false;
        const auto it = mCounters.find(change->GetCounterId());
        if (it == mCounters.end())
            return false;
        Entry& entry = it->second;
        entry.mTarget = mpSource->GetCount(change->GetCounterId());
        // Taking the distance as the rate makes any change last about a second: from 120 to 20
        // counts at 100 per second. A change in mid-count starts again from the number now shown.
        entry.mRate = float(std::abs(int64_t(entry.mShown) - int64_t(entry.mTarget)));
        return false;
    }
    case kMsgPaletteItemEntered:
        // Only a lack of currency sets the flag; an item refused for being over a limit leaves it
        // at 0.
        if (ISwatchItemKey* swatch = SwatchOfHoverMessage(message))
            if (mpSource)
                mRolloverLocked = mpSource->CheckItemState(swatch->GetItemKey()) == cEditorBudget::kItemNoCurrency;
        return false;
    case kMsgPaletteItemLeft: mRolloverLocked = 0; return false;
    default: return false;
    }
}
