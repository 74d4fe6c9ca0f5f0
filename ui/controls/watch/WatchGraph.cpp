/*
 * Turns live values into a scrolling column chart. A change of the window's width sizes the
 * history buffers through HandleMessage, each Update then stores one sample per channel and
 * invalidates the window, and Paint reads the buffers backwards from the newest sample. The
 * buffers share one length and one write index, so a given slot stands for the same frame in each
 * of them. A channel gets its buffer only in SetHistoryLength, so one linked later stays undrawn
 * until the length changes.
 */
#include "ui/controls/watch/WatchGraph.h"

#include <cmath>

#include "Core/AxlKernel/memory/GlobalNew.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

namespace {

IClassObject* CreateWatchGraphObject(ICoreAllocator* allocator)
{
    WatchGraph* graph = NewAllocated<WatchGraph>("AxlWin/Zo::AxlWinControls::WatchGraph", allocator);
    return graph ? static_cast<IWindow*>(graph) : nullptr;
}

cWinClassFactory gWatchGraphFactory(kCID_WatchGraph, "WatchGraph", &CreateWatchGraphObject);

// Histories of 2^30 samples or more are refused like a failed allocation.
constexpr uint32_t kMaxHistory = 1u << 30;

} // namespace

bool RegisterWatchGraph()
{
    return RegisterWinFactory(gWatchGraphFactory);
}

WatchGraph::WatchGraph()
{
    Window::SetFlags(kWinIgnoresMouse | kWinUpdates, true);
}

WatchGraph::~WatchGraph()
{
    // The next pointer is read before the delete, and the buffer is freed here because
    // WatchChannel's destructor leaves it alone.
    while (WatchChannel* channel = mpFirst)
    {
        mpFirst = channel->mpNext;
        if (channel->mpHistory)
            TaggedFree(channel->mpHistory);
        channel->mpHistory = nullptr;
        channel->mpNext = channel->mpPrevious = nullptr;
        delete channel;
    }
    mpLast = nullptr;
}

void* WatchGraph::AsInterface(uint32_t id)
{
    if (id == kIID_WatchGraph)
        return this;
    return Window::AsInterface(id);
}

void WatchGraph::GetClassDescriptor(ClassValueRef& out)
{
    Window::GetClassDescriptor(out);
    // Set after the base call, so this id stands whatever the base wrote.
    out.mClassId = kCID_WatchGraph;
}

void WatchGraph::AddChannel(WatchChannel* channel)
{
    // A channel that is alone in the list has no neighbours, so only the comparison with mpFirst
    // catches its second add.
    if (!channel || channel->mpNext || channel->mpPrevious || channel == mpFirst)
        return;
    channel->mpPrevious = mpLast;
    (mpLast ? mpLast->mpNext : mpFirst) = channel;
    mpLast = channel;
}

void WatchGraph::SetHistoryLength(uint32_t n)
{
    if (n == mLength)
        return;
    mLength = n;
    for (WatchChannel* c = mpFirst; c; c = c->mpNext)
    {
        if (c->mpHistory)
            TaggedFree(c->mpHistory);
        c->mpHistory = nullptr;
        // mLength keeps n even when no buffer is made; Sample and Paint test each channel's
        // pointer instead.
        if (n > 0 && n < kMaxHistory)
            if (auto* history = static_cast<float*>(TaggedAlloc(size_t(n) * sizeof(float), "WatchGraph/ChannelHistory", 0)))
            {
                for (uint32_t i = 0; i < n; ++i)
                    history[i] = 0.0f;
                c->mpHistory = history;
            }
    }
    // The old index could lie past the end of a shorter buffer.
    mWrite = 0;
}

void WatchGraph::Sample()
{
    if (mLength == 0)
        return;
    for (WatchChannel* c = mpFirst; c; c = c->mpNext)
        if (c->mpHistory)
            c->mpHistory[mWrite] = c->GetValue();
    // With 100 samples, index 99 is followed by 0, which overwrites the oldest sample.
    mWrite = mWrite + 1 >= mLength ? 0 : mWrite + 1;
}

bool WatchGraph::HandleMessage(WinMessage& message)
{
    switch (message.mType)
    {
    case kMsgComputeArea:
        if (const WinRect* area = message.Get<WinRect>(3))
        {
            const float w = std::trunc(area->Width());
            // A NaN or negative width gives 0, and the upper test keeps the conversion within
            // uint32_t's range, beyond which it is undefined. A width of 100.7 gives 100 samples.
            SetHistoryLength(w > 0.0f ? (w < 4294967295.0f ? uint32_t(w) : 0xFFFFFFFFu) : 0u);
        }
        return false;
    case kMsgUpdate:
        Sample();
        Invalidate();
        return true;
    default:
        return Window::HandleMessage(message);
    }
}

bool WatchGraph::Paint(PaintContext* context)
{
    IDrawContext2D* draw = context ? context->GetDrawContext(nullptr) : nullptr;
    DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr;
    if (!dc)
        return true;
    const float W = GetRealArea().Width(), H = GetRealArea().Height();
    dc->SetColor(0x563D517Fu);
    dc->FillRect(0.0f, 0.0f, W, H);
    dc->SetColor(0x6E8A9DC4u);
    dc->DrawFrame(0.0f, 0.0f, W, H, 2.0f);
    const float e = H - 2.0f;
    // Pixels per unit: a height of 50 and a full scale of 23 give (48 - 2) / 23 = 2. A full scale
    // near 0 means one pixel per unit.
    const float d = std::fabs(mFullScale) < 1e-7f ? 1.0f : (e - 2.0f) / mFullScale;
    for (uint32_t c = 0; c + 4 < mLength; ++c)
    {
        const float x = float(c) + 2.0f;
        // Signed, so that stepping back past slot 0 shows as a negative number: with length 100
        // and mWrite 20, column 25 gives -6, which becomes slot 94.
        const int64_t slot = int64_t(mWrite) - int64_t(c) - 1;
        const uint32_t s = uint32_t(slot < 0 ? slot + mLength : slot);
        // y grows downward: p is the top of the positive stack, n the bottom of the negative one,
        // and both start at the baseline e.
        float p = e, n = e;
        for (WatchChannel* channel = mpFirst; channel; channel = channel->mpNext)
        {
            if (!channel->mpHistory)
                continue;
            const float v = std::floor(d * channel->mpHistory[s] + 0.5f);
            if (v == 0.0f || std::isnan(v))
                continue;
            float top, bottom;
            if (v > 0.0f)
            {
                top = p - v;
                bottom = p;
                p -= v;
            }
            else
            {
                top = n;
                bottom = n - v;
                n -= v;
            }
            if (mbClamp)
            {
                // Negative bars start at or below e, so clamping leaves them no height and the
                // test below drops them.
                top = std::fmax(top, 2.0f);
                bottom = std::fmin(bottom, e);
            }
            if (bottom > top)
            {
                dc->SetColor(channel->mColor);
                dc->FillRect(x, top, x + 1.0f, bottom);
            }
            if (!mbStacked)
                p = n = e;
        }
    }
    return true;
}

} // namespace Zo::AxlWin
