#pragma once
// The lifetime of the one Direct3D 9 device: opening Direct3D and choosing adapter, device
// type and depth format; creating the device from a settings record; presenting and
// throttling the frame queue with event queries; surviving a lost device; changing the
// display settings; shutting down.
//
// A lost device is recovered with a bounded effort per call: the cooperative level is
// polled with a growing pause through the clock seam and Reset is tried a few times; when
// that is not enough the reset stays pending, the call reports failure, and Present tries
// again on a later frame.

#include <cstdint>

struct D3DDISPLAYMODE;

namespace tz::graphics {

struct Raster;

struct DeviceSettings
{
    uint32_t adapter;
    uint32_t deviceType; // 1 hardware, 2 reference
    uint32_t width;      // 0 is sent as 1
    uint32_t height;
    uint32_t refreshRate; // full screen only
    uint32_t adapterFormat;
    uint32_t backBufferFormat;
    uint32_t depthFormat;
    uint32_t vsync;
    uint32_t fullScreen;
    uint32_t lockableBackBuffer;
    uint32_t softwareVertexProcessing;
    uint32_t mixedVertexProcessing;
    uint32_t multithreaded;
    uint32_t queuedFrames; // 0, 1 or 2; larger switches throttling off

    // Copies the current settings and sets the size by preset 0 to 5 (1600x1200, 1280x1024,
    // 1024x768, 800x600, 640x480, 0x0; above 5 the size stays), then adapter 0, hardware,
    // refresh 0, windowed without vsync, the processing and threading flags 0, 2 frames.
    void InitForResolution(uint32_t preset);
};
static_assert(sizeof(DeviceSettings) == 60);

using DeviceCallback = void (*)();

int Initialize();
void SetWindow(void* window);
int CreateDevice(const DeviceSettings& settings);
// Makes the settings current and resets the device; 0 when the reset did not complete (it
// stays pending and is retried by Present).
int ChangeSettings(const DeviceSettings& settings);
int ResetDevice();
int DestroyDevice();
int Shutdown();
int Present(Raster* raster);
int BeginScene();
int EndScene();
// Waits, polling with flush (bounded), until the oldest frame still in flight (the frame
// before the last, else the last) has passed, and releases its query; false when no frame
// is in flight.
bool WaitForOldestFrame();

void SetBeforeResetCallback(DeviceCallback fn);
void SetDeviceLostCallback(DeviceCallback fn);
void SetAfterResetCallback(DeviceCallback fn);

void GetDisplayMode(D3DDISPLAYMODE* out);
uint32_t GetAdapterCount();
const char* GetAdapterDescription(uint32_t adapter);
bool CheckDepthFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat, uint32_t renderTargetFormat,
                      uint32_t depthFormat);

const DeviceSettings& GetCurrentSettings();
uint32_t GetDeviceState();
// True while a reset could not be completed and waits for a later frame.
bool IsResetPending();
uint32_t GetFrameNumber();

// Limits of one reset attempt.
inline constexpr uint32_t kResetLostPolls = 10;     // cooperative-level polls per attempt
inline constexpr uint32_t kResetAttempts = 3;       // Reset calls per ResetDevice
inline constexpr uint32_t kResetFirstPauseMs = 1;   // pause after the first lost poll, doubling
inline constexpr uint32_t kResetLongestPauseMs = 64;

// Frame throttling: EndScene issues an end-of-frame event query on the device (queuedFrames
// 0 to 2); BeginScene waits for the one of the frame just ended (1) or of the frame before
// (2), polling GetData with the flush flag. A query that never answers is given up after
// this many polls; a lost device ends the wait at once.
inline constexpr uint32_t kQueryPolls = 1000000;

} // namespace tz::graphics
