/*
 * Plays a strip or grid of equally sized frames from one image as an animated window. Loading or
 * attaching runs Setup, which works out the grid, gives the window a drawable that reports the
 * frame size, and connects the sequencer to mSource. While the icon is visible and playing, update
 * messages advance the sequencer by the elapsed milliseconds; frames arrive through
 * cSource::SetFrame, which stores mCurrent and asks for a repaint. PaintInto then cuts that frame
 * out of the image. Setup has to run again after the image or grid fields change.
 */
#include "ui/windows/behaviours/AnimatedIcon.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/IDrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/windows/core/GameWindowClasses.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace OV::UI {

namespace {

using namespace Zo::AxlWin;

// A gap above 200 ms counts as a 10 ms step, so an icon that went without updates for a while
// resumes near its old frame: 350 ms advances by 10, while exactly 200 still advances by 200.
constexpr uint64_t kLongestGapMs = 200;
constexpr float kGapStepMs = 10.0f;

// The drawable an icon's window keeps: it tells the frame size as the preferred size.
class cIconDrawable final : public IDrawable
{
public:
    cIconDrawable(float width, float height) : mSize{width, height} {}
    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override { return ReleaseReference(mCount, [this] { DestroyAllocated(this); }); }
    void* AsInterface(uint32_t id) override
    {
        // The pointer handed out must be the IDrawable one for each id, because Setup casts the
        // void pointer back to IDrawable before going down to cIconDrawable.
        if (id == kIID_IDrawable || id == kIID_AnimatedIconDrawable || id == kIID_RefCounted)
            return static_cast<IDrawable*>(this);
        return nullptr;
    }
    // Draws nothing: the window paints the frame itself in PaintInto.
    void Paint(PaintContext*, const WinRect&, const DrawState&) override {}
    bool HitTest(const WinRect&, const int32_t[2], const DrawState&) override { return true; }
    bool GetDimensions(float size[2], uint32_t, uint32_t) override
    {
        size[0] = mSize[0];
        size[1] = mSize[1];
        return true;
    }
    bool GetAttribute(uint32_t, uint32_t&) override { return false; }
    void SetSize(float width, float height)
    {
        mSize[0] = width;
        mSize[1] = height;
    }

private:
    float mSize[2];
    tRefCount<false> mCount;
};

// Leads from the icon's field block to the properties of its Window base. The block is not the
// window object, so the way back goes through mpOwner, which the constructor sets.
bool LocateWindowBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    auto* fields = static_cast<cOVUIAnimatedIconWin::Fields*>(object.mpAddress);
    if (!fields || !fields->mpOwner)
        return false;
    ClassValueRef base;
    // The qualified call bypasses the icon's override, which would return the icon's own record
    // again instead of the base's.
    fields->mpOwner->Window::GetClassDescriptor(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}

// Runs once the properties are in place, since Setup derives the grid from them.
void IconPostLoad(ISerializable* object)
{
    if (auto* icon = dynamic_cast<cOVUIAnimatedIconWin*>(object)) {
        icon->Setup();
        icon->UpdatePlaying();
    }
}

using IconFields = cOVUIAnimatedIconWin::Fields;
const PropertyAccessor kIconBase{nullptr, nullptr, &LocateWindowBase};
const PropertyDescriptor kIconProperties[] = {
    {nullptr, &kIconBase, 0, kTypeBaseLink, 0, 0},
    {"CycleDuration", nullptr, kPropIconCycle, kTypeFloat, offsetof(IconFields, mCycleSeconds), 1},
    {"Direction", nullptr, kPropIconDirection, kTypeInt32, offsetof(IconFields, mDirection), 1},
    {"LoopMode", nullptr, kPropIconLoopMode, kTypeInt32, offsetof(IconFields, mLoopMode), 1},
    {"Spare", nullptr, kPropIconSpare, kTypeInt32, offsetof(IconFields, mSpare), 1},
    {"Playing", nullptr, kPropIconPlaying, kTypeBool, offsetof(IconFields, mPlaying), 1},
    {"FrameWidth", nullptr, kPropIconFrameWidth, kTypeInt32, offsetof(IconFields, mFrameWidth), 1},
    {"FrameCount", nullptr, kPropIconFrameCount, kTypeInt32, offsetof(IconFields, mFrameCount), 1},
    {"Rows", nullptr, kPropIconRows, kTypeInt32, offsetof(IconFields, mRows), 1},
    {"Columns", nullptr, kPropIconColumns, kTypeInt32, offsetof(IconFields, mColumns), 1},
    {"Image", &kImagePropertyAccessor, kPropIconImage, kTypeObject, offsetof(IconFields, mpImage), 1},
};
const TypeRecord kIconRecord{kRecordClass, kCID_AnimatedIconWin, sizeof(IconFields), kIconProperties,
                             uint32_t(std::size(kIconProperties)), nullptr, nullptr, &IconPostLoad};

tGameWindowClassFactory<cOVUIAnimatedIconWin> gIconFactory(kCID_AnimatedIconWin, "cOVUIAnimatedIconWin",
                                                           "AxlWin/cOVUIAnimatedIconWin", 8, kIID_IWindow);

} // namespace

