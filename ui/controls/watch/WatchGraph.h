#pragma once
// WatchGraph: a developer window that samples value channels once per frame into ring
// buffers, one sample per pixel of its width, and draws them as a scrolling column chart with
// the newest sample at the left (columns from x = 2, four fewer than the width). Channels are
// the application's objects, linked into the graph's ring; the graph owns their history
// buffers (made at the next width change) and destroys the channels with itself. Takes no
// mouse input and wants an Update every frame.

#include <cstdint>

#include "ui/controls/framework/Window.h"

namespace Zo::AxlWin {

inline constexpr uint32_t kCID_WatchGraph = 0x0295571Au;
inline constexpr uint32_t kIID_WatchGraph = 0x02955717u;

// A value the graph plots; what the graph needs of the application's object.
class WatchChannel
{
public:
    explicit WatchChannel(uint32_t color = 0xFFFFFFFFu) : mColor(color) {}
    virtual ~WatchChannel() = default;
    WatchChannel(const WatchChannel&) = delete;
    WatchChannel& operator=(const WatchChannel&) = delete;
    virtual float GetValue() = 0;

    uint32_t mColor;
    // Filled by the graph: history-length floats, null while the length is 0 or when the
    // buffer could not be had.
    float* mpHistory = nullptr;

private:
    friend class WatchGraph;
    WatchChannel* mpNext = nullptr;
    WatchChannel* mpPrevious = nullptr;
};

class WatchGraph final : public Window
{
public:
    WatchGraph();
    ~WatchGraph() override;

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_WatchGraph; }
    bool HandleMessage(WinMessage& message) override;
    bool Paint(PaintContext* context) override;
    const char* GetDebugTypeName() const override { return "WatchGraph"; }

    // Links the channel at the end of the ring (the graph owns it from then on); its buffer
    // comes with the next change of the history length.
    void AddChannel(WatchChannel* channel);
    // A new length frees every buffer and gives each channel n zeroed samples; the same
    // length keeps the history.
    void SetHistoryLength(uint32_t n);
    // One sample of every channel with a buffer at the write index, which then moves on.
    void Sample();

    uint32_t GetHistoryLength() const { return mLength; }
    uint32_t GetWriteIndex() const { return mWrite; }
    float GetFullScale() const { return mFullScale; }
    void SetFullScale(float value) { mFullScale = value; }
    bool GetClamp() const { return mbClamp; }
    void SetClamp(bool on) { mbClamp = on; }
    bool GetStacked() const { return mbStacked; }
    void SetStacked(bool on) { mbStacked = on; }

private:
    WatchChannel* mpFirst = nullptr;
    WatchChannel* mpLast = nullptr;
    float mFullScale = 0.0f;
    bool mbClamp = false;
    bool mbStacked = true;
    uint32_t mLength = 0;
    uint32_t mWrite = 0;
};

bool RegisterWatchGraph();

} // namespace Zo::AxlWin
