/*
 * Handles the main window's leftover keys, from a key code and a modifier value to a display
 * request, a screenshot or a quit. HandleWindowKey picks the action; its result tells the caller
 * whether the key was used up. TakeScreenshot runs in fixed steps (property check, size, pixels,
 * folder, name, PNG) and gives up at the first that fails. Size, pixels and time come through
 * gSource, whose null members fall back to the driver's back buffer and the local clock.
 */
#include "ui/windows/root/WindowKeys.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IAppFramework.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/IDatabase.h"
#include "graphics/world/BackBufferGrab.h"
#include "graphics/world/PngSaving.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdio>
#include <ctime>
#include <vector>

namespace WindowKeys {

namespace {

// Each member is checked for null on its own, so a source may replace just the clock and keep the
// real picture.
Source gSource;

bool BackBufferSize(uint32_t& width, uint32_t& height)
{
    const tz::graphics::Raster& back = tz::graphics::Driver().backBuffer;
    width = back.width;
    height = back.height;
    return width > 0 && height > 0;
}

bool GrabBackBuffer(uint8_t* pixels, uint32_t width, uint32_t height)
{
    OV::Graphics::cBackBufferGrabber grabber;
    return grabber.Grab(pixels, width, height);
}

// std::tm counts years from 1900 and months from 0, hence the two corrections: tm_mon 0 becomes
// month 1. localtime_r fills the caller's struct instead of one shared by the process.
Clock LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {uint32_t(local.tm_year + 1900), uint32_t(local.tm_mon + 1), uint32_t(local.tm_mday),
            uint32_t(local.tm_hour),        uint32_t(local.tm_min),     uint32_t(local.tm_sec)};
}

// Gives the folder with a closing '/', so the file name can be appended directly; "Pics" becomes
// "Pics/". An empty result means there is nowhere to write: no pictures database, one of another
// type, or one without a path.
std::string PicturesFolder()
{
    IDatabase* pictures = GetAppDatabase(kAppDatabasePictures);
    if (!pictures || pictures->GetType() != DatabaseDirectoryFiles::kType || !pictures->GetPath())
        return {};
    std::string folder = ConvertToString8(pictures->GetPath());
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// Compares the whole value instead of testing a bit, so Alt together with another modifier does
// not match; 5 (4 + 1) is handled separately by the Enter case.
bool IsAlt(uint32_t modifiers) { return modifiers == 4 || modifiers == 68; }

void AskToQuit()
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
        return;
    // The answer is read from the message after Send, so this function holds its own reference
    // until it has read slot 0.
    auto* query = new OV::MessageBasicRC(kMsgQuitQuery);
    query->AddRef();
    // The slot starts at 1, so the program quits unless a handler clears it; with no handler at
    // all the answer is yes.
    query->SetInt32(0, 1);
    server->Send(kMsgQuitQuery, query);
    const bool quit = query->GetInt32(0) != 0;
    query->Release();
    if (!quit)
        return;
    auto* message = new OV::MessageBasicRC(kMsgQuit);
    message->AddRef();
    message->SetInt32(0, 0); // the exit code
    server->Send(kMsgQuit, message);
    message->Release();
}

} // namespace

void SetSource(const Source& source)
{
    gSource = source;
}

// With a four-digit year the name is 29 characters, well inside the buffer. The zero padding makes
// names sort by time.
std::string ScreenshotName(const Clock& t)
{
    char name[64];
    std::snprintf(name, sizeof name, "Lumox_%04u-%02u-%02u_%02u-%02u-%02u.png", t.mYear, t.mMonth, t.mDay, t.mHour,
                  t.mMinute, t.mSecond);
    return name;
}

bool TakeScreenshot()
{
    if (AppPropertyList().GetBool(kPropNoScreenshots))
        return true;
    uint32_t width = 0, height = 0;
    if (!(gSource.mSize ? gSource.mSize : &BackBufferSize)(width, height))
        return false;
    // The size_t cast comes first so the product is not computed in 32 bits. A 1920 x 1080 picture
    // takes 8,294,400 bytes.
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 0);
    if (!(gSource.mGrab ? gSource.mGrab : &GrabBackBuffer)(pixels.data(), width, height))
        return false;
    // The screen is opaque, whatever the back buffer keeps in its alpha bytes.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 0xFF;
    const std::string folder = PicturesFolder();
    if (folder.empty())
        return false;
    const std::string path = folder + ScreenshotName((gSource.mNow ? gSource.mNow : &LocalNow)());
    return SaveImageAsPng(path.c_str(), width, height, pixels.data(), 32, kPngFlagAlpha);
}

bool HandleWindowKey(uint32_t key, uint32_t modifiers)
{
    switch (key) {
    case kKeyEnter:
        if (IsAlt(modifiers)) {
            if (IAppFramework* framework = AppFrameworkInterface())
                framework->RequestFullScreenToggle();
            if (Zo::Messaging::MessageServer* server = GetMessageManager())
                server->Post(kMsgDisplayRequested, nullptr, 0);
            return true;
        }
        // Shift+Alt+Enter: the framework offers no second display request yet; the key is taken.
        return modifiers == 5 || modifiers == 69;
    case kKeyScreenshot:
        if (modifiers == 19 || modifiers == 83) {
            // The result is dropped: the key counts as used even when no file could be written.
            TakeScreenshot();
            return true;
        }
        return false;
    // F4 is reported as unused in both cases, also after the quit question was asked, so the
    // caller goes on handling it.
    case kKeyF4:
        if (IsAlt(modifiers))
            AskToQuit();
        return false;
    default:
        return false;
    }
}

} // namespace WindowKeys
