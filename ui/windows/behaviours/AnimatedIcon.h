#pragma once
// cOVUIAnimatedIconWin: a window that plays the frames of a sprite sheet, laid out in columns
// and rows, through its frame sequencer while it is visible and playing. The grid comes from
// the frame width, columns, rows and frame count properties, each derived from the image when
// not set; a sheet narrower than one frame still has one column and one row.
//
// Main thread only.

#include "ui/windows/behaviours/FrameSequencer.h"
#include "ui/windows/behaviours/GameWindows.h"

#include "Core/AxlKernel/time/Stopwatch.h"
#include "ui/controls/framework/Window.h"

#include <cstdint>

namespace Zo {
class IClassFactory;
}
namespace Zo::AxlWin {
class DrawContext2D;
class Image;
} // namespace Zo::AxlWin

namespace OV::UI {

inline constexpr uint32_t kCID_AnimatedIconWin = 0x0106F14Bu;
inline constexpr uint32_t kIID_AnimatedIconDrawable = 0x026E0FBCu;

enum : uint32_t
{
    kPropIconCycle = 0xEEC1D000u,     // float seconds
    kPropIconLoopMode = 0xEEC1D001u,  // int32
    kPropIconDirection = 0xEEC1D002u, // int32
    kPropIconImage = 0xEEC1D003u,     // object
    kPropIconSpare = 0xEEC1D004u,     // int32
    kPropIconPlaying = 0xEEC1D005u,   // bool
    kPropIconFrameWidth = 0xEEC1D006u,
    kPropIconFrameCount = 0xEEC1D007u,
    kPropIconRows = 0xEEC1D008u,
    kPropIconColumns = 0xEEC1D009u,
};

class cOVUIAnimatedIconWin final : public Zo::AxlWin::Window, public IUIProgress
{
public:
    struct Fields
    {
        cOVUIAnimatedIconWin* mpOwner = nullptr;
        float mCycleSeconds = 1.0f;
        int32_t mDirection = 0;
        int32_t mLoopMode = 0;
        int32_t mSpare = 1;
        bool mPlaying = false;
        int32_t mFrameWidth = 0;
        int32_t mFrameCount = 0;
        int32_t mRows = 1;
        int32_t mColumns = 0;
        Zo::AxlWin::Image* mpImage = nullptr;
    };
    static const Zo::AxlWin::TypeRecord& Record();

    cOVUIAnimatedIconWin();
    ~cOVUIAnimatedIconWin() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_AnimatedIconWin; }
    const char* GetDebugTypeName() const override { return "cOVUIAnimatedIconWin"; }
    bool OnAttach() override;
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;
    bool Paint(Zo::AxlWin::PaintContext* context) override;
    void PaintInto(Zo::AxlWin::DrawContext2D& dc);

    // The grid again from the image and the properties (derived values written back), the
    // drawable that tells the frame size, and the sequencer reset onto the icon.
    void Setup();
    // Updates while visible and playing.
    void UpdatePlaying();
    void Play();
    void SetCycleDuration(float ms);
    // One update: the milliseconds since the last (a gap over 200 ms counts as 10).
    void Update();

    float GetProgress() override;
    void SetProgress(float percent) override;

    Fields& GetFields() { return mF; }
    void SetImage(Zo::AxlWin::Image* image);
    uint32_t GetFrameHeight() const { return mFrameHeight; }
    uint32_t GetCurrentFrame() const { return mCurrent; }
    cOVUIFrameSequencer& GetSequencer() { return mSequencer; }

private:
    // The icon as its sequencer's frame source (part of the icon: not counted).
    class cSource final : public IUIFrameSource
    {
    public:
        explicit cSource(cOVUIAnimatedIconWin& icon) : mIcon(icon) {}
        int32_t AddRef() override { return 1; }
        int32_t Release() override { return 1; }
        uint32_t GetFrameCount() override { return uint32_t(mIcon.mF.mFrameCount); }
        void SetFrame(uint32_t frame) override;
        uint32_t GetCurrentFrame() override { return mIcon.mCurrent; }
        float GetCycleDurationMs() override { return mIcon.mF.mCycleSeconds * 1000.0f; }
        uint32_t GetLoopMode() override { return uint32_t(mIcon.mF.mLoopMode); }
        uint32_t GetDirection() override { return uint32_t(mIcon.mF.mDirection); }
        bool IsSourceReady() override { return mIcon.mReady; }

    private:
        cOVUIAnimatedIconWin& mIcon;
    };

    Fields mF;
    uint32_t mFrameHeight = 32;
    uint32_t mCurrent = 0;
    bool mReady = false;
    bool mStarted = false;
    Zo::StdC::Stopwatch mStopwatch{Zo::StdC::Stopwatch::kUnitsMilliseconds};
    cSource mSource{*this};
    cOVUIFrameSequencer mSequencer;
};

Zo::IClassFactory* AnimatedIconWinFactory();

} // namespace OV::UI
