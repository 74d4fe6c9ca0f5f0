/*
 * Fills and places a floating panel that shows an item's name, icon, price and, if the budget
 * check refuses it, the reason. Load must succeed first, because it finds the windows the other
 * methods write to; Fill or FillFromItem then sets the texts, measures them and sizes the panel,
 * and ShowNear positions it using that size. Unload forgets the windows but keeps the layout
 * object for another Load. The window pointers carry no references and are valid only while the
 * layout is loaded.
 */
#include "editor/ui/PaletteItemRollover.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/text/NumberFormat.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "editor/ui/EditorBudget.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/ItemAvailabilityInfo.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PalettePanelContext.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUISwatchLayer.h"
#include "ui/windows/IUIWindow.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t kShown = 1;

// Areas are left, top, right, bottom, here and throughout the code below.
float Width(IUIWindow* window)
{
    float area[4];
    window->GetArea(area);
    return area[2] - area[0];
}
float Height(IUIWindow* window)
{
    float area[4];
    window->GetArea(area);
    return area[3] - area[1];
}
void MoveTo(IUIWindow* window, float x, float y)
{
    window->SetPositionInParent(x, y);
}

} // namespace

cPaletteItemRollover::~cPaletteItemRollover()
{
    if (mpContext)
        mpContext->Release();
    if (mpLayout)
    {
        mpLayout->Unload();
        mpLayout->Release();
    }
}

int32_t cPaletteItemRollover::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // The count is raised to 1 before the delete, so a reference taken and dropped during
    // destruction goes to 2 and back to 1 and does not delete the object a second time.
    mRefCount = 1;
    delete this;
    return 0;
}

IUIWindow* cPaletteItemRollover::GetWindow(uint32_t id) const
{
    return mpLayout && !mNotLoaded ? mpLayout->FindWindowByID(id, true) : nullptr;
}

bool cPaletteItemRollover::Load()
{
    if (!mNotLoaded)
        return true;
    IUILayouts* layouts = EditorUINeighbours().mpLayouts;
    if (!mpLayout && layouts)
        mpLayout = layouts->CreateLayout("OV_Editor");
    // On failure mNotLoaded stays true, so a later call tries again with the layout object already
    // created.
    if (!mpLayout ||
        !mpLayout->Load(Zo::StdC::FNV1HashString8NoCase(kLayoutName), kLayoutType, kLayoutGroup, false, 0))
        return false;
    mpRoot = mpLayout->FindWindowByID(kRoot, true);
    if (mpRoot)
    {
        mpRoot->SetShadeColor(0xFFFFFFFFu);
        mpRoot->SetFlag(kShown, false);
        mVisible = false;
        const auto find = [this](uint32_t id) { return mpLayout->FindWindowByID(id, true); };
        mpCurrencyMark = find(kCurrencyMark);
        mpRefusedPriceMark = find(kRefusedPriceMark);
        mpOwnedMark = find(kOwnedMark);
        mpPriceText = find(kPriceText);
        mpBackground = find(kBackground);
        mpNameText = find(kNameText);
        mpItemIcon = find(kItemIcon);
        mpBody = find(kBody);
        mpReasonPanel = find(kReasonPanel);
        mpReasonIcon = find(kReasonIcon);
        mpReasonGlyph = find(kReasonGlyph);
        mpReasonText = find(kReasonText);
        if (mpBackground)
        {
            // Measured while the windows still have their loaded sizes, since FillFromItem resizes
            // the root. A root 300 wide with a background from 10 to 290 gives an extra width of
            // 20.
            float background[4];
            mpBackground->GetArea(background);
            mExtraHeight = Height(mpRoot) - background[3];
            mExtraWidth = Width(mpRoot) - (background[2] - background[0]);
        }
        if (!mpRoot->GetParent())
            mpLayout->AttachToParent(nullptr, true, kLayerWindow);
    }
    // A layout without the root window still counts as loaded; mpRoot is then null, and filling,
    // hiding and placing do nothing.
    mNotLoaded = false;
    return true;
}

void cPaletteItemRollover::Unload()
{
    // The root leaves its parent while its pointer is still valid, that is, before the layout is
    // unloaded and the pointers are cleared.
    RemoveUIWindowFromParent(mpRoot);
    mNotLoaded = true;
    mVisible = false;
    if (mpLayout)
        mpLayout->Unload();
    mpRoot = mpCurrencyMark = mpRefusedPriceMark = mpOwnedMark = mpPriceText = mpBackground = nullptr;
    mpNameText = mpItemIcon = mpBody = mpReasonPanel = mpReasonIcon = mpReasonGlyph = mpReasonText = nullptr;
}

// Keeps the layout loaded, so the next fill can show the panel again without another Load.
void cPaletteItemRollover::Hide()
{
    if (mNotLoaded || !mpRoot)
        return;
    mpRoot->SetFlag(kShown, false);
    mVisible = false;
}

