/*
 * Holds records in memory by category and turns them into big-endian bytes when a category is
 * flushed. AddRecord takes each new record and, when too many are held, calls Flush, which encodes
 * through AppendRecord, empties the category, writes to the path from GetFilePath and then sends
 * the block as a message. Disabling the recorder stops just the file write: records are still
 * removed and announced.
 */
#include "web/telemetry/TelemetryRecorder.h"

#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppServiceTables.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/TextEncoding.h"

namespace {

void Put32(std::vector<uint8_t>& block, uint32_t value)
{
    // Highest byte first: 0x046D05EE is stored as 04 6D 05 EE.
    for (int shift = 24; shift >= 0; shift -= 8)
        block.push_back(uint8_t(value >> shift));
}

} // namespace

cTelemetryRecorder*& TelemetryRecorderSlot()
{
    static cTelemetryRecorder* recorder = nullptr;
    return recorder;
}

cTelemetryRecorder::cTelemetryRecorder(uint64_t ownerId, std::u16string folder)
    : mOwnerId(ownerId), mFolder(std::move(folder))
{
}

size_t cTelemetryRecorder::GetHeldCount() const
{
    size_t held = 0;
    for (const auto& [category, records] : mRecords)
        held += records.size();
    return held;
}

cTelemetryRecorder::cRecord* cTelemetryRecorder::AddRecord(uint32_t category, uint32_t value)
{
    if (category > kMaxCategory)
        return nullptr;
    // The count covers all categories but the flush empties one, so 321 records held with none in
    // this category leave the total as it was.
    if (GetHeldCount() > kHeldBeforeFlush)
        Flush(int32_t(category));
    cRecord record;
    record.mTime.SetToNow(0);
    record.mValue = value;
    std::vector<cRecord>& list = mRecords[category];
    list.push_back(std::move(record));
    // The pointer lasts until the next record is added to this category or the category is
    // flushed, since both can move or destroy the vector's elements.
    return &list.back();
}

void cTelemetryRecorder::AppendRecord(std::vector<uint8_t>& block, uint32_t category, const cRecord& record)
{
    const auto seconds = uint64_t(record.mTime.GetSeconds());
    Put32(block, uint32_t(seconds >> 32));
    Put32(block, uint32_t(seconds));
    Put32(block, category);
    Put32(block, record.mValue);
    for (uint32_t extra : record.mExtra)
        Put32(block, extra);
}

std::string cTelemetryRecorder::GetFilePath() const
{
    std::u16string folder = mFolder;
    if (folder.empty())
        FindAppDirectory(kAppDirUserData, folder);
    std::string path = ConvertToString8FromString16(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    // Just the low 32 bits of the owner id go into the name: 0x100000005 gives "5-telemetry.dat".
    return path + std::to_string(uint32_t(mOwnerId)) + "-telemetry.dat";
}

void cTelemetryRecorder::Flush(int32_t category)
{
    if (category != -1 && (category < 0 || uint32_t(category) > kMaxCategory))
        return;
    std::vector<uint8_t> block;
    for (uint32_t c = 0; c <= kMaxCategory; ++c) {
        if (category != -1 && uint32_t(category) != c)
            continue;
        auto found = mRecords.find(c);
        if (found == mRecords.end())
            continue;
        for (const cRecord& record : found->second)
            AppendRecord(block, c, record);
        mRecords.erase(found);
    }
    if (mEnabled && !block.empty()) {
        Zo::IO::FileStream file(GetFilePath().c_str());
        // Opens or creates the file; the move to the end keeps earlier blocks.
        if (file.Open(Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionOpenAlways, Zo::IO::kShareRead)) {
            file.SetPosition(0, Zo::IO::kPositionTypeEnd);
            file.Write(block.data(), uint32_t(block.size()));
            file.Close();
        }
    }
    if (Zo::Messaging::MessageServer* server = GetMessageManager()) {
        auto* message = new OV::MessageBasicRC(kMsgTelemetryRecorderFlushed, 2);
        message->AddRef();
        message->SetPointer(0, block.data());
        message->SetUInt32(1, uint32_t(block.size()));
        server->Send(kMsgTelemetryRecorderFlushed, message);
        message->Release();
    }
}
