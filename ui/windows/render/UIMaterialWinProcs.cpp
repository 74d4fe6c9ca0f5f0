/*
 * Describes two attach-time window procedures to the layout reader and applies them to windows.
 * The property tables place each read value in a procedure's Fields struct; the material record
 * adds a post-load step that turns the read text pointer into an owned string. On attach, the
 * material text is parsed into each visited window's own material, while the layer value goes to
 * the layer manager's functions. The owned string must be filled before the attach, because
 * OnAttached never looks at the pointer.
 */
#include "ui/windows/render/UIMaterialWinProcs.h"

#include "ui/windows/core/GameWindowClasses.h"
#include "ui/windows/render/UILayerManager.h"
#include "ui/windows/render/UIMaterial.h"
#include "ui/controls/framework/Window.h"

#include <cstddef>
#include <iterator>

namespace OV::UI {

namespace {

using namespace Zo::AxlWin;

void MaterialPostLoad(ISerializable* object)
{
    // The callback receives only the ISerializable view, so the casts go down through WinProcBase.
    // They hold because kMaterialRecord alone registers this function.
    static_cast<cOVUIMaterialWinProc*>(static_cast<WinProcBase*>(object))->TakeReadText();
}

// Offsets count from the start of Fields, not of the class, which matches the &mF address
// GetClassDescriptor hands out.
const PropertyDescriptor kMaterialProperties[] = {
    {nullptr, &kWinProcBaseLink, 0, kTypeBaseLink, 0, 0},
    {"Recursive", nullptr, kPropMaterialRecursive, kTypeBool, offsetof(cOVUIMaterialWinProc::Fields, mRecursive), 1},
    {"Material", nullptr, kPropMaterialText, kTypeString, offsetof(cOVUIMaterialWinProc::Fields, mpText), 1},
};
const TypeRecord kMaterialRecord{kRecordClass,
                                 kCID_UIMaterialWinProc,
                                 sizeof(cOVUIMaterialWinProc::Fields),
                                 kMaterialProperties,
                                 uint32_t(std::size(kMaterialProperties)),
                                 nullptr,
                                 nullptr,
                                 &MaterialPostLoad};

const PropertyDescriptor kLayerProperties[] = {
    {nullptr, &kWinProcBaseLink, 0, kTypeBaseLink, 0, 0},
    {"Relative", nullptr, kPropLayerRelative, kTypeBool, offsetof(cOVUILayerIdWinProc::Fields, mRelative), 1},
    {"Recursive", nullptr, kPropLayerRecursive, kTypeBool, offsetof(cOVUILayerIdWinProc::Fields, mRecursive), 1},
    {"Layer", nullptr, kPropLayerId, kTypeInt32, offsetof(cOVUILayerIdWinProc::Fields, mLayer), 1},
};
const TypeRecord kLayerRecord{kRecordClass,
                              kCID_UILayerIdWinProc,
                              sizeof(cOVUILayerIdWinProc::Fields),
                              kLayerProperties,
                              uint32_t(std::size(kLayerProperties)),
                              nullptr,
                              nullptr,
                              nullptr};

tGameWindowClassFactory<cOVUIMaterialWinProc> gMaterialFactory(kCID_UIMaterialWinProc, "cOVUIMaterialWinProc",
                                                               "AxlWin/cOVUIMaterialWinProc", 8, kIID_IWinProc);
tGameWindowClassFactory<cOVUILayerIdWinProc> gLayerFactory(kCID_UILayerIdWinProc, "cOVUILayerIdWinProc",
                                                           "AxlWin/cOVUILayerIdWinProc", 8, kIID_IWinProc);

// Parent first, then each subtree in child order: for A with children B and C, recursive visits A,
// B, B's descendants, C; otherwise A alone. The parent's iterators are live during the visit, so
// it must not add or remove siblings.
template <typename F>
void Visit(IWindow* window, bool recursive, F&& visit)
{
    visit(window);
    if (!recursive)
        return;
    for (auto it = window->ChildrenBegin(); it != window->ChildrenEnd(); ++it)
        if (*it)
            Visit(*it, true, visit);
}

} // namespace

const TypeRecord& cOVUIMaterialWinProc::Record()
{
    return kMaterialRecord;
}

void cOVUIMaterialWinProc::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_UIMaterialWinProc;
}

void cOVUIMaterialWinProc::TakeReadText()
{
    // The copy comes before the pointer is dropped, since the reader's buffer is valid only during
    // the read. A null pointer gives empty text.
    mText = mF.mpText ? std::u16string(mF.mpText) : std::u16string();
    mF.mpText = nullptr;
}

bool cOVUIMaterialWinProc::OnAttached(IWindow* window)
{
    if (!window)
        return false;
    Visit(window, mF.mRecursive, [this](IWindow* w) {
        // A window that yields no material is skipped, but its children are still visited.
        if (UIMaterial* material = OwnUIMaterial(w)) {
            material->Parse(mText);
            w->Invalidate();
        }
    });
    return false;
}

const TypeRecord& cOVUILayerIdWinProc::Record()
{
    return kLayerRecord;
}

void cOVUILayerIdWinProc::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_UILayerIdWinProc;
}

bool cOVUILayerIdWinProc::OnAttached(IWindow* window)
{
    if (!window)
        return false;
    // The same mLayer is a target for the subtree's lowest layer when relative, and the layer
    // itself otherwise.
    if (mF.mRelative)
        ShiftWindowLayer(window, mF.mLayer, mF.mRecursive);
    else
        SetWindowLayer(window, mF.mLayer, mF.mRecursive);
    return false;
}

Zo::IClassFactory* UIMaterialWinProcFactory()
{
    // The factory is a static of this file; callers must not delete it.
    return &gMaterialFactory;
}

Zo::IClassFactory* UILayerIdWinProcFactory()
{
    return &gLayerFactory;
}

} // namespace OV::UI
