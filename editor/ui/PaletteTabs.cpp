/*
 * Shows one palette panel at a time and keeps the tab row in step with it. Init loads the layout,
 * builds the panels, then the tabs, and selects the start tab; after that clicks enter through
 * HandleUIMessage, are matched to an index through mTabIds and end in SelectTab, which swaps the
 * panel and has the tab page redrawn. mTabs and mTabIds run in parallel: entry k of one belongs to
 * entry k of the other. The page of tabs on show and the selected panel are separate state, so the
 * row can show a page without the selected tab. Shutdown undoes Init and releases what it took.
 */
#include "editor/ui/PaletteTabs.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/MessageEvents.h"
#include "editor/mode/IPaletteBook.h"
#include "editor/model/placement/PartEvents.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/Palette.h"
#include "editor/ui/PalettePanel.h"
#include "editor/ui/PalettePanelContext.h"
#include "ui/windows/IEditorPaletteWidgets.h"
#include "ui/windows/IUILayouts.h"

#include <algorithm>
#include <iterator>

namespace {

// Flips between 0 and 1 with every tab selection, program-wide.
float gTabFlip = 0.0f;

IWindowControl* ControlOf(IUIWindow* window)
{
    return window ? static_cast<IWindowControl*>(window->CastInterface(kWindowControlInterface)) : nullptr;
}

// Changes the one bit and writes the other flags back as they were; a null control is ignored.
void SetState(IWindowControl* control, uint32_t bit, bool on)
{
    if (control)
        control->SetFlags(on ? control->GetFlags() | bit : control->GetFlags() & ~bit);
}

void PostTabSoundValue(float value)
{
    ISoundSystem* sound = gNeighbourServices.mSoundSystem;
    if (!sound)
        return;
    const cSoundParameter parameters[] = {cSoundParameter::Int(Audio::RecordIds::kHandle, cPaletteTabs::kTabSoundId),
                                          cSoundParameter::Int(Audio::RecordIds::kPropertyId, cPaletteTabs::kTabSoundParameter),
                                          cSoundParameter::Float(Audio::RecordIds::kValue, value),
                                          cSoundParameter::Int(Audio::RecordIds::kFlag, 0)};
    sound->SendCommand(Audio::EventIds::kSoundProperty, parameters, std::size(parameters));
}

void SetGlobalAudioProperty(uint32_t propertyId, float value)
{
    Audio::AudioSystem* audio = Audio::AudioSystem::Get();
    if (!audio)
        return;
    audio->BeginEvent(Audio::EventIds::kGlobalProperty);
    audio->AddInt(Audio::RecordIds::kPropertyId, int32_t(propertyId));
    audio->AddFloat(Audio::RecordIds::kValue, value);
    audio->SendEvent();
}

} // namespace

