#include "Core/VardaSDK/include/VardaSDK/KeldFrameStream.h"

#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldSsl.h"
#include "Core/VardaSDK/include/VardaSDK/SdkCoreAllocator.h"

namespace Varda {

KeldFrameStream::KeldFrameStream()
{
    KeldMemGroupPush(kKeldGroupId, GetSdkCoreAllocator());
    mSsl = KeldSslNew();
    KeldMemGroupPop();
}

KeldFrameStream::~KeldFrameStream()
{
    if (mSsl)
        KeldSslFree(mSsl);
}

int KeldFrameStream::connect(bool secure, const char* host, uint32_t address, int port)
{
    return mSsl ? KeldSslConnect(mSsl, secure ? 1 : 0, host, address, port) : -1;
}

void KeldFrameStream::disconnect()
{
    if (mSsl)
        KeldSslDisconnect(mSsl);
}

void KeldFrameStream::pump()
{
    if (mSsl)
        KeldSslPump(mSsl);
}

int KeldFrameStream::status()
{
    return mSsl ? KeldSslQuery(mSsl, KeldFourCC("stat"), nullptr, 0) : -1;
}

int KeldFrameStream::failure()
{
    return mSsl ? KeldSslQuery(mSsl, KeldFourCC("fail"), nullptr, 0) : 0;
}

int KeldFrameStream::read(uint8_t* buffer, int size)
{
    return mSsl ? KeldSslRead(mSsl, buffer, size) : -1;
}

int KeldFrameStream::send(const uint8_t* data, int size)
{
    return mSsl ? KeldSslSend(mSsl, data, size) : -1;
}

} // namespace Varda
