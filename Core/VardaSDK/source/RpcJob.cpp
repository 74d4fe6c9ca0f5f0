#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"

#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/RawBuffer.h"
#include "Core/VardaSDK/include/VardaSDK/TdfPrinter.h"
#include "Core/VardaSDK/include/VardaSDK/TdfWalker.h"

#include <cstring>

namespace Varda {

RpcJobBase::~RpcJobBase() { DestroyTdf(mReply); }

bool RpcJobBase::isAssociatedWith(const void* object) const
{
    return object && (object == getCallbackObject() || object == mAssociated);
}

void RpcJobBase::complete(uint32_t error, Heat2Decoder& decoder, const uint8_t* payload, size_t size)
{
    mError = error;
    uint32_t decoded = 0;
    if (error == 0 && mResponse) {
        decoded = decoder.decode(payload, size, *mResponse);
        if (decoded == 0 && decoder.getReferenceStrings() && !RelocateStrings(*mResponse, decoder.getReferencedBytes()))
            decoded = ERR_SYSTEM;
    } else {
        mReply = error == 0 ? makeReply(mReplyGroup) : makeErrorReply(mReplyGroup);
        if (mReply) {
            decoded = decoder.decode(payload, size, *mReply);
            // The receive buffer is reused after this packet: the reply keeps its own copy.
            if (decoded == 0 && decoder.getReferenceStrings() && !RelocateStrings(*mReply, decoder.getReferencedBytes()))
                decoded = ERR_SYSTEM;
        }
    }
    if (decoded != 0) {
        // Half a record is no reply: the caller learns of the failure instead.
        mDecodeFailed = true;
        mError = ERR_SYSTEM;
        DestroyTdf(mReply);
        mReply = nullptr;
    }
}

void RpcJobBase::execute()
{
    Tdf* shown = mDecodeFailed ? nullptr : (mResponse ? mResponse : mReply);
    if (shown) {
        uint8_t line[1024];
        RawBuffer buffer(line, sizeof line);
        TdfPrinter printer(buffer, nullptr, nullptr);
        printer.print(*shown);
        explicit_bzero(line, sizeof line); // the reply's text does not stay on the stack
    }
    Tdf* response;
    Tdf* errorResponse;
    if (mDecodeFailed) {
        response = nullptr;
        errorResponse = nullptr;
    } else if (mResponse) {
        response = mResponse;
        errorResponse = mError != 0 ? mReply : nullptr;
    } else {
        response = mError == 0 ? mReply : nullptr;
        errorResponse = mError != 0 ? mReply : nullptr;
    }
    deliver(response, errorResponse, mError);
}

void RpcJobBase::cancel(uint32_t error) { deliver(nullptr, mResponse, error); }

} // namespace Varda