int32_t cPaletteTabs::Release()
{
    // The count starts at 0, so the creator must call AddRef before any Release; a Release without
    // it leaves -1 and deletes nothing.
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

cPaletteTabs::~cPaletteTabs()
{
    // Shutdown empties the lists and nulls these pointers, so after it nothing here is released
    // twice.
    for (cPalettePanel* panel : mPanels)
        panel->Release();
    for (IUIWindow* tab : mTabs)
        tab->Release();
    if (mpBook)
        mpBook->Release();
    if (mpContext)
        mpContext->Release();
    if (mpLayout)
        mpLayout->Release();
}

void* cPaletteTabs::Cast(uint32_t id)
{
    // The pointer comes back without an added reference, and an unknown id gives null.
    return id == kCastWinProc || id == kCastObject || id == kCastTabs ? this : nullptr;
}

void cPaletteTabs::Init(IPaletteBook* book, IUIWindow* parent, cPalettePanelContext* context, IUIWinProc* procedure)
{
    zostl::IntrusivePtrAssign(mpBook, book);
    zostl::IntrusivePtrAssign(mpContext, context);

    IUILayouts* layouts = EditorUINeighbours().mpLayouts;
    mpLayout = layouts ? layouts->CreateLayout("OV_Editor") : nullptr;
    const uint32_t layoutId = mpBook ? mpBook->GetTabLayoutId() : IPaletteBook::kDefaultTabLayout;
    if (mpLayout && mpLayout->Load(layoutId, kLayoutType, kLayoutGroup, true, kLayerWindow))
    {
        mpLayout->AttachToParent(parent, false, kLayerWindow);
        // The windows found here are borrowed from the layout: no reference is taken, and Shutdown
        // nulls them when it unloads the layout.
        mpTopWindow = mpLayout->FindWindowByID(kTopWindow, false);
        mpMarker = mpLayout->FindWindowByID(kMarker, true);
        ShowUIWindow(mpMarker, false);
        mpButtonArea = mpLayout->FindWindowByID(kButtonArea, true);
        mpLineLeft = mpLayout->FindWindowByID(kLineLeft, true);
        mpLineRight = mpLayout->FindWindowByID(kLineRight, true);
        mpLineFull = mpLayout->FindWindowByID(kLineFull, true);
        mpPanelParent = mpLayout->FindWindowByID(kPanelParent, true);
        for (uint32_t id : {kPreviousArrow, kNextArrow})
            if (IUIWindow* arrow = mpLayout->FindWindowByID(id, true))
                arrow->AddWindowProcedure(this);
    }

    // The order matters: the panels need mpPanelParent from the layout, LayoutTabs needs the
    // finished tabs, and SelectTab needs both panels and tabs.
    BuildPanels(procedure);
    LayoutTabs();
    mTabPage = 0;
    const int32_t start = mpBook ? mpBook->GetStartIndex() : -1;
    // A start index of -1 means that the book names none, and the first tab is taken.
    SelectTab(start == -1 ? 0 : start);
}

cPalettePanel* cPaletteTabs::CreatePanel()
{
    return new cPalettePanel;
}

void cPaletteTabs::BuildPanels(IUIWinProc* procedure)
{
    const int32_t count = mpBook ? mpBook->GetPaletteCount() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        cPalettePanel* panel = CreatePanel();
        if (!panel)
            continue;
        // This reference belongs to the entry in mPanels, and Shutdown or the destructor gives it
        // back.
        panel->AddRef();
        panel->Init(mpBook->GetPalette(i), mpPanelParent, mpContext);
        mPanels.push_back(panel);
    }
    // The tabs are built from here and not from Init, so an override of BuildPanels has to call
    // BuildTabs itself if it wants tabs.
    BuildTabs(procedure);
}

// Takes no reference of its own, though the entry in mTabs is released later, so the caller must
// already hold one for it. The caller also adds the matching mTabIds entry, which keeps the two
// lists parallel.
void cPaletteTabs::AddTab(IUIWindow* tab, cPalette* palette)
{
    tab->AddWindowProcedure(this);
    if (palette->mTabTooltip)
    {
        cLocalizedAssetString name = palette->mName;
        if (const char16_t* text = name.GetText())
            tab->AddTooltip(text);
    }
    if (IEditorPaletteWidgets* widgets = EditorUINeighbours().mpPaletteWidgets)
        widgets->AttachFade(tab, 1.0f, 0.3f);
    mTabs.push_back(tab);
}

void cPaletteTabs::BuildTabs(IUIWinProc* procedure)
{
    const int32_t count = mpBook ? mpBook->GetPaletteCount() : 0;
    int32_t generated = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        cPalette* palette = mpBook->GetPalette(i);
        if (!palette)
            continue;
        // A tab from the layout is preferred, but it counts only if the palette names a control id
        // and the window found offers the control interface. Otherwise a button is generated
        // below.
        IUIWindow* tab = palette->mTabControlId && mpLayout ? mpLayout->FindWindowByID(palette->mTabControlId, true)
                                                            : nullptr;
        if (tab && ControlOf(tab))
        {
            tab->AddRef();
            mTabIds.push_back({palette->mTabControlId, i});
            if (procedure)
                tab->AddWindowProcedure(procedure);
            if (mShowNewMarker)
                if (IUIWindow* marker = tab->FindChild(kNewMarker))
                {
                    marker->BringToFront();
                    // The marker starts hidden; SelectTab shows it on the selected tab and
                    // ClearTabSelection hides it again.
                    ShowUIWindow(marker, false);
                }
            AddTab(tab, palette);
            continue;
        }
        IEditorPaletteWidgets* widgets = EditorUINeighbours().mpPaletteWidgets;
        // A lone palette gets no generated button, since there is nothing to switch to; it can
        // still be selected by index.
        if (!mpButtonArea || count < 2 || !widgets)
            continue;
        mGeneratedTabs = 1;
        // Without an image list the palette's single image key is passed as a list of one.
        IUIWindow* made = palette->mpTabImageList
                              ? widgets->CreateTabButton(mpButtonArea, palette->mpTabImageList,
                                                         int32_t(palette->mTabImageCount))
                              : widgets->CreateTabButton(mpButtonArea, &palette->mTabImageKey, 1);
        if (!made)
            continue;
        const int32_t number = generated++;
        if (IWindowControl* control = ControlOf(made))
            control->SetCommandId(uint32_t(number));
        mTabIds.push_back({uint32_t(number), number});
        AddTab(made, palette);
    }
}