void cPaletteItemRollover::SetLayer(int32_t layer)
{
    if (IUISwatchLayer* layers = EditorUINeighbours().mpLayer; layers && mpRoot)
        layers->MoveToLayer(mpRoot, layer);
}

void cPaletteItemRollover::Fill(cPaletteItemRecord* record, cPalettePanelContext* context, bool withStateCheck)
{
    if (!record || !context)
        return;
    // Holds the context beyond this call; the reference is dropped when another context replaces
    // it or in the destructor.
    zostl::IntrusivePtrAssign(mpContext, context);
    const bool owned = record->LacksBit1(context->GetItemStatus());
    FillFromItem(record->GetItemKey(), context->GetBudget(), context->mCurrency, owned, withStateCheck);
}

void cPaletteItemRollover::FillFromItem(const Zo::ResourceKey& itemKey, cEditorBudget* budget, char16_t currency,
                                        bool owned, bool withStateCheck)
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    // The list comes with a reference, so each way out from here on must release it.
    if (!properties || !properties->GetPropertyList(itemKey.mInstance, itemKey.mGroup, list) || !list)
        return;
    // The item icon and the reason glyph are not in this test because the layout may lack them;
    // they are checked where they are used.
    if (!mpRoot || !mpCurrencyMark || !mpRefusedPriceMark || !mpOwnedMark || !mpPriceText || !mpBackground ||
        !mpNameText || !mpBody || !mpReasonPanel || !mpReasonIcon || !mpReasonText)
    {
        list->Release();
        return;
    }
    int32_t price = 0;
    cPropertyList::GetInt32(list, kPropertyPrice, price);
    cItemAvailabilityInfo reason;
    // Without a check or a budget the state stays allowed, and no reason is shown.
    int32_t state = cEditorBudget::kItemAllowed;
    if (withStateCheck && budget)
        state = budget->CheckItem(itemKey, &reason);
    const bool allowed = state == cEditorBudget::kItemAllowed || reason.mColour != cItemAvailabilityInfo::kNoColour;
    const bool ownedLooking = owned || state == cEditorBudget::kItemOwned;

    cLocalizedAssetString name;
    std::u16string nameText;
    if (cPropertyList::GetText(list, kPropertyName, name))
        if (const char16_t* text = name.GetText())
            nameText = text;
    mpNameText->SetCaption(nameText);
    // Texts are fitted as soon as they are set, because the layout steps below measure these
    // windows.
    mpNameText->FitToText(0);

    // The item icon, when the item names one and the window layer has its image; otherwise the
    // name takes the icon's place.
    IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
    if (mpItemIcon)
    {
        float icon[4];
        mpItemIcon->GetArea(icon);
        uint32_t iconId = 0;
        float width = 0.0f;
        float height = 0.0f;
        cTexture* image = nullptr;
        if (cPropertyList::GetKeyInstance(list, kPropertyIcon, iconId) && iconId && layer)
            image = layer->FindImageById(iconId, width, height);
        mpItemIcon->SetFlag(kShown, image != nullptr);
        if (image)
        {
            layer->SetImage(mpItemIcon, image);
            // The name starts 4 units right of the icon: an icon from 4 to 28 puts it at 32. The
            // vertical position is set again once the row height is known.
            MoveTo(mpNameText, icon[2] + 4.0f, icon[1]);
        }
        else
            MoveTo(mpNameText, icon[0], icon[1]);
    }

    std::u16string priceText;
    if (price != 0)
    {
        char16_t buffer[40];
        // If formatting fails, the text holds just the currency sign, when there is one.
        if (Zo::StdC::FormatNumber16(double(price), buffer, 40, u"%-F%-p") >= 0)
            priceText = buffer;
        if (currency)
            priceText.push_back(currency);
    }
    mpPriceText->SetCaption(priceText);
    mpPriceText->FitToText(0);
    const bool showPrice = !ownedLooking && state != cEditorBudget::kItemLocked && price >= 1;
    mpPriceText->SetFlag(kShown, showPrice);
    mpPriceText->SetTextColor(allowed ? 0xFFFFFFFFu : kRed);

    // Exactly one of the three marks shows: the owned mark if the item looks owned, otherwise the
    // currency mark or the refused mark, depending on allowed.
    mpCurrencyMark->SetFlag(kShown, allowed && !ownedLooking);
    mpRefusedPriceMark->SetFlag(kShown, !allowed && !ownedLooking);
    mpOwnedMark->SetFlag(kShown, ownedLooking);

    const bool showReason = state != cEditorBudget::kItemAllowed && state != cEditorBudget::kItemOwned;
    mpReasonPanel->SetFlag(kShown, showReason);
    float reasonWidth = 0.0f;
    if (showReason)
    {
        const char16_t* title = reason.mTitle.GetText();
        mpReasonText->SetCaption(title ? title : u"");
        mpReasonText->FitToText(0);
        mpReasonText->SetTextColor(reason.mColour);
        mpReasonIcon->SetShadeColor(reason.mColour);
        // The text follows whichever window leads the row: the currency sign as a glyph, or the
        // reason's image.
        IUIWindow* lead = mpReasonIcon;
        if (reason.mShowCurrency && mpReasonGlyph)
        {
            mpReasonGlyph->SetCaption(std::u16string(1, currency));
            mpReasonGlyph->SetTextColor(reason.mColour);
            mpReasonGlyph->SetFlag(kShown, true);
            mpReasonIcon->SetFlag(kShown, false);
            lead = mpReasonGlyph;
        }
        else
        {
            float width = 0.0f;
            float height = 0.0f;
            cTexture* image = layer ? layer->FindLayoutImage(mpLayout, reason.mImageId, width, height) : nullptr;
            mpReasonIcon->SetFlag(kShown, image != nullptr);
            if (image)
            {
                layer->SetImage(mpReasonIcon, image);
                mpReasonIcon->SetSize(width, height);
            }
        }
        // Read only now, because the icon may just have taken its image's size.
        float leadArea[4];
        lead->GetArea(leadArea);
        MoveTo(mpReasonText, leadArea[2] + 5.0f, leadArea[1]);
        float text[4];
        mpReasonText->GetArea(text);
        // This is the text's right edge, not its width, so it already includes the lead window and
        // the gap.
        reasonWidth = text[2];
    }

    // The price row, and the panel at least kMinimumWidth wide.
    const float row = std::max({Height(mpNameText), Height(mpPriceText), 24.0f}) + 4.0f;
    float nameArea[4];
    mpNameText->GetArea(nameArea);
    MoveTo(mpNameText, nameArea[0], (row - Height(mpNameText)) * 0.5f);
    if (showPrice)
    {
        // AlignAfter sets the price beside the name, so it must follow the name's final move;
        // below, its x is kept and only y is centred.
        if (layer)
            layer->AlignAfter(mpPriceText, mpNameText, 0x600);
        float priceArea[4];
        mpPriceText->GetArea(priceArea);
        MoveTo(mpPriceText, priceArea[0], (row - Height(mpPriceText)) * 0.5f);
    }
    mpNameText->GetArea(nameArea);
    // A name ending at 150 and a price 40 wide need 150 + 20 + 40 + 20 = 230; a reason ending at
    // 240 needs 260 and wins.
    float content = nameArea[2] + 20.0f;
    if (showPrice)
        content += Width(mpPriceText) + 20.0f;
    content = std::max(content, reasonWidth + 20.0f);
    float width = content;
    if (width < kMinimumWidth)
    {
        width = kMinimumWidth;
        // Near the minimum, at least 20 units stay free: content 5 short of it leaves a spare of
        // 5, so 15 are added.
        const float spare = width - content;
        if (spare < 20.0f)
            width += 20.0f - spare;
    }
    float root[4];
    mpRoot->GetArea(root);
    // The root changes by as much as the body has to, which keeps the margins between them: a root
    // of 220 around a body of 200 becomes 260 for a width of 240.
    const float newWidth = std::max(Width(mpRoot) + (width - Width(mpBody)), 1.0f);
    float body[4];
    mpBody->GetArea(body);
    float bottom = body[1] + row;
    if (showReason)
    {
        float reasonArea[4];
        mpReasonPanel->GetArea(reasonArea);
        bottom = reasonArea[3] + 4.0f;
    }
    // Takes back the 4 units added to the row or below the reason panel; a row of 28 alone gives a
    // height of 24.
    const float newHeight = std::max(bottom - body[1] - 2.0f - 2.0f, 1.0f);
    mpRoot->SetSize(newWidth, newHeight);
    mpBackground->SetFlag(kShown, false);

    // Shown only after texts, positions and size are set, so the panel does not appear half laid
    // out.
    mpRoot->SetFlag(kShown, true);
    mpRoot->BringToFront();
    mVisible = true;
    list->Release();
}

// Call it after a fill, since the panel's current size decides how far it may go right and down.
void cPaletteItemRollover::ShowNear(float x, float y, float offsetX, float offsetY)
{
    if (!mpRoot)
        return;
    float area[4];
    mpRoot->GetArea(area);
    const float width = area[2] - area[0];
    const float height = area[3] - area[1];
    float left = x + offsetX;
    float top = y + offsetY;
    float screen[4];
    if (IUISwatchLayer* layer = EditorUINeighbours().mpLayer; layer && layer->GetMainWindowArea(screen))
    {
        // On a screen from 0 to 1920, a panel 300 wide asked for at 1820 is moved to 1620. The
        // inner max keeps the upper bound from falling below the lower one, which std::clamp does
        // not permit; a panel wider than the screen therefore starts at the left edge.
        left = std::clamp(left, screen[0], std::max(screen[0], screen[2] - width));
        top = std::clamp(top, screen[1], std::max(screen[1], screen[3] - height));
    }
    mpRoot->SetScreenPosition(left, top);
    if (mVisible)
        AppLog("editor: palette rollover shown at (%d, %d), %d x %d", int(left), int(top), int(width), int(height));
}
