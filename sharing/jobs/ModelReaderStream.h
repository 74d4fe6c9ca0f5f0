#pragma once
// The reply sink of a model download: every block written goes on to the editor's XML model
// reader, which fills the model data record as the text arrives (UTF-8, a character split
// between two blocks is joined). Close ends the document and tells whether the record read
// whole and is valid. Text above kMaxBytes, or malformed UTF-8, fails the stream.
//
// Written on the HTTP worker thread, read on the main thread after the transfer has ended.

#include "sharing/ReplySink.h"

#include <cstdint>
#include <string>

class cEditorModelData;
class cXmlModelReadContext;

class cModelReaderStream final : public cReplySink
{
public:
    static constexpr uint32_t kType = 0x04C59EC9;
    static constexpr uint32_t kMaxBytes = 32u * 1024u * 1024u;
    static constexpr int32_t kStateClosed = -2;
    static constexpr int32_t kStateFailed = 1;

    // Reads into model (a reference is taken).
    explicit cModelReaderStream(cEditorModelData* model);
    ~cModelReaderStream() override;
    cModelReaderStream(const cModelReaderStream&) = delete;
    cModelReaderStream& operator=(const cModelReaderStream&) = delete;

    // Zo::IO::IStream (the rest as every reply sink)
    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return mOpen ? Zo::IO::kAccessFlagWrite : Zo::IO::kAccessFlagNone; }
    int32_t GetState() override;
    bool Close() override;
    bool Write(const void* data, uint32_t size) override;

private:
    cEditorModelData* mModel; // counted
    cXmlModelReadContext* mContext = nullptr;
    bool mOpen = true;
    bool mFailed = false;
    bool mValid = false;
    std::string mPending; // the start of a character the next block completes
};