// Places generated tabs only; tabs that come from the layout keep their own places. The first
// tab's size is used for all of them.
void cPaletteTabs::LayoutTabs()
{
    if (!mGeneratedTabs || !mpButtonArea || mTabs.empty())
        return;
    float area[4];
    mpButtonArea->GetArea(area);
    const float W = area[2] - area[0];
    const float H = area[3] - area[1];
    float first[4];
    mTabs[0]->GetArea(first);
    float w = first[2] - first[0];
    float h = first[3] - first[1];
    // A first tab without a size gives no scale to lay the others out by.
    if (!(w > 0.0f) || !(h > 0.0f))
        return;
    const int32_t k = std::min(int32_t(mTabs.size()), kTabsPerGroup);
    // Shrinks width and height by the same factor, first to fit the row's width and then its
    // height, so the shape of the tab is kept. For an area of 360 by 10 and nine tabs of 50 by 25,
    // the first step gives 40 by 20 and the second 20 by 10.
    if (W < float(k) * w)
    {
        const float scale = W / (float(k) * w);
        w *= scale;
        h *= scale;
    }
    if (h > H)
    {
        const float scale = H / h;
        w *= scale;
        h *= scale;
    }
    const float top = (H - h) * 0.5f;
    // The space left over is split into k + 1 equal gaps, one before each tab and one after the
    // last. In the example above that is (360 - 180) / 10 = 18, so tab 1 starts at 2 * 18 + 20 =
    // 56.
    const float gap = (W - float(k) * w) / float(k + 1);
    for (size_t i = 0; i < mTabs.size(); ++i)
    {
        // The position repeats for every group, so tab 9 lies exactly on tab 0; UpdateTabPage
        // shows one group at a time, which keeps them from covering each other.
        const float j = float(int32_t(i) % k);
        const float left = (j + 1.0f) * gap + j * w;
        const float placed[4] = {left, top, left + w, top + h};
        mTabs[i]->SetArea(placed);
    }
}

IWindowControl* cPaletteTabs::StateOf(int32_t index) const
{
    return index >= 0 && index < int32_t(mTabs.size()) ? ControlOf(mTabs[size_t(index)]) : nullptr;
}

// Goes from the selected panel's index through mTabIds to the tab window. Null when nothing is
// selected or the selected panel has no tab, as with a lone palette whose layout holds none.
IUIWindow* cPaletteTabs::TabOfSelected() const
{
    const int32_t selected = GetSelectedIndex();
    for (size_t k = 0; k < mTabIds.size() && k < mTabs.size(); ++k)
        if (mTabIds[k].second == selected)
            return mTabs[k];
    return nullptr;
}

void cPaletteTabs::SetTabPage(int32_t page)
{
    mTabPage = page;
    // Rounds up to whole groups: 9 tabs give 17 / 9 = 1 and 10 tabs give 18 / 9 = 2. The 8 is
    // kTabsPerGroup - 1 and must change along with it.
    const int32_t groups = (int32_t(mTabs.size()) + 8) / kTabsPerGroup;
    if (mpLayout)
    {
        if (IUIWindow* previous = mpLayout->FindWindowByID(kPreviousArrow, true))
            previous->SetEnabled(page > 0);
        if (IUIWindow* next = mpLayout->FindWindowByID(kNextArrow, true))
            next->SetEnabled(page + 1 < groups);
    }
    UpdateTabPage();
}

