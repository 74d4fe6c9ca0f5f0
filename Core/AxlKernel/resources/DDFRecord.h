#pragma once
// DDFRecord: one file of a loose data folder, with its key, its database and the stream
// interface through which its bytes are read (the file stream it is given).

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <atomic>

class DDFDatabase;

class DDFRecord
{
public:
    DDFRecord(DDFDatabase* database, const Zo::ResourceKey& key);
    virtual ~DDFRecord();
    DDFRecord(const DDFRecord&) = delete;
    DDFRecord& operator=(const DDFRecord&) = delete;

    int32_t AddRef();
    int32_t Release();

    const Zo::ResourceKey* GetKey() const { return &mKey; }
    void SetKey(const Zo::ResourceKey& key) { mKey = key; }
    DDFDatabase* GetDatabase() const { return mDatabase; }
    // The record's stream interface; null for a null record.
    static Zo::IO::IStream* GetStreamInterface(DDFRecord* record);
    // Gives the record the stream that holds its file (a reference is taken).
    void AttachFile(Zo::IO::IStream* file);
    // Closes the record (and its file); true.
    virtual bool Close();
    bool IsClosed() const { return mFile == nullptr; }

private:
    // Forwards to the record's file; closing it closes the record.
    class Stream final : public Zo::IO::IStream
    {
    public:
        explicit Stream(DDFRecord& record) : mRecord(record) {}
        int32_t AddRef() override { return mRecord.AddRef(); }
        int32_t Release() override { return mRecord.Release(); }
        uint32_t GetType() override;
        int32_t GetAccessFlags() override;
        int32_t GetState() override;
        bool Close() override { return mRecord.Close(); }
        uint32_t GetSize() override;
        bool SetSize(uint32_t size) override;
        int32_t GetPosition(int32_t positionType) override;
        bool SetPosition(int32_t offset, int32_t positionType) override;
        uint32_t GetAvailable() override;
        uint32_t Read(void* data, uint32_t size) override;
        bool Flush() override;
        bool Write(const void* data, uint32_t size) override;

    private:
        DDFRecord& mRecord;
    };

    std::atomic<int32_t> mRefCount{0};
    Stream mStream{*this};
    Zo::ResourceKey mKey;
    DDFDatabase* mDatabase;
    Zo::IO::IStream* mFile = nullptr;
};
