/*
 * Puts the part budget's ownership test in front of the base item check: CheckItem turns a refusal
 * into a locked item with the refusal's texts as its reason, and passes whatever is not refused on
 * to cEditorBudget.
 */
#include "editor/mode/game/GamePaletteBudget.h"

#include "editor/mode/game/GamePartBudget.h"
#include "editor/ui/ItemAvailabilityInfo.h"

cGamePaletteBudget::cGamePaletteBudget(cGamePartBudget* parts) : mpParts(parts)
{
    if (mpParts)
        mpParts->AddRef();
}

cGamePaletteBudget::~cGamePaletteBudget()
{
    if (mpParts)
        mpParts->Release();
}

int32_t cGamePaletteBudget::CheckItem(const Zo::ResourceKey& itemKey, cItemAvailabilityInfo* reason)
{
    cPartRefusal refusal;
    if (mpParts && mpParts->CheckOwnership(itemKey, &refusal) == cPartBudget::kCheckRefused)
    {
        // A null reason only drops the explanation; the item is locked all the same.
        if (reason)
        {
            reason->mTitle = refusal.mShortText;
            reason->mDescription = refusal.mLongText;
            reason->mTitleIds[0] = refusal.mShortTextIds[0];
            reason->mTitleIds[1] = refusal.mShortTextIds[1];
            reason->mDescriptionIds[0] = refusal.mLongTextIds[0];
            reason->mDescriptionIds[1] = refusal.mLongTextIds[1];
            reason->mImageId = refusal.mMessageId;
        }
        return kItemLocked;
    }
    return cEditorBudget::CheckItem(itemKey, reason);
}
