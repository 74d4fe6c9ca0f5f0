/*
 * Keeps the counted references behind the context: the setters swap them one at a time, and the
 * destructor gives them back.
 */
#include "editor/ui/PalettePanelContext.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/ItemStatusRecord.h"
#include "editor/ui/EditorBudget.h"

cPalettePanelContext::~cPalettePanelContext()
{
    zostl::IntrusivePtrReset(mpBudget);
    zostl::IntrusivePtrReset(mpModelPainter);
    zostl::IntrusivePtrReset(mpItemStatus);
}

int32_t cPalettePanelContext::Release()
{
    // The count is copied to a local because the object, mRefCount included, is gone after the
    // delete.
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

void cPalettePanelContext::SetBudget(cEditorBudget* budget)
{
    zostl::IntrusivePtrAssign(mpBudget, budget);
}

void cPalettePanelContext::SetModelPainter(Zo::COM::IRefCount* painter)
{
    zostl::IntrusivePtrAssign(mpModelPainter, painter);
}

void cPalettePanelContext::SetItemStatus(ItemStatusRecord* record)
{
    zostl::IntrusivePtrAssign(mpItemStatus, record);
}
