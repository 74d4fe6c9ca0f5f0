#include "editor/ui/PalettePanelContext.h"

#include "app/kernel/ItemStatusRecord.h"
#include "editor/ui/EditorBudget.h"

namespace {

template <class T>
void Assign(T*& slot, T* object)
{
    if (object)
        object->AddRef();
    if (slot)
        slot->Release();
    slot = object;
}

} // namespace

cPalettePanelContext::~cPalettePanelContext()
{
    Assign<cEditorBudget>(mpBudget, nullptr);
    Assign<Zo::COM::IRefCount>(mpModelPainter, nullptr);
    Assign<ItemStatusRecord>(mpItemStatus, nullptr);
}

int32_t cPalettePanelContext::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

void cPalettePanelContext::SetBudget(cEditorBudget* budget)
{
    Assign(mpBudget, budget);
}

void cPalettePanelContext::SetModelPainter(Zo::COM::IRefCount* painter)
{
    Assign(mpModelPainter, painter);
}

void cPalettePanelContext::SetItemStatus(ItemStatusRecord* record)
{
    Assign(mpItemStatus, record);
}
