#pragma once
// PFRecordRead: a package record opened for reading. Raw records above 512 bytes are read
// from the file through a 512-byte window (reads of 512 bytes or more go straight to the
// file); smaller raw records and every compressed record are loaded whole on first use.
// A compressed record that cannot be decoded (or claims an absurd decoded size) is broken:
// the package refuses to open it, and a reader that finds it so later reports state -1
// and fails every Read. A raw one that cannot be loaded is served from the file.

#include "app/resources/package/PFRecord.h"
#include "app/resources/package/RecordInfo.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"

#include <memory>

class DatabasePackedFile;

class PFRecordRead final : public PFRecord
{
public:
    static constexpr uint32_t kType = 0x12E4A891u;
    static constexpr uint32_t kBigType = 0x06492FE4u;
    static constexpr uint32_t kWindowSize = 512;

    enum LoadState : uint8_t
    {
        kFromFile = 0,
        kToLoad = 1,
        kLoaded = 3,
    };

    PFRecordRead(DatabasePackedFile* package, const Zo::ResourceKey& key, const RecordInfo& info);
    // A second reader of the same record that shares other's loaded bytes.
    PFRecordRead(DatabasePackedFile* package, const Zo::ResourceKey& key, const PFRecordRead& other);
    ~PFRecordRead() override;
    PFRecordRead(const PFRecordRead&) = delete;
    PFRecordRead& operator=(const PFRecordRead&) = delete;

    Zo::IO::IStream* GetStream() override { return &mStream; }
    // The close that ends the last opening also ends reading: the open mode becomes 0 and
    // the read window goes (the position, size and loaded bytes stay).
    bool Close() override;

    // 0x06492FE4 for a record of a big package, 0x12E4A891 otherwise; kept after Close.
    uint32_t GetTypeId() const { return mTypeId; }
    LoadState GetLoadState() const { return mLoadState; }
    // Loads a record that is loaded whole now; false when it is compressed and cannot be
    // decoded.
    bool Load();
    bool IsBroken() const { return mBroken; }

private:
    class Stream final : public Zo::IO::IStream
    {
    public:
        explicit Stream(PFRecordRead& owner) : mOwner(owner) {}
        int32_t AddRef() override { return mOwner.AddRef(); }
        int32_t Release() override { return mOwner.Release(); }
        uint32_t GetType() override { return mOwner.GetTypeId(); }
        int32_t GetAccessFlags() override { return mOwner.mAccess; }
        int32_t GetState() override { return mOwner.mBroken ? -1 : 0; }
        bool Close() override { return mOwner.Close(); }
        uint32_t GetSize() override { return mOwner.mSize; }
        bool SetSize(uint32_t) override { return false; }
        int32_t GetPosition(int32_t positionType) override;
        bool SetPosition(int32_t offset, int32_t positionType) override;
        uint32_t GetAvailable() override;
        uint32_t Read(void* data, uint32_t size) override;
        bool Flush() override { return true; }
        bool Write(const void*, uint32_t) override { return false; }

    private:
        PFRecordRead& mOwner;
    };

    void DetachResources() override;
    void EnsureLoaded();
    bool ReadThrough(uint8_t* destination, uint32_t position, uint32_t count);

    Stream mStream{*this};
    std::unique_ptr<uint8_t[]> mWindow;
    int64_t mWindowStart = -1;
    Zo::IO::MemoryStream mMemory;
    RecordInfo mInfo;
    uint32_t mPosition = 0;
    uint32_t mSize = 0;
    LoadState mLoadState = kFromFile;
    uint32_t mTypeId = kType;
    bool mLoadTried = false;
    bool mBroken = false;
};
