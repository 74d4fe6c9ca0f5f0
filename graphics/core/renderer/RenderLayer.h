#pragma once
// What the renderer draws each frame: render layers, in order, between two queues of
// deferred operations, with the statistics of the frame.

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>

class IViewer;

namespace Zo::Messaging {
class IMessageRC;
}

// Eleven 32-bit words.
struct FrameStatistics
{
    float mLastFrameMs = 0;
    float mLastFrameRate = 0;
    float mSmoothedFrameMs = 0;
    float mSmoothedFrameRate = 0;
    uint32_t mOperationsRun = 0; // deferred operations run in the frame
    uint32_t mLayersRun = 0;     // layers drawn by the frame's pass
    uint32_t mOperationsQueued = 0; // waiting at the start of the frame
    uint32_t mReserved[4] = {};
};
static_assert(sizeof(FrameStatistics) == 44);

// The four viewers a frame draws with; viewer 0 is the main one.
using FrameViewers = IViewer* [4];

class IRenderLayer : public Zo::COM::IRefCount
{
public:
    // flags: the record's value OR the frame flags; order: the layer's place.
    virtual void Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics) = 0;
};

// A deferred operation: queued from any thread, run by the renderer's frame within its budget.
class IRenderOperation : public Zo::COM::IRefCount
{
public:
    virtual void Run(uint32_t flags, uint32_t mode, IViewer* const* viewers, FrameStatistics* statistics) = 0;
};

// The caller's parameters of a deferred operation (eleven words in the original layout).
struct RenderOperationParams
{
    uint32_t mCost = 0;
    uint32_t mFlags = 0;    // handed to Run
    uint32_t mPostMode = 0; // non-zero: messages are posted for the next dispatch, else sent now
    uint32_t mMessageIdBefore = 0;
    Zo::Messaging::IMessageRC* mMessageBefore = nullptr; // referenced while queued
    uint32_t mMessageIdAfter = 0;
    Zo::Messaging::IMessageRC* mMessageAfter = nullptr;
    IViewer* mViewers[4] = {}; // null: the frame's viewer
};

// Layer record flags.
inline constexpr uint32_t kLayerEnabled = 0x1;
inline constexpr uint32_t kLayerStartHere = 0x2;  // the frame starts at the last layer with it
inline constexpr uint32_t kLayerAnyThread = 0x4;  // may be drawn off the rendering thread
inline constexpr uint32_t kLayerDrawnThisFrame = 0x10000;

// The mode handed to a deferred operation's Run by the frame.
inline constexpr uint32_t kOperationRunByFrame = 0x80000000u;