Zo::IClassFactory* AnimatedIconWinFactory()
{
    return &gIconFactory;
}

const TypeRecord& cOVUIAnimatedIconWin::Record()
{
    return kIconRecord;
}

cOVUIAnimatedIconWin::cOVUIAnimatedIconWin()
{
    mF.mpOwner = this;
}

cOVUIAnimatedIconWin::~cOVUIAnimatedIconWin()
{
    // Detaches the sequencer from mSource while both members still exist.
    mSequencer.SetSource(nullptr);
    zostl::IntrusivePtrReset(mF.mpImage);
}

void* cOVUIAnimatedIconWin::AsInterface(uint32_t id)
{
    if (id == kIID_UIProgress)
        return static_cast<IUIProgress*>(this);
    if (id == kCID_AnimatedIconWin)
        return this;
    // The frame source is the member mSource, not a base of the window, so the pointer differs
    // from the window's own.
    if (id == kIID_FrameSource)
        return static_cast<IUIFrameSource*>(&mSource);
    return Window::AsInterface(id);
}

void cOVUIAnimatedIconWin::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &kIconRecord;
    // The property table holds offsets within Fields, so the address has to be that of mF and not
    // of the window.
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_AnimatedIconWin;
}

void cOVUIAnimatedIconWin::SetImage(Image* image)
{
    // Swaps only the image reference; the grid and frame size stay as they were until Setup runs.
    zostl::IntrusivePtrAssign(mF.mpImage, image);
}

void cOVUIAnimatedIconWin::cSource::SetFrame(uint32_t frame)
{
    mIcon.mCurrent = frame;
    mIcon.Invalidate();
}

void cOVUIAnimatedIconWin::Setup()
{
    // These values stand when there is no image: one frame of 32 by 32.
    int32_t frameWidth = 32, frameHeight = 32, columns = 1, rows = 1, count = 1;
    if (mF.mpImage) {
        int32_t w = 0, h = 0;
        mF.mpImage->GetPixelSize(w, h);
        w = std::max(w, 0);
        h = std::max(h, 0);
        // An explicit frame width wins over a column count; with neither, frames are taken as
        // square. A 256 by 64 image gives 64 wide frames and 4 columns; with mColumns 8 the width
        // is 32.
        frameWidth = mF.mFrameWidth > 0 ? mF.mFrameWidth : mF.mColumns > 0 ? w / mF.mColumns : h;
        frameWidth = std::max(frameWidth, 1);
        // A sheet narrower (or lower) than one frame still holds one: the paint divides by both.
        columns = std::max(w / frameWidth, 1);
        frameHeight = std::max(mF.mRows > 0 ? h / mF.mRows : h, 1);
        rows = std::max(h / frameHeight, 1);
        // An explicit count allows a last row that is not full, such as 6 frames in a grid of 4 by
        // 2.
        count = mF.mFrameCount > 0 ? mF.mFrameCount : columns * rows;
    }
    // The results replace the loaded values, so a later Setup starts from these numbers and no
    // longer from zeros.
    mF.mFrameWidth = frameWidth;
    mF.mColumns = columns;
    mF.mRows = rows;
    mF.mFrameCount = count;
    mFrameHeight = uint32_t(frameHeight);

    IDrawable* drawable = GetDrawable();
    // A drawable of this file's own kind is resized in place; a missing or foreign one is
    // replaced.
    if (auto* own = drawable ? static_cast<cIconDrawable*>(static_cast<IDrawable*>(
                                   drawable->AsInterface(kIID_AnimatedIconDrawable)))
                             : nullptr) {
        own->SetSize(float(frameWidth), float(frameHeight));
    } else if (auto* made = NewAllocated<cIconDrawable>("OV_UI/AnimatedIconDrawable", nullptr, float(frameWidth),
                                                        float(frameHeight))) {
        SetDrawable(made);
    }
    mReady = true;
    // Makes the next Update start the sequencer anew with a step of zero.
    mStarted = false;
    mSequencer.Reset();
    // Given afresh, so that the sequencer reads the new grid.
    mSequencer.SetSource(nullptr);
    mSequencer.SetSource(&mSource);
}