void cPaletteTabs::UpdateTabPage()
{
    for (size_t i = 0; i < mTabs.size(); ++i)
        ShowUIWindow(mTabs[i], int32_t(i) / kTabsPerGroup == mTabPage);
    IUIWindow* tab = TabOfSelected();
    const auto at = std::find(mTabs.begin(), mTabs.end(), tab);
    // With no tab the search ends at end(), so the null test must come first to keep that position
    // from being taken for a page.
    const bool onPage = tab && int32_t(at - mTabs.begin()) / kTabsPerGroup == mTabPage;
    if (onPage)
    {
        ShowUIWindow(mpLineFull, false);
        if (mpLineLeft && mpLineRight && mpMarker)
        {
            ShowUIWindow(mpLineLeft, true);
            ShowUIWindow(mpLineRight, true);
            ShowUIWindow(mpMarker, true);
            float tabArea[4];
            tab->GetScreenArea(tabArea);
            float parentArea[4] = {0, 0, 0, 0};
            if (IUIWindow* parent = mpLineLeft->GetParent())
                parent->GetScreenArea(parentArea);
            const float left = tabArea[0] - parentArea[0];
            const float right = tabArea[2] - parentArea[0];
            const float width = parentArea[2] - parentArea[0];
            const auto span = [](IUIWindow* window, float from, float to) {
                float area[4];
                window->GetArea(area);
                area[0] = from;
                area[2] = to;
                window->SetArea(area);
            };
            span(mpLineLeft, 0.0f, left - 3.0f);
            span(mpLineRight, right + 3.0f, width);
            span(mpMarker, left - 3.0f, right + 3.0f);
        }
        if (mpSelected)
            mpSelected->ShowExtra(true);
    }
    else
    {
        // The selected tab is on another page or does not exist, so one unbroken line replaces the
        // frame and the selected panel's extra part is hidden.
        ShowUIWindow(mpLineFull, true);
        ShowUIWindow(mpLineLeft, false);
        ShowUIWindow(mpLineRight, false);
        ShowUIWindow(mpMarker, false);
        if (mpSelected)
            mpSelected->ShowExtra(false);
    }
}

void cPaletteTabs::ClearTabSelection()
{
    IUIWindow* tab = TabOfSelected();
    if (!tab)
        return;
    SetState(ControlOf(tab), kSelectedState, false);
    if (mShowNewMarker)
        ShowUIWindow(tab->FindChild(kNewMarker), false);
}

// Selecting the tab that is already selected is not skipped: its panel is hidden and shown again,
// and the sound and message go out once more.
int32_t cPaletteTabs::SelectTab(int32_t index)
{
    if (index < 0)
        return index;
    if (index >= int32_t(mPanels.size()))
        return int32_t(mPanels.size());
    if (mpSelected)
    {
        // Must run before mpSelected changes, because the old tab is found through it.
        ClearTabSelection();
        mpSelected->SetVisible(false);
    }
    mpSelected = mPanels[size_t(index)];
    mpSelected->SetVisible(true);
    if (IUIWindow* tab = TabOfSelected())
    {
        SetState(ControlOf(tab), kSelectedState, true);
        if (mShowNewMarker)
            if (IUIWindow* marker = tab->FindChild(kNewMarker))
            {
                ShowUIWindow(marker, true);
                marker->BringToFront();
            }
    }
    // Turns to the page that holds the tab, so index 10 opens page 1. It comes after mpSelected is
    // set, since the frame is drawn around the tab of the selected panel.
    SetTabPage(index / kTabsPerGroup);

    PostEditorAudioEvent(kTabSound);
    PostTabSoundValue(float(index));
    // Two selections in a row never send the same value, even when the same tab is chosen twice.
    gTabFlip = gTabFlip == 0.0f ? 1.0f : 0.0f;
    SetGlobalAudioProperty(kTabAudioProperty, gTabFlip);
    // Sent last, so a receiver that asks for the selected index already gets the new one.
    SendMessageNow(kMsgPaletteTabSelected, mpBook ? mpBook->GetTabLayoutId() : 0, 0, false);
    return index;
}

bool cPaletteTabs::SelectByControlId(uint32_t id)
{
    // The first entry with the id wins if two tabs share a control id.
    for (const auto& [control, index] : mTabIds)
        if (control == id)
        {
            SelectTab(index);
            return true;
        }
    return false;
}

// The message has three slots, but slot 1 is not set here, and slot 2 only when withSlot2 is true.
void cPaletteTabs::SendMessageNow(uint32_t id, uint32_t slot0, uint32_t slot2, bool withSlot2)
{
    auto* message = new OV::MessageBasicRC(id, 3);
    message->SetUInt32(0, slot0);
    if (withSlot2)
        message->SetUInt32(2, slot2);
    SendEditorMessageNow(id, message);
}

