#pragma once
// The common part of the POST bodies: a read-only stream that is filled first and then
// finished; the request asks it for its size and content type. State 0 is good, -1 failed,
// -2 closed. Until the body is finished, and once it has failed, size, position and
// available queries answer -1. Setting the size, flushing and writing fail the body.

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <string>

class HTTPRequestBody : public Zo::tCounted<Zo::IO::IStream>
{
public:
    static constexpr int32_t kStateGood = 0;
    static constexpr int32_t kStateFailed = -1;
    static constexpr int32_t kStateClosed = -2;

    HTTPRequestBody(const HTTPRequestBody&) = delete;
    HTTPRequestBody& operator=(const HTTPRequestBody&) = delete;

    int32_t GetAccessFlags() override { return mState == kStateGood ? Zo::IO::kAccessFlagRead : 0; }
    int32_t GetState() override { return mState; }
    bool SetSize(uint32_t) override { return Fail(); }
    bool Flush() override { return Fail(); }
    bool Write(const void*, uint32_t) override { return Fail(); }

    // A fixed number naming the kind of body (50 form, 26 multipart).
    virtual int32_t GetBodyKind() const = 0;
    // The Content-Type value the request sends with the body.
    virtual bool GetContentType(std::string& out) = 0;
    // Ends filling; true when the body can be read.
    virtual bool Finish() = 0;

    bool IsFinished() const { return mFinished; }

protected:
    HTTPRequestBody() = default;
    ~HTTPRequestBody() override = default;

    // Puts the body in the failed state; returns false for the caller to pass on.
    bool Fail()
    {
        mState = kStateFailed;
        return false;
    }
    // True while size and position can be reported.
    bool IsReadable() const { return mFinished && mState == kStateGood; }

    int32_t mState = kStateGood;
    bool mFinished = false;
};