bool cOVUIAnimatedIconWin::OnAttach()
{
    // Covers an icon whose fields were set without IconPostLoad; for a loaded one the grid is
    // worked out again.
    Setup();
    UpdatePlaying();
    return Window::OnAttach();
}

void cOVUIAnimatedIconWin::UpdatePlaying()
{
    // Update messages are acted on only under this flag, so it must be refreshed whenever
    // visibility or mPlaying changes.
    SetFlags(kWinUpdates, (GetFlags() & kWinVisible) != 0 && mF.mPlaying);
}

void cOVUIAnimatedIconWin::Play()
{
    mF.mPlaying = true;
    mStarted = false;
    UpdatePlaying();
}

void cOVUIAnimatedIconWin::SetCycleDuration(float ms)
{
    // The field holds seconds and the sequencer takes milliseconds: 1500 is stored as 1.5.
    mF.mCycleSeconds = ms / 1000.0f;
    mSequencer.SetCycleDuration(ms);
}

void cOVUIAnimatedIconWin::Update()
{
    if (!mF.mPlaying || !(GetFlags() & kWinVisible))
        return;
    float dt = 0.0f;
    // The first update after Play or Setup advances by zero, as the stopwatch may still hold time
    // from before the start.
    if (!mStarted) {
        mStarted = true;
        mSequencer.Play();
    } else {
        const uint64_t elapsed = mStopwatch.GetElapsedTime();
        dt = elapsed > kLongestGapMs ? kGapStepMs : float(elapsed);
    }
    mStopwatch.Restart();
    mSequencer.Advance(dt);
    Invalidate();
}

bool cOVUIAnimatedIconWin::HandleMessage(WinMessage& message)
{
    switch (message.mType) {
    case kMsgUpdate:
        if (GetFlags() & kWinUpdates)
            Update();
        return false;
    case kMsgPreferredSize:
        if (float* size = message.Get<float>(3)) {
            size[0] = float(mF.mFrameWidth);
            size[1] = float(mFrameHeight);
        }
        return true;
    case kMsgPropertyChanged:
        // The exclusive or leaves the bits that differ between the two values, so only a change of
        // visibility matters here. The base class still gets the message.
        if (message.GetInt(0) == 1 && ((message.GetUInt(1) ^ message.GetUInt(2)) & kWinVisible))
            UpdatePlaying();
        return Window::HandleMessage(message);
    default: return Window::HandleMessage(message);
    }
}

bool cOVUIAnimatedIconWin::Paint(PaintContext* context)
{
    IDrawContext2D* dc = context ? context->GetDrawContext(nullptr) : nullptr;
    if (DrawContext2D* draw = dc ? dc->AsDrawContext2D() : nullptr)
        PaintInto(*draw);
    return true;
}

void cOVUIAnimatedIconWin::PaintInto(DrawContext2D& dc)
{
    const WinRect& area = GetRealArea();
    const float w = area.Width(), h = area.Height();
    dc.SetColor(GetShadeColor());
    if (!mF.mpImage) {
        dc.FillRect(0.0f, 0.0f, w, h);
        return;
    }
    // At least 1, because both are divisors below and painting may come before Setup.
    const uint32_t a = uint32_t(std::max(mF.mColumns, 1)), b = uint32_t(std::max(mF.mRows, 1));
    const uint32_t c = mCurrent;
    // Frames run left to right, then down. Frame 5 in a grid of 4 by 2 is column 1, row 1, so its
    // source rectangle is 0.25, 0.5, 0.5, 1.0.
    const float u = float(c % a), v = float(c / a);
    dc.DrawImage({0.0f, 0.0f, w, h}, mF.mpImage,
                 {u / float(a), v / float(b), (u + 1.0f) / float(a), (v + 1.0f) / float(b)});
}

float cOVUIAnimatedIconWin::GetProgress()
{
    if (mF.mPlaying || mF.mFrameCount <= 0)
        return 0.0f;
    return float(mCurrent) / float(mF.mFrameCount);
}

void cOVUIAnimatedIconWin::SetProgress(float percent)
{
    // Ignored while playing, when the sequencer chooses the frame. The range test is written so
    // that NaN fails it too.
    if (mF.mPlaying || mF.mFrameCount <= 0 || !(percent >= 0.0f && percent <= 100.0f))
        return;
    // Scales to the last index, so 100 gives the last frame and not one past it; fractions are cut
    // off. With 10 frames, 50 gives 4.5 and so frame 4.
    mSource.SetFrame(uint32_t(float(mF.mFrameCount - 1) * percent / 100.0f));
}

} // namespace OV::UI
