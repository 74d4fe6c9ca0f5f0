#pragma once
// The XML token reader over Expat, in push mode: the stream is fed to the parser in 8192-byte
// chunks, the parser's callbacks queue nodes in the reader's arena, and Next walks the queue
// and refills it when it runs dry, so a document of any size needs memory for one chunk's
// nodes at a time. The parser is the process's one Expat, the UTF-8 build; names and texts
// are converted to 16-bit text, and lengths count 16-bit units.

#include "Core/AxlKernel/io/TokenReader.h"

typedef struct XML_ParserStruct* XML_Parser;

namespace Zo::IO {

class ExpatTokenReader : public TokenReader
{
public:
    static constexpr uint32_t kChunkSize = 8192;
    // Options: which of the optional nodes are made.
    static constexpr uint32_t kKeepComments = 1;
    static constexpr uint32_t kKeepProcessingInstructions = 2;
    static constexpr uint32_t kKeepDocumentType = 8;

    explicit ExpatTokenReader(ICoreAllocator* allocator = nullptr);
    ~ExpatTokenReader() override;

    // Fails when the stream cannot be read, begins with a zero 16-bit unit, or the parser or
    // the read buffer cannot be made.
    bool OpenStream(IStream* stream, const char16_t* name) override;
    bool Next() override;
    bool IsAtEnd() override { return mCurrent == nullptr && mInputFinished; }

    void SetOptions(uint32_t options) { mOptions = options; }
    uint32_t GetOptions() const { return mOptions; }

private:
    bool Start();
    bool Fill();
    const char16_t* CopyUtf8(const char* text, int32_t length, int32_t* units = nullptr);
    TokenNode* NewNode(int32_t type);

    static void OnStart(void* user, const char* name, const char** attributes);
    static void OnEnd(void* user, const char* name);
    static void OnText(void* user, const char* text, int length);
    static void OnComment(void* user, const char* text);
    static void OnInstruction(void* user, const char* target, const char* data);
    static void OnDoctype(void* user, const char* name, const char* systemId, const char* publicId, int internal);

    XML_Parser mParser = nullptr;
    bool mInputFinished = false;
    bool mOutOfMemory = false;
    int32_t mPendingError = kTokenErrorNone; // a parser error after the nodes of its chunk
    int32_t mDepth = 0;
    char* mReadBuffer = nullptr;
    char* mMark = nullptr;
    int32_t mBytesRead = 0;
    uint32_t mOptions = 0;
};

} // namespace Zo::IO
