/*
 * Turns a sheet of animation frames into a GIF on disk, each function preparing the input of the
 * next. ExportAnimatedGIF builds the path, WriteAnimatedGIFFile copies the raster's pixels into
 * memory, and WriteAnimatedGIFSheet encodes them into a memory stream and touches the disk only
 * when that has worked. Failure travels back up as false, and the message carrying the path is
 * sent only after a successful write.
 */
#include "graphics/core/textures/GIFExport.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/resources/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/IDatabase.h"
#include "graphics/core/pixor/AnimatedGIF.h"
#include "graphics/core/pixor/CodecRegistry.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace OV::Graphics {

// With a Pictures path of "Pics" and the name "cat" the result is "Pics/cat.gif"; a null name
// gives "Pics/.gif". The slash is added only to a non-empty path that lacks one, so an empty
// prefix does not turn the name into a path from the root.
std::string AnimatedGIFPath(const char* fileName)
{
    std::string prefix;
    IDatabase* pictures = GetAppDatabase(kAppDatabasePictures);
    if (pictures && pictures->GetType() == DatabaseDirectoryFiles::kType)
    {
        prefix = ConvertToString8(pictures->GetPath());
        if (!prefix.empty() && prefix.back() != '/')
            prefix += '/';
    }
    return prefix + (fileName ? fileName : "") + ".gif";
}

bool WriteAnimatedGIFFile(tz::graphics::Raster* raster, int32_t frameWidth, const std::string& path,
                          const int32_t* order, int32_t frameCount, float frameRate, bool holdLast)
{
    // These limits bound the allocation that follows: 16384 by 16384 pixels of 4 bytes come to 1
    // GiB.
    if (!raster || raster->format != 21 || raster->width == 0 || raster->height == 0 || raster->width > 16384 ||
        raster->height > 16384 || path.empty())
        return false;
    std::vector<uint8_t> sheet(size_t(raster->width) * raster->height * 4, 0);
    if (!raster->GetPixels(sheet.data(), 0))
        return false;
    return WriteAnimatedGIFSheet(sheet.data(), raster->width, raster->height, frameWidth, path, order, frameCount,
                                 frameRate, holdLast);
}

bool WriteAnimatedGIFSheet(const uint8_t* sheet, uint32_t width, uint32_t height, int32_t frameWidth,
                           const std::string& path, const int32_t* order, int32_t frameCount, float frameRate,
                           bool holdLast)
{
    // Tested again because callers can pass a sheet directly. The upper limit also lets both sizes
    // be cast to int32_t without loss.
    if (!sheet || width == 0 || height == 0 || width > 16384 || height > 16384 || path.empty())
        return false;
    if (frameRate == 0.0f)
        cPropertyList::GetFloat(&AppPropertyList(), kPropGIFFrameRate, frameRate);
    Pixor::AnimatedGIFRequest request;
    request.mSheet = sheet;
    request.mWidth = int32_t(width);
    request.mHeight = int32_t(height);
    request.mFrameWidth = frameWidth;
    request.mOrder = order;
    request.mFrameCount = frameCount;
    request.mFrameRate = frameRate;
    request.mHoldLast = holdLast;
    cPropertyList::GetInt32(&AppPropertyList(), kPropGIFDitherMode, request.mDitherMode);

    Pixor::RegisterBuiltInCodecs();
    auto* stream = new Zo::IO::MemoryStream; // the writer holds references to it
    stream->AddRef();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    bool ok = Pixor::WriteAnimatedGIF(stream, request);
    if (ok)
    {
        // A temporary file in the same folder, renamed over the old export once complete.
        const std::string temporary = path + ".tmp" + std::to_string(getpid());
        {
            // The inner scope closes the file before the rename. Opening, writing and flushing
            // must all succeed, otherwise the temporary file is removed.
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            ok = bool(out) && out.write(static_cast<const char*>(stream->GetData()), stream->GetSize()) && out.flush();
        }
        ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
        if (!ok)
            std::remove(temporary.c_str());
    }
    // Balances the AddRef above whether or not the export worked.
    stream->Release();
    return ok;
}

void ExportAnimatedGIF(tz::graphics::Raster* raster, int32_t frameWidth, const char* fileName, const int32_t* order,
                       int32_t frameCount, float frameRate, bool holdLast, bool announce)
{
    const std::string path = AnimatedGIFPath(fileName);
    // The write stands first in the condition, so it also runs when no announcement is wanted.
    if (!WriteAnimatedGIFFile(raster, frameWidth, path, order, frameCount, frameRate, holdLast) || !announce)
        return;
    if (Zo::Messaging::MessageServer* messages = GetMessageManager())
    {
        auto* message = new MessageBasicRC(kMsgAnimatedGIFWritten, 1);
        // This reference keeps the message alive across Send.
        message->AddRef();
        message->SetStringParam(0, path.c_str());
        messages->Send(kMsgAnimatedGIFWritten, message);
        message->Release();
    }
}

} // namespace OV::Graphics
