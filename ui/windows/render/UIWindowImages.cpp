/*
 * Changes a window's look by finding what it already carries and altering that in place, and makes
 * a new object only when nothing usable is there. Image calls reach the drawable through an
 * interface id. Material calls either parse text into a window's own material or walk down the
 * tree sharing one material object. Redraws are requested here, after the change.
 */
#include "ui/windows/render/UIWindowImages.h"

#include "ui/windows/render/UIMaterial.h"
#include "ui/windows/render/UIStdDrawable.h"

#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"

#include <algorithm>
#include <vector>

namespace OV::UI {

namespace {

using namespace Zo::AxlWin;

// The cast from the interface pointer is unchecked, so T must be the type that the id stands for.
// Null means either no drawable or one without that interface.
template <typename T>
T* DrawableAs(IWindow* window, uint32_t id)
{
    IDrawable* drawable = window->GetDrawable();
    return drawable ? static_cast<T*>(drawable->AsInterface(id)) : nullptr;
}

} // namespace

bool SetWindowImage(IWindow* window, Image* image, uint32_t state)
{
    if (!window)
        return false;
    auto* standard = DrawableAs<StdDrawable>(window, kIID_IStdDrawable);
    auto* single = standard ? nullptr : DrawableAs<ImageDrawable>(window, kIID_IImageDrawable);
    if (!standard && !single) {
        // The state decides only the kind of a new drawable. State 9 makes an image drawable here,
        // but on an existing standard drawable it goes to slot 0.
        if (state < 8) {
            standard = NewAllocated<StdDrawable>("OV_UI/StdDrawable", GetAllocator());
            if (!standard)
                return false;
            // The local reference keeps the new drawable alive during the handover. The pointer is
            // used again after Release, so this relies on the window holding a reference of its
            // own.
            standard->AddRef();
            window->SetDrawable(standard);
            standard->Release();
        } else {
            single = NewAllocated<ImageDrawable>("OV_UI/ImageDrawable", GetAllocator());
            if (!single)
                return false;
            single->AddRef();
            window->SetDrawable(single);
            single->Release();
        }
    }
    if (standard) {
        const uint32_t slot = state < 8 ? state : 0;
        if (standard->GetImage(slot) != image) {
            standard->SetImage(slot, image);
            window->Invalidate();
        }
    } else if (single->GetImage() != image) {
        single->SetImage(image);
        window->Invalidate();
    }
    return true;
}

bool SetWindowStdDrawableImage(IWindow* window, Image* image, uint32_t state)
{
    auto* drawable = window ? DrawableAs<cOVUIStdDrawable>(window, kIID_UIStdDrawable) : nullptr;
    if (!drawable || !drawable->SetStateImage(state, image))
        return false;
    window->Invalidate();
    return true;
}

UIMaterial* ApplyMaterialToTree(IWindow* window, UIMaterial* material)
{
    if (!material)
        material = NewUIMaterial();
    if (!window)
        return material;
    // Held during the walk and given back before returning, so the returned pointer carries no
    // reference for the caller.
    material->AddRef();
    window->SetRenderState(material);
    window->Invalidate();
    for (auto it = window->ChildrenBegin(); it != window->ChildrenEnd(); ++it)
        if (*it)
            ApplyMaterialToTree(*it, material);
    material->Release();
    return material;
}

namespace {

// Parses the text into every own UI material below the window that is not in the list yet.
void ParseIntoSubtree(IWindow* window, const std::u16string& text, std::vector<UIMaterial*>& done)
{
    for (auto it = window->ChildrenBegin(); it != window->ChildrenEnd(); ++it) {
        IWindow* child = *it;
        if (!child)
            continue;
        UIMaterial* material = AsUIMaterial(child->GetRenderState());
        // A material shared by several windows is parsed at the first one found. The default
        // material is left alone, because parsing would alter it for its other users.
        if (material && material != GetDefaultUIMaterial() &&
            std::find(done.begin(), done.end(), material) == done.end()) {
            done.push_back(material);
            material->Parse(text);
            child->Invalidate();
        }
        ParseIntoSubtree(child, text, done);
    }
}

} // namespace

void SetWindowMaterial(IWindow* window, const std::u16string& text, bool subtree)
{
    if (!window)
        return;
    UIMaterial* material = AsUIMaterial(window->GetRenderState());
    if (!material || material == GetDefaultUIMaterial()) {
        material = NewUIMaterial();
        // This reference keeps the material alive until the text is parsed. The one object is
        // shared by the subtree, so the text reaches every window there whatever the subtree
        // option says.
        material->AddRef();
        ApplyMaterialToTree(window, material);
        material->Parse(text);
        material->Release();
        return;
    }
    material->Parse(text);
    if (subtree) {
        std::vector<UIMaterial*> done{material};
        ParseIntoSubtree(window, text, done);
    }
}

} // namespace OV::UI
