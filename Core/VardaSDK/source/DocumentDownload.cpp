#include "Core/VardaSDK/include/VardaSDK/DocumentDownload.h"

#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/ProtoHttp.h"
#include "Core/VardaSDK/include/VardaSDK/KeldFrameStream.h"
#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"
#include "Core/VardaSDK/include/VardaSDK/SdkCoreAllocator.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Varda {

DocumentDownload::~DocumentDownload() { fail(); }

bool DocumentDownload::JoinAddress(char (&address)[kAddressSize], const char* base, const char* path)
{
    const size_t baseLength = base ? std::strlen(base) : 0;
    const size_t pathLength = path ? std::strlen(path) : 0;
    address[0] = 0;
    // A cut address would fetch some other document: refuse it instead.
    if (baseLength + pathLength >= kAddressSize)
        return false;
    if (baseLength)
        std::memcpy(address, base, baseLength);
    if (pathLength)
        std::memcpy(address + baseLength, path, pathLength);
    address[baseLength + pathLength] = 0;
    return true;
}

int DocumentDownload::start(const char* path, const char* base, bool plainText)
{
    fail();
    mFailureStatus = 0;
    mBlocksUsed = 0;
    if (!JoinAddress(mAddress, base, path)) {
        failWith(-1);
        return -1;
    }
    KeldMemGroupPush(KeldFrameStream::kKeldGroupId, GetSdkCoreAllocator());
    mClient = ProtoHttpNew(int(kBlockSize));
    KeldMemGroupPop();
    if (!mClient) {
        failWith(-1);
        return -1;
    }
    if (plainText)
        ProtoHttpSet(mClient, KeldFourCC("apnd"), 0, 0, "Content-Type: text/plain\r\n");
    if (ProtoHttpStartGet(mClient, mAddress, 0) < 0) {
        failWith(-1);
        return -1;
    }
    return 1;
}

DocumentDownload::Step DocumentDownload::step()
{
    if (!mClient)
        return kFailed;
    ProtoHttpPump(mClient);
    const int done = ProtoHttpQuery(mClient, KeldFourCC("done"), nullptr, 0);
    if (done < 0)
        return failWith(done);
    const int code = ProtoHttpQuery(mClient, KeldFourCC("code"), nullptr, 0);
    if (code > 399)
        return failWith(code);
    return receiveStep();
}

DocumentDownload::Step DocumentDownload::receiveStep()
{
    if (!mClient)
        return kFailed;
    for (;;) {
        if (mBlocks.empty() || mBlocks.back().mUsed == kBlockSize) {
            Block block;
            block.mData = static_cast<char*>(GroupAlloc(kMemoryGroupSdk, kBlockSize));
            if (!block.mData)
                return failWith(-1);
            mBlocks.push_back(block);
            ++mBlocksUsed;
        }
        Block& front = mBlocks.back();
        // One byte past the limit is enough to know the body is too large.
        const uint32_t room = std::min(kBlockSize - front.mUsed, kMaxBody + 1 - mReceived);
        const int got = ProtoHttpRead(mClient, front.mData + front.mUsed, 1, int(room));
        if (got > 0) {
            front.mUsed += uint32_t(got);
            mReceived += uint32_t(got);
            if (mReceived > kMaxBody)
                return failWith(-1);
            continue;
        }
        if (got != -1)
            return kPending;
        // The whole body is here: join it once into the document.
        mDocument.clear();
        try {
            mDocument.reserve(size_t(mReceived) + 1);
        } catch (const std::bad_alloc&) {
            return failWith(-1);
        }
        closeClient();
        for (const Block& block : mBlocks)
            mDocument.insert(mDocument.end(), block.mData, block.mData + block.mUsed);
        mDocument.push_back(0);
        freeBlocks();
        return kComplete;
    }
}

DocumentDownload::Step DocumentDownload::failWith(int status)
{
    fail();
    mFailureStatus = status;
    return kFailed;
}

void DocumentDownload::fail()
{
    freeBlocks();
    closeClient();
    mDocument.clear();
    mDocument.shrink_to_fit();
    mReceived = 0;
}

std::vector<char> DocumentDownload::takeDocument()
{
    std::vector<char> document;
    document.swap(mDocument);
    return document;
}

void DocumentDownload::freeBlocks()
{
    for (Block& block : mBlocks)
        GroupFree(kMemoryGroupSdk, block.mData);
    mBlocks.clear();
}

void DocumentDownload::closeClient()
{
    if (mClient)
        ProtoHttpFree(mClient);
    mClient = nullptr;
}

} // namespace Varda
