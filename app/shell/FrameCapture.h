#pragma once
// -capturePng:<file>: a headless run writes the back buffer of one presented frame (the
// frame -captureFrame:<n> names, else the 30th) to a PNG file through the image library.
// Other parts of the program may ask for the next presented frame as well (the replay's
// moments, -captureReplayAt).

#include <cstdint>
#include <string>

namespace compat::d3d9 {
struct PresentedFrame;
}

// Writes frame as an opaque 24-bit PNG (A8R8G8B8 and X8R8G8B8 back buffers); false for
// another format or when the file cannot be written.
bool WriteFramePng(const compat::d3d9::PresentedFrame& frame, const std::string& path);

// Captures the given frame of every device from now on into path (once).
void StartFrameCapture(const std::string& path, uint32_t frame);
// Whether the capture has been written (false before, and after a failed write).
bool FrameCaptured();
// Captures the next frame any device presents into path. Requests queue: each takes one
// frame, in the order asked, beside a StartFrameCapture capture.
void CaptureNextFrame(const std::string& path);
// Captures into path the frame presented after that many more frames (0: the next one), beside
// the other requests; each such request counts its own frames.
void CaptureFrameAfter(const std::string& path, uint32_t frames);
// The requests of CaptureNextFrame and CaptureFrameAfter not yet written.
size_t PendingFrameCaptures();
// Drops the requests of CaptureNextFrame and CaptureFrameAfter not yet written.
void DropPendingFrameCaptures();
