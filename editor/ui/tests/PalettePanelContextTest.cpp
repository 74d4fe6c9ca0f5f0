/*
 * Checks the starting values of a panel context and of an availability info, and that the context
 * holds one reference each on its budget, status record and painter until it is released itself.
 */
#include "editor/ui/PalettePanelContext.h"

#include "app/kernel/ItemStatusRecord.h"
#include "editor/ui/EditorBudget.h"
#include "editor/ui/ItemAvailabilityInfo.h"

#include <gtest/gtest.h>

namespace {

// Counts references but never deletes itself, because it lives on the test's stack. The count
// starts at 1 for the test's own hold.
class Painter : public Zo::COM::IRefCount
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    int32_t mRefs = 1;
};

} // namespace

TEST(PalettePanelContext, StartsWithTheDefaults)
{
    auto* context = new cPalettePanelContext;
    context->AddRef();
    EXPECT_EQ(context->GetBudget(), nullptr);
    EXPECT_EQ(context->GetModelPainter(), nullptr);
    EXPECT_EQ(context->GetItemStatus(), nullptr);
    EXPECT_EQ(context->mCurrency, 0);
    EXPECT_EQ(context->mCameraSetupId, 0u);
    EXPECT_EQ(context->mValue7, 0u);
    EXPECT_EQ(context->mScale[0], -1.0f);
    EXPECT_EQ(context->mScale[1], -1.0f);
    EXPECT_EQ(context->mValue9, -1);
    EXPECT_EQ(context->mItemsEnabled, 1);
    context->Release();

    cItemAvailabilityInfo reason;
    EXPECT_EQ(reason.mColour, 0xFFFF0000u);
    EXPECT_EQ(reason.mImageId, 0u);
    EXPECT_EQ(reason.mShowCurrency, 0);
}

TEST(PalettePanelContext, HoldsItsThreeReferencesUntilItGoes)
{
    auto* context = new cPalettePanelContext;
    context->AddRef();
    auto* budget = new cEditorBudget;
    budget->AddRef();
    auto* record = new ItemStatusRecord;
    record->AddRef();
    Painter painter;
    context->SetBudget(budget);
    context->SetItemStatus(record);
    context->SetModelPainter(&painter);
    context->SetModelPainter(&painter); // the same one again: still one reference
    // AddRef answers the new count, so it serves as a probe: the test's one, the context's one and
    // this one make 3, and the release after it undoes the probe.
    EXPECT_EQ(budget->AddRef(), 3);
    budget->Release();
    EXPECT_EQ(record->AddRef(), 3);
    record->Release();
    EXPECT_EQ(painter.mRefs, 2);
    context->Release();
    EXPECT_EQ(painter.mRefs, 1);
    EXPECT_EQ(budget->AddRef(), 2); // the context let go
    // The first release undoes the probe, the second gives back the test's own reference.
    budget->Release();
    budget->Release();
    record->Release();
}
