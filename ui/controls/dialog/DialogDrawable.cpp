#include "ui/controls/dialog/DialogDrawable.h"

#include <cstddef>
#include <iterator>

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/DrawingHelpers.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

namespace {

const PropertyDescriptor kDialogDrawableProperties[] = {
    {"Images", &kImagePropertyAccessor, 0x2F42E1A1u, kTypeObject, offsetof(DialogDrawableFields, mpImages),
     kDialogPartCount},
    {"BodyColor", nullptr, 0x2F42E1A2u, kTypeUInt32, offsetof(DialogDrawableFields, mBodyColor), 1},
    {"ImageMode", nullptr, 0x2F42E1A3u, kTypeUInt32, offsetof(DialogDrawableFields, mImageMode), 1},
};
const TypeRecord kDialogDrawableRecord{kRecordClass, kCID_DialogDrawable, sizeof(DialogDrawableFields),
                                       kDialogDrawableProperties, uint32_t(std::size(kDialogDrawableProperties)),
                                       nullptr, nullptr, nullptr};

IClassObject* CreateDialogDrawableObject(ICoreAllocator* allocator)
{
    return static_cast<IDrawable*>(
        NewAllocated<DialogDrawable>("AxlWin/Zo::AxlWinControls::DialogDrawable", allocator));
}

cWinClassFactory gDialogDrawableFactory(kCID_DialogDrawable, "DialogDrawable", &CreateDialogDrawableObject);

constexpr WinRect kWhole{0.0f, 0.0f, 1.0f, 1.0f};
constexpr WinRect kThirds{0.33333334f, 0.33333334f, 0.6666667f, 0.6666667f};

} // namespace

bool RegisterDialogDrawable()
{
    return RegisterWinFactory(gDialogDrawableFactory);
}

const TypeRecord& DialogDrawable::Record()
{
    return kDialogDrawableRecord;
}

DialogDrawable::~DialogDrawable()
{
    for (uint32_t i = 0; i < kDialogPartCount; ++i)
        SetImage(i, nullptr);
}

int32_t DialogDrawable::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* DialogDrawable::AsInterface(uint32_t id)
{
    if (id == kIID_IDrawable)
        return static_cast<IDrawable*>(this);
    if (id == kIID_ISerializable || id == kIID_RefCounted)
        return static_cast<ISerializable*>(this);
    if (id == kIID_IDialogDrawable)
        return this;
    return nullptr;
}

void DialogDrawable::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_DialogDrawable;
}

void DialogDrawable::SetImage(uint32_t part, Image* image)
{
    if (part >= kDialogPartCount)
        return;
    zostl::IntrusivePtrAssign(mF.mpImages[part], image);
}

void DialogDrawable::SetImageMode(uint32_t mode)
{
    if (mode <= kDialogImageNineSliceTiled)
        mF.mImageMode = mode;
}

bool DialogDrawable::GetDimensions(float size[2], uint32_t, uint32_t part)
{
    switch (part)
    {
    case 0:
        if (Image* image = mF.mpImages[0])
        {
            size[0] = float(image->Fields().mWidth);
            size[1] = float(image->Fields().mHeight);
            return true;
        }
        return false;
    case 1:
        size[1] = mF.mpImages[1] ? float(mF.mpImages[1]->Fields().mHeight) : 20.0f;
        return true;
    case 2:
    case 3:
        size[0] = 3.0f;
        return true;
    case 4:
    case 5:
        size[1] = 3.0f;
        return true;
    case 6:
    case 7:
    case 8:
    case 9:
        size[0] = size[1] = 3.0f;
        return true;
    default:
        return false;
    }
}

void DialogDrawable::Paint(PaintContext* context, const WinRect& area, const DrawState& state)
{
    IDrawContext2D* draw = context ? context->GetDrawContext(nullptr) : nullptr;
    if (DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr)
        PaintInto(*dc, area, state);
}

void DialogDrawable::PaintInto(DrawContext2D& dc, const WinRect& a, const DrawState& state)
{
    auto flat = [&](uint32_t colour) {
        dc.SetColor(colour);
        dc.FillQuad({a.mLeft, a.mTop}, {a.mRight, a.mTop}, {a.mRight, a.mBottom}, {a.mLeft, a.mBottom});
    };
    switch (state.mPart)
    {
    case 0:
        if (Image* image = mF.mpImages[0])
        {
            dc.SetColor(0xFFFFFFFFu);
            switch (mF.mImageMode)
            {
            case kDialogImageStretched:
                dc.DrawImage(a, image, kWhole);
                break;
            case kDialogImageTiled:
                DrawImagePartTiled(dc, a, kWhole, image, 1.0f, 1.0f, 0.0f, 0.0f);
                break;
            case kDialogImageNineSliceStretched:
                DrawImageNineSliceStretched(dc, a, kWhole, image, kThirds, 1.0f, 1.0f);
                break;
            case kDialogImageNineSliceTiled:
                DrawImageNineSliceTiled(dc, a, kWhole, image, kThirds, 1.0f, 1.0f);
                break;
            default:
                break;
            }
            return;
        }
        dc.SetColor(mF.mBodyColor);
        dc.FillRect(a.mLeft, a.mTop, a.mRight, a.mBottom);
        return;
    case 1:
        if (Image* image = mF.mpImages[1])
        {
            const float q = float(image->Fields().mWidth / 4);
            dc.SetColor(0xFFFFFFFFu);
            dc.DrawImage({a.mLeft, a.mTop, a.mLeft + q, a.mBottom}, image, {0.0f, 0.0f, 0.25f, 1.0f});
            dc.DrawImage({a.mRight - q, a.mTop, a.mRight, a.mBottom}, image, {0.75f, 0.0f, 1.0f, 1.0f});
            dc.DrawImage({a.mLeft + q, a.mTop, a.mRight - q, a.mBottom}, image, {0.25f, 0.0f, 0.75f, 1.0f});
            return;
        }
        flat(0xFFEFEBD6u);
        return;
    case 2:
    case 3:
    case 4:
    case 5:
        flat(0xFFACA899u);
        return;
    default:
        return;
    }
}

} // namespace Zo::AxlWin
