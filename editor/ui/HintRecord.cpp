/*
 * Fills one hint from its property list and deletes it when the last reference goes. Read sets the
 * starting state last, since that depends on the kind it has just read.
 */
#include "editor/ui/HintRecord.h"

#include "app/kernel/PropertyList.h"
#include "editor/model/PropertyKeyInstances.h"

int32_t HintRecord::Release()
{
    const int32_t left = --mRefCount;
    if (left <= 0)
        delete this;
    return left;
}

void HintRecord::Read(const cPropertyList* list)
{
    mHintId = list->GetResourceKey().mInstance;
    AppendKeyInstances(list, kHintPropertyRequired, mRequired);
    AppendKeyInstances(list, kHintPropertyExcluded, mExcluded);
    AppendKeyInstances(list, kHintPropertyDismiss, mDismiss);
    cPropertyList::GetFloat(list, kHintPropertyDelay, mDelay);
    cPropertyList::GetFloat(list, kHintPropertyConfirmTime, mConfirmTime);
    cPropertyList::GetFloat(list, kHintPropertyDuration, mDuration);
    cPropertyList::GetInt32(list, kHintPropertyPriority, mPriority);
    // The type is replaced only when the list names an icon; otherwise the key stays at its
    // default, which ShowHint takes as no icon.
    if (cPropertyList::GetKey(list, kHintPropertyIcon, mIconKey))
        mIconKey.mType = kHintIconType;
    cPropertyList::GetKeyInstance(list, kHintPropertyTarget, mTargetWindowId);
    cPropertyList::GetKeyInstance(list, kHintPropertyKind, mKind);
    mbHasText = cPropertyList::GetText(list, kHintPropertyText, mText);
    cPropertyList::GetBool(list, kHintPropertyShowWhenDisabled, mbShowWhenDisabled);
    cPropertyList::GetBool(list, kHintPropertyAlternateLayout, mbAlternateLayout);
    cPropertyList::GetUInt32(list, kHintPropertyTextColour, mTextColour);
    // A list without a kind keeps the triggered default, so its hint starts inactive and does not
    // count its delay.
    mState = IsTriggered() ? kHintInactive : kHintWaiting;
}
