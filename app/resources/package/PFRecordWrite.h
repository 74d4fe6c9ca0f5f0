#pragma once
// PFRecordWrite: a package record opened for writing. New content collects in memory, or,
// for an existing record above 2,000,000 bytes, in a temporary spill file
// ("Record_<type>_<instance>_<n>.tmp" in the temporary folder); the package compresses,
// places and indexes it when the record is closed.

#include "app/resources/package/PFRecord.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"

#include <string>

namespace Zo::IO {
class FileStream;
}
class DatabasePackedFile;

class PFRecordWrite final : public PFRecord
{
public:
    static constexpr uint32_t kType = 0x12E4A892u;
    static constexpr uint32_t kBigType = 0x06492FE5u;
    // Existing records above this size are staged in a spill file.
    static constexpr uint32_t kSpillThreshold = 2000000;
    static constexpr uint32_t kChunkSize = 16 * 1024;

    // Empty content.
    PFRecordWrite(DatabasePackedFile* package, const Zo::ResourceKey& key);
    ~PFRecordWrite() override;
    PFRecordWrite(const PFRecordWrite&) = delete;
    PFRecordWrite& operator=(const PFRecordWrite&) = delete;

    // Content from a byte range of the package; false when it cannot be read.
    bool LoadFromPackage(uint64_t offset, uint32_t size);
    // Content copied from a buffer.
    bool LoadFromBuffer(const void* data, uint32_t size);

    Zo::IO::IStream* GetStream() override { return &mStream; }

    uint32_t GetTypeId() const;
    uint32_t GetContentSize();
    bool IsSpilled() const { return mSpill != nullptr; }
    // Copies the content (memory or spill file) into buffer, which holds GetContentSize bytes.
    bool CopyContent(uint8_t* buffer);
    // Writes min(size, content size) bytes of the content at a package offset.
    bool WriteContent(uint64_t offset, uint32_t size);

private:
    class Stream final : public Zo::IO::IStream
    {
    public:
        explicit Stream(PFRecordWrite& owner) : mOwner(owner) {}
        int32_t AddRef() override { return mOwner.AddRef(); }
        int32_t Release() override { return mOwner.Release(); }
        uint32_t GetType() override { return mOwner.GetTypeId(); }
        int32_t GetAccessFlags() override { return mOwner.mAccess; }
        int32_t GetState() override { return 0; }
        bool Close() override { return false; }
        uint32_t GetSize() override { return Target().GetSize(); }
        bool SetSize(uint32_t size) override { return mOwner.mAccess != 0 && Target().SetSize(size); }
        int32_t GetPosition(int32_t positionType) override { return Target().GetPosition(positionType); }
        bool SetPosition(int32_t offset, int32_t positionType) override
        {
            return mOwner.mAccess != 0 && Target().SetPosition(offset, positionType);
        }
        uint32_t GetAvailable() override { return Target().GetAvailable(); }
        uint32_t Read(void* data, uint32_t size) override { return Target().Read(data, size); }
        bool Flush() override { return true; }
        bool Write(const void* data, uint32_t size) override
        {
            return mOwner.mAccess != 0 && Target().Write(data, size);
        }

    private:
        Zo::IO::IStream& Target();
        PFRecordWrite& mOwner;
    };

    void DetachResources() override { DeleteSpill(); }
    bool CreateSpill(uint64_t offset, uint32_t size);
    void DeleteSpill();

    Stream mStream{*this};
    Zo::IO::MemoryStream mMemory;
    Zo::IO::FileStream* mSpill = nullptr;
    std::u16string mSpillPath;
    bool mSpillTried = false;
};
