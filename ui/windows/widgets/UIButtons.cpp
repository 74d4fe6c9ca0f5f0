/*
 * Builds framework buttons from image resources and reads images back out of loaded layouts. Both
 * creators make a WinButton, give its window a drawable or state images, and then run the shared
 * setup, which takes the button's size from that drawable and so has to come after it. Loaded
 * images and resource records are held by a local reference only until they have been handed on. A
 * failed load shows up as a null or false result.
 */
#include "ui/windows/widgets/UIButtons.h"

#include "ui/windows/layouts/UILayout.h"
#include "ui/windows/render/UIImageHandler.h"
#include "ui/windows/render/UIWindowImages.h"

#include "app/resources/ResourceManager.h"
#include "ui/controls/button/ButtonDrawables.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/HitMask.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinObjects.h"

#include <cmath>

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

constexpr uint32_t kPngType = 0x2F7D0004u;

// The interface arrives as an untyped pointer, so T must be exactly the type that id stands for;
// nothing checks the pair. A null window or a window without a drawable gives null, which lets
// callers pass on a failed lookup unchecked.
template <typename T>
T* DrawableAs(const IWindow* window, uint32_t id)
{
    IDrawable* drawable = window ? window->GetDrawable() : nullptr;
    return drawable ? static_cast<T*>(drawable->AsInterface(id)) : nullptr;
}

} // namespace

void SetupUIButton(WinButton* button, uint32_t buttonType, uint32_t controlId, const float position[2], IWindow* parent)
{
    if (!button)
        return;
    button->SetButtonType(buttonType);
    for (uint32_t state = 0; state < 8; ++state)
        button->SetCaptionColor(state, 0xFF000000u);
    IWindow* window = button->GetWindow();
    window->SetCommandID(0);
    window->SetControlID(controlId);
    window->SetFillColor(0);
    window->SetShadeColor(0xFFFFFFFFu);
    // Without a drawable the size stays 0 by 0, so the button takes no room.
    float size[2] = {0.0f, 0.0f};
    if (IDrawable* drawable = window->GetDrawable())
        drawable->GetDimensions(size, 0, 0);
    window->SetPosition(position[0], position[1]);
    window->SetSize(size[0], size[1]);
    if (parent)
        parent->AddChild(window);
    window->Invalidate();
}

WinButton* CreateImageButton(const Zo::ResourceKey& image, uint32_t buttonType, uint32_t controlId,
                             const float position[2], IWindow* parent)
{
    Image* picture = nullptr;
    if (!LoadUIImage({image.mInstance, kPngType, image.mGroup}, picture) || !picture)
        return nullptr;
    // Type 3 needs the radio drawable; the cast brings both branches to one pointer type.
    ButtonDrawable* drawable =
        buttonType == 3 ? static_cast<ButtonDrawable*>(NewAllocated<ButtonDrawableRadio>("OV_UI/ButtonDrawableRadio",
                                                                                          GetAllocator()))
                        : NewAllocated<ButtonDrawableStandard>("OV_UI/ButtonDrawableStandard", GetAllocator());
    WinButton* button = drawable ? NewAllocated<WinButton>("OV_UI/WinButton", GetAllocator()) : nullptr;
    if (drawable) {
        // This local reference keeps the drawable alive through the setup and is given back below.
        // If the button could not be allocated, that release is also what disposes of the
        // drawable.
        drawable->AddRef();
        drawable->SetImage(picture, false);
    }
    if (button) {
        button->SetButtonDrawable(drawable);
        SetupUIButton(button, buttonType, controlId, position, parent);
    }
    if (drawable)
        drawable->Release();
    picture->Release();
    return button;
}

WinButton* CreateStateImageButton(const StateImageButtonDescription& description, uint32_t buttonType,
                                  uint32_t controlId, const float position[2], IWindow* parent)
{
    WinButton* button = NewAllocated<WinButton>("OV_UI/WinButton", GetAllocator());
    if (!button)
        return nullptr;
    IWindow* window = button->GetWindow();
    // The images go in before the setup because the setup measures the drawable. Each is requested
    // at the area the window has at this moment, and a state whose image fails to load is passed
    // over without giving up the button.
    for (uint32_t state = 0; state < 8; ++state)
        SetButtonStateImageFromKey(window, description.mImages[state], state);
    SetupUIButton(button, buttonType, controlId, position, parent);
    auto* standard = DrawableAs<StdDrawable>(window, kIID_IStdDrawable);
    ResourceManager* resources = ResourceManager::Get();
    IResourceObject* record = nullptr;
    if (standard && resources &&
        resources->GetResource({description.mHitMaskInstance, kHitMaskResourceType, description.mHitMaskGroup}, &record) &&
        record) {
        // The record is reached through its class-object side, and a record that offers no hit
        // mask leaves the drawable as it was. The reference from the lookup is released either
        // way.
        if (auto* counted = dynamic_cast<Zo::IClassObject*>(record))
            if (auto* mask = static_cast<HitMaskResource*>(counted->AsInterface(kIID_HitMask)))
                standard->SetHitMask(mask);
        record->Release();
    }
    return button;
}

bool SetButtonStateImageFromKey(IWindow* window, const Zo::ResourceKey& image, uint32_t state)
{
    if (!window)
        return false;
    // The area is rounded to the nearest whole unit, so a window 31.6 by 20.2 asks for a 32 by 20
    // image.
    const WinRect& area = window->GetArea();
    Image* picture = nullptr;
    if (!LoadUIImage({image.mInstance, kPngType, image.mGroup}, picture, int32_t(std::lround(area.Width())),
                     int32_t(std::lround(area.Height()))) ||
        !picture)
        return false;
    const bool set = SetWindowImage(window, picture, state);
    picture->Release();
    return set;
}

Image* GetLayoutWindowImage(const UILayout* layout, uint32_t controlId)
{
    IWindow* window = layout ? layout->FindWindowByID(controlId, true) : nullptr;
    // The single-image drawable is tried first; only when the window has none does image 0 of a
    // standard drawable stand in.
    if (auto* single = DrawableAs<ImageDrawable>(window, kIID_IImageDrawable))
        return single->GetImage();
    if (auto* standard = DrawableAs<StdDrawable>(window, kIID_IStdDrawable))
        return standard->GetImage(0);
    return nullptr;
}

} // namespace OV::UI
