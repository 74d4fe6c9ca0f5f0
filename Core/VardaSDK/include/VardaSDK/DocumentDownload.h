#pragma once
// DocumentDownload: fetches one legal document over HTTP with the network library's client.
// The body arrives in fixed 50,000-byte blocks taken from the SDK's memory group and is
// copied once, oldest block first, into the finished document, which ends in a NUL. A body
// above 4 MiB, an address above 299 characters, a failed exchange and an HTTP status above
// 399 all fail the download; failing frees everything it holds.

#include <cstddef>
#include <cstdint>
#include <vector>

struct ProtoHttp;

namespace Varda {

class DocumentDownload
{
public:
    static constexpr uint32_t kBlockSize = 50000;
    static constexpr uint32_t kMaxBody = 4u * 1024u * 1024u;
    static constexpr size_t kAddressSize = 300; // 299 characters and the NUL

    enum Step : int { kComplete = 0, kPending = 2, kFailed = -1 };

    DocumentDownload() = default;
    ~DocumentDownload();
    DocumentDownload(const DocumentDownload&) = delete;
    DocumentDownload& operator=(const DocumentDownload&) = delete;

    // The base followed by the path, as they stand; false (address emptied) when the two
    // together are longer than 299 characters.
    static bool JoinAddress(char (&address)[kAddressSize], const char* base, const char* path);

    // Starts a GET of base + path; plainText asks for plain text in place of the default
    // accept line. 1 started, -1 refused (address too long, no client); a refusal fails.
    int start(const char* path, const char* base, bool plainText);
    // One idle step: advances the client and takes in what arrived.
    Step step();
    // Takes in what the client holds (without advancing it).
    Step receiveStep();
    // Frees the client, the blocks and the document.
    void fail();
    bool isRunning() const { return mClient != nullptr; }

    // After a failure of the exchange: the client's negative 'done' status or the HTTP status
    // code; -1 for a refused start, a body over the limit or memory that ran out.
    int getFailureStatus() const { return mFailureStatus; }
    const char* getAddress() const { return mAddress; }
    uint32_t getReceived() const { return mReceived; }
    // Blocks the last body took.
    uint32_t getBlocksUsed() const { return mBlocksUsed; }
    // The finished document (body and NUL); empty until complete. Taking it empties it.
    const std::vector<char>& getDocument() const { return mDocument; }
    std::vector<char> takeDocument();

private:
    struct Block
    {
        char* mData = nullptr;
        uint32_t mUsed = 0;
    };
    void freeBlocks();
    void closeClient();
    Step failWith(int status);

    ProtoHttp* mClient = nullptr;
    std::vector<Block> mBlocks; // oldest first; the last one is read into
    std::vector<char> mDocument;
    char mAddress[kAddressSize] = "";
    uint32_t mReceived = 0;
    uint32_t mBlocksUsed = 0;
    int mFailureStatus = 0;
};

} // namespace Varda