bool cPaletteTabs::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    (void)window;
    if (message.mType != kClick)
        return false;
    // At least one group, so the remainders below never divide by zero when there are no tabs.
    const int32_t groups = std::max(1, (int32_t(mTabs.size()) + 8) / kTabsPerGroup);
    if (message.mControl == kPreviousArrow || message.mControl == kNextArrow)
    {
        // Adding groups - 1 steps back without going negative: with three groups, page 0 leads to
        // (0 + 2) % 3 = 2, and next from page 2 leads to 0.
        const int32_t group = message.mControl == kPreviousArrow ? (mTabPage + groups - 1) % groups
                                                                  : (mTabPage + 1) % groups;
        SetTabPage(group);
        // An arrow also selects the first tab of the page it opens. If no panel has that index,
        // SelectTab changes nothing, and the page turned to above stays.
        SelectTab(group * kTabsPerGroup);
        return true;
    }
    if (!SelectByControlId(message.mControl))
        return false;
    // Follows the selected message that SelectTab has already sent. Here slot 0 holds the control
    // id and the layout id moves to slot 2.
    SendMessageNow(kMsgPaletteTabClicked, message.mControl, mpBook ? mpBook->GetTabLayoutId() : 0, true);
    return true;
}

void cPaletteTabs::UpdateSelectedPanel(float elapsed)
{
    if (mpSelected)
        mpSelected->Update(elapsed);
}

void cPaletteTabs::Shutdown()
{
    for (cPalettePanel* panel : mPanels)
    {
        // Panels are shut down while the context, the book and the layout with their parent window
        // are still held.
        panel->Shutdown();
        panel->Release();
    }
    mPanels.clear();
    // mpSelected holds no reference of its own, so it must not outlive the panels just released.
    mpSelected = nullptr;
    for (IUIWindow* tab : mTabs)
    {
        tab->RemoveWindowProcedure(this);
        tab->Release();
    }
    mTabs.clear();
    mTabIds.clear();
    if (mpBook)
        mpBook->Release();
    mpBook = nullptr;
    if (mpContext)
        mpContext->Release();
    mpContext = nullptr;
    // The arrows have to be looked up before the layout is unloaded, as no pointer to them was
    // kept.
    if (mpLayout)
        for (uint32_t id : {kPreviousArrow, kNextArrow})
            if (IUIWindow* arrow = mpLayout->FindWindowByID(id, true))
                arrow->RemoveWindowProcedure(this);
    mpButtonArea = mpLineLeft = mpLineRight = mpLineFull = mpMarker = mpPanelParent = mpTopWindow = nullptr;
    if (mpLayout)
    {
        mpLayout->Unload();
        mpLayout->Release();
        mpLayout = nullptr;
    }
}

cPalettePanel* cPaletteTabs::GetPanel(int32_t index) const
{
    return index >= 0 && index < int32_t(mPanels.size()) ? mPanels[size_t(index)] : nullptr;
}

int32_t cPaletteTabs::GetSelectedIndex() const
{
    // The index is searched for each time, so mpSelected is the only record of the selection; -1
    // means none.
    const auto at = std::find(mPanels.begin(), mPanels.end(), mpSelected);
    return mpSelected && at != mPanels.end() ? int32_t(at - mPanels.begin()) : -1;
}

bool cPaletteTabs::GetExtraFlag1() const
{
    return mpSelected && mpSelected->GetPalette() && mpSelected->GetPalette()->mExtraFlag1;
}

uint32_t cPaletteTabs::GetPageValue() const
{
    return mpSelected ? mpSelected->GetPageValue() : 0;
}

uint32_t cPaletteTabs::GetPageValueFallback() const
{
    return mpSelected ? mpSelected->GetPageValueFallback() : 0;
}

void cPaletteTabs::SetPaintSelection(uint32_t paintId, const float colour1[3], const float colour2[3])
{
    // Without a selected panel the selection is dropped, not kept for a panel chosen later.
    if (mpSelected)
        mpSelected->SetPaintSelection(paintId, colour1, colour2);
}

void cPaletteTabs::GetPaintSelection(uint32_t& paintId, float colour1[3], float colour2[3]) const
{
    if (mpSelected)
    {
        mpSelected->GetPaintSelection(paintId, colour1, colour2);
        return;
    }
    // With no panel selected the outputs are still filled: paint id 0 and both colours at 1.0 in
    // each component.
    paintId = 0;
    for (int i = 0; i < 3; ++i)
        colour1[i] = colour2[i] = 1.0f;
}
