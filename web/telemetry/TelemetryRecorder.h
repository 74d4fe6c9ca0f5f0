#pragma once
// Small numeric records kept in memory by category (0 to 6) and appended to
// "<owner id>-telemetry.dat" in the user-data folder. Once more than 320 records are held, a
// new record first flushes its own category. After each flush the written block is announced
// on message 0x046D05EE (slot 0 the bytes, slot 1 their count, valid while the message is
// delivered). Nothing installs a recorder at start-up; callers find it through
// TelemetryRecorderSlot and record nothing while it is empty.
//
// telemetry.dat: records with no header, all integers big-endian:
//   0   8     time, seconds since 1 January of year 1 (local time when recorded)
//   8   4     category
//   12  4     value
//   16  4 n   the record's n extra values (n is not stored: the reader knows it by category)

#include "Core/AxlKernel/time/DateTime.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

inline constexpr uint32_t kMsgTelemetryRecorderFlushed = 0x046D05EE;

class cTelemetryRecorder
{
public:
    static constexpr uint32_t kMaxCategory = 6;
    static constexpr size_t kHeldBeforeFlush = 320;

    struct cRecord
    {
        DateTime mTime;
        uint32_t mValue = 0;
        std::vector<uint32_t> mExtra;
    };

    // folder: where the file goes ("" asks the App's user-data folder).
    explicit cTelemetryRecorder(uint64_t ownerId, std::u16string folder = u"");

    // The new record (the caller sets its extra values), or null for a category above 6.
    cRecord* AddRecord(uint32_t category, uint32_t value);
    static void SetExtraCount(cRecord& record, uint32_t count) { record.mExtra.resize(count, 0); }
    // Writes and removes the records of the category, or of every category for -1. The block
    // goes to the file only while the recorder is enabled.
    void Flush(int32_t category);

    void SetEnabled(bool enabled) { mEnabled = enabled; }
    size_t GetHeldCount() const;
    std::string GetFilePath() const;

    // The stored form of one record.
    static void AppendRecord(std::vector<uint8_t>& block, uint32_t category, const cRecord& record);

private:
    std::map<uint32_t, std::vector<cRecord>> mRecords;
    bool mEnabled = false;
    uint64_t mOwnerId = 0;
    std::u16string mFolder;
};

// The installed recorder, or null.
cTelemetryRecorder*& TelemetryRecorderSlot();
