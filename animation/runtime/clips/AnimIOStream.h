#pragma once
// The byte stream the animation reader and writer use: over a file, or over memory (a resource's
// bytes, a test's buffer). The reader calls only GetSize and Read, the writer only Write.

#include <cstdint>
#include <cstdio>
#include <vector>

class AnimIOStream
{
public:
    virtual ~AnimIOStream() = default;
    virtual void Seek(int64_t offset, int origin) = 0; // origin: SEEK_SET, SEEK_CUR, SEEK_END
    // The position; -1 when there is nothing behind the stream.
    virtual int64_t Tell() = 0;
    // Bytes read (0 at the end); -1 when there is nothing behind the stream.
    virtual int64_t Read(void* buffer, int64_t length) = 0;
    // Bytes written; -1 when there is nothing behind the stream.
    virtual int64_t Write(const void* data, int64_t length) = 0;
    // The total size without moving the position; -1 when there is nothing behind the stream.
    virtual int64_t GetSize() = 0;
};

// Over a file the caller opened (or null); the caller closes it.
class AnimFileStream : public AnimIOStream
{
public:
    explicit AnimFileStream(std::FILE* file) : mFile(file) {}
    void Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    int64_t Read(void* buffer, int64_t length) override;
    int64_t Write(const void* data, int64_t length) override;
    int64_t GetSize() override;

protected:
    std::FILE* mFile;
};

// Over a file of game data it opens itself: the name is found through the case-insensitive
// path resolver (either slash, any case); writing modes may create the last component. Closed
// by Close or the destructor; every operation reports -1 while no file is open.
class FileAnimStream final : public AnimFileStream
{
public:
    FileAnimStream() : AnimFileStream(nullptr) {}
    ~FileAnimStream() override { Close(); }
    FileAnimStream(const FileAnimStream&) = delete;
    FileAnimStream& operator=(const FileAnimStream&) = delete;

    // Closes any open file, then opens path with the fopen mode; false when it does not open.
    bool Open(const char* path, const char* mode);
    void Close();
    bool IsOpen() const { return mFile != nullptr; }
};

// Over a byte vector: reads from it, writes append at the position (growing it).
class AnimMemoryStream final : public AnimIOStream
{
public:
    AnimMemoryStream() = default;
    explicit AnimMemoryStream(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    void Seek(int64_t offset, int origin) override;
    int64_t Tell() override { return mPosition; }
    int64_t Read(void* buffer, int64_t length) override;
    int64_t Write(const void* data, int64_t length) override;
    int64_t GetSize() override { return int64_t(mBytes.size()); }

    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
    int64_t mPosition = 0;
};
