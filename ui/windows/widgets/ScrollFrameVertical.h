#pragma once
// ScrollFrameVertical: a small UI layout made into a vertically scrolling area: the frame
// window holds a clip window, the content window inside it (which holds the caller's windows
// and moves when scrolling) and a vertical scroll bar that shows only when the content is
// taller than the clip window. It is also a win proc on the frame and on the content's
// children, so that the wheel scrolls from anywhere inside (with the wheel option).
//
// Main thread only.

#include "ui/controls/framework/WinProcBase.h"
#include "ui/windows/layouts/UILayout.h"

#include <cstdint>
#include <string>

namespace Zo::AxlWin {
class WinScrollbar;
}

namespace OV::UI {

inline constexpr uint32_t kScrollFrameWindow = 0x04AB5E60;
inline constexpr uint32_t kScrollFrameClip = 0x04AB5E50;
inline constexpr uint32_t kScrollFrameContent = 0x0580A910;
inline constexpr uint32_t kScrollFrameBar = 0x04AB5E70;
// The frame window's keyed value that holds its scroll frame, and the class's cast id.
inline constexpr uint32_t kScrollFrameKey = 0x04A61AF1;
inline constexpr uint32_t kCID_ScrollFrameVertical = 0x04A61AF2;

// Answers the content's height for a width (instead of the content's children's bounds).
class IScrollExtentProvider
{
public:
    virtual float GetContentHeight(float width) = 0;

protected:
    ~IScrollExtentProvider() = default;
};

class ScrollFrameVertical final : public Zo::AxlWin::WinProcBase
{
public:
    static constexpr uint32_t kMaskWithWheel = 193;
    static constexpr uint32_t kMaskNotificationsOnly = 128;

    ScrollFrameVertical() = default;
    ~ScrollFrameVertical() override;

    // True when the layout and all its parts are there; otherwise the layout is unloaded and
    // the option comes back as the result.
    bool Load(uint32_t layoutInstance, bool option, IScrollExtentProvider* extent = nullptr);
    bool LoadByName(const std::u16string& name, bool option, IScrollExtentProvider* extent = nullptr);
    void Relayout(bool reset);
    void Shutdown();

    Zo::AxlWin::IWindow* GetFrame() const { return mpFrame; }
    Zo::AxlWin::IWindow* GetClip() const { return mpClip; }
    Zo::AxlWin::IWindow* GetContent() const { return mpContent; }
    Zo::AxlWin::WinScrollbar* GetScrollBar() const { return mpBar; }

    void* AsInterface(uint32_t id) override;
    uint32_t GetEventMask() override { return mEventMask; }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;

private:
    void Drop();

    Zo::AxlWin::UILayout mLayout;
    Zo::AxlWin::IWindow* mpFrame = nullptr;
    Zo::AxlWin::IWindow* mpClip = nullptr;
    Zo::AxlWin::IWindow* mpContent = nullptr;
    Zo::AxlWin::WinScrollbar* mpBar = nullptr;
    IScrollExtentProvider* mpExtent = nullptr;
    float mLeftMargin = 0.0f, mTopMargin = 0.0f, mRightMargin = 0.0f, mBottomMargin = 0.0f;
    float mBarGap = 0.0f;
    int32_t mLastRange = 0;
    int32_t mLastPage = 0;
    uint32_t mEventMask = kMaskNotificationsOnly;
};

// A frame loaded from the layout of the name, kept in the frame window's keyed values; the
// content window comes out with a reference. Null (and no content) when it does not load.
Zo::AxlWin::IWindow* CreateVerticalScrollFrame(const std::u16string& layoutName, Zo::AxlWin::IWindow*& content,
                                               bool option);
// False for a window without a scroll frame.
bool RelayoutScrollFrame(Zo::AxlWin::IWindow* frame, bool reset);
bool DestroyScrollFrame(Zo::AxlWin::IWindow* frame);

} // namespace OV::UI
