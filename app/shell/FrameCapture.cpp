/*
 * Writes presented frames to PNG files from a hook in the Direct3D layer. Requests go into one
 * shared state and install the hook; on each present the hook serves those that are due, and it
 * takes itself out once nothing is waiting. One mutex guards that state in the requests, the
 * queries and the hook alike.
 */
#include "app/shell/FrameCapture.h"

#include "app/resources/image/cImagePayload.h"
#include "app/kernel/AppLog.h"
#include "compat/d3d9/RendererChoice.h"

#include "Core/AxlKernel/io/FileStream.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {

constexpr uint32_t kA8R8G8B8 = 21, kX8R8G8B8 = 22;

// path, frame, written and done belong to the one numbered capture; done starts true so that the
// hook ignores it until StartFrameCapture. next and later hold the queued requests.
struct Capture
{
    std::string path;
    uint32_t frame = 0;
    bool written = false;
    bool done = true;
    std::deque<std::string> next;
    struct Later
    {
        std::string path;
        uint32_t frames = 0; // still to pass before the one written
    };
    std::vector<Later> later;
};

std::mutex& CaptureLock()
{
    static std::mutex lock;
    return lock;
}

Capture& TheCapture()
{
    static Capture c;
    return c;
}

void OnPresent(const compat::d3d9::PresentedFrame& frame, void*)
{
    std::lock_guard<std::mutex> hold(CaptureLock());
    Capture& c = TheCapture();
    // One queued path is served per present, so three requests made together get three successive
    // frames.
    if (!c.next.empty()) {
        const std::string path = c.next.front();
        c.next.pop_front();
        const bool written = WriteFramePng(frame, path);
        AppLog(written ? "frame %u written to %s" : "frame %u could not be written to %s", frame.number, path.c_str());
    }
    // done is set even when the write fails, so the capture is tried once; with several devices
    // the first to present that number takes it.
    if (!c.done && frame.number == c.frame) {
        c.written = WriteFramePng(frame, c.path);
        c.done = true;
        AppLog(c.written ? "frame %u written to %s" : "frame %u could not be written to %s", frame.number,
               c.path.c_str());
    }
    // An entry with frames 2 is counted down by two presents and written at the third. After an
    // erase i stays, since the next entry has moved into its place.
    for (size_t i = 0; i < c.later.size();) {
        if (c.later[i].frames > 0) {
            --c.later[i].frames;
            ++i;
            continue;
        }
        const bool written = WriteFramePng(frame, c.later[i].path);
        AppLog(written ? "frame %u written to %s" : "frame %u could not be written to %s", frame.number,
               c.later[i].path.c_str());
        c.later.erase(c.later.begin() + std::ptrdiff_t(i));
    }
    if (c.done && c.next.empty() && c.later.empty())
        compat::d3d9::SetPresentHook(nullptr, nullptr);
}

} // namespace

bool WriteFramePng(const compat::d3d9::PresentedFrame& frame, const std::string& path)
{
    if ((frame.format != kA8R8G8B8 && frame.format != kX8R8G8B8) || !frame.bytes || frame.width == 0 ||
        frame.height == 0)
        return false;
    cImagePayload image;
    uint8_t* pixels = image.CreateImage(int32_t(frame.width), int32_t(frame.height), 24, false);
    if (!pixels)
        return false;
    // Memory holds blue, green, red, alpha; the picture red, green, blue.
    for (uint32_t y = 0; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x) {
            // Source rows are pitch bytes apart, the image's rows are packed: at width 100 and
            // pitch 512, pixel (1, 1) is read from byte 516 and written to byte 303.
            const uint8_t* from = frame.bytes + size_t(y) * frame.pitch + size_t(x) * 4;
            uint8_t* to = pixels + (size_t(y) * frame.width + x) * 3;
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    Zo::IO::FileStream file(path.c_str());
    if (!file.Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways))
        return false;
    const bool saved = image.SaveImage(&file, 0);
    // Close comes first in the expression so that the file is closed even when saving failed.
    return file.Close() && saved;
}

// Replaces a numbered capture that is still waiting and leaves the queued requests alone; frame 0
// is taken as 1.
void StartFrameCapture(const std::string& path, uint32_t frame)
{
    std::lock_guard<std::mutex> hold(CaptureLock());
    Capture& c = TheCapture();
    c.path = path;
    c.frame = frame ? frame : 1;
    c.written = false;
    c.done = false;
    compat::d3d9::SetPresentHook(&OnPresent, nullptr);
}

bool FrameCaptured()
{
    std::lock_guard<std::mutex> hold(CaptureLock());
    return TheCapture().written;
}

void CaptureNextFrame(const std::string& path)
{
    std::lock_guard<std::mutex> hold(CaptureLock());
    TheCapture().next.push_back(path);
    compat::d3d9::SetPresentHook(&OnPresent, nullptr);
}

void CaptureFrameAfter(const std::string& path, uint32_t frames)
{
    std::lock_guard<std::mutex> hold(CaptureLock());
    TheCapture().later.push_back({path, frames});
    compat::d3d9::SetPresentHook(&OnPresent, nullptr);
}

size_t PendingFrameCaptures()
{
    std::lock_guard<std::mutex> hold(CaptureLock());
    return TheCapture().next.size() + TheCapture().later.size();
}

void DropPendingFrameCaptures()
{
    std::lock_guard<std::mutex> hold(CaptureLock());
    Capture& c = TheCapture();
    c.next.clear();
    c.later.clear();
    // The hook has to stay while the numbered capture still waits for its frame.
    if (c.done)
        compat::d3d9::SetPresentHook(nullptr, nullptr);
}
