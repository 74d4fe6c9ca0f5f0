#include "Core/AxlKernel/glue/ImageStreamBase.h"

#include "Core/AxlKernel/glue/ImageCodec.h"
#include "Core/AxlKernel/io/IStream.h"

namespace Pixor {

cImageStreamBase::~cImageStreamBase()
{
    // Only an attached stream leads to any clean-up; an open flag without a stream is left.
    if (mStream) {
        if (mOpen)
            Close();
        mStream->Release();
        mStream = nullptr;
    }
}

void cImageStreamBase::AttachStream(Zo::IO::IStream* stream)
{
    if (stream)
        stream->AddRef();
    if (mStream)
        mStream->Release();
    mStream = stream;
}

void cImageStreamBase::SetOpenImage(IImageCodec* codec, uint32_t handle)
{
    mCodec = codec;
    mHandle = handle;
    mOpen = true;
}

bool cImageStreamBase::Close()
{
    if (!mOpen)
        return false;
    if (mCodec)
        mCodec->Finish(mHandle);
    mCodec = nullptr;
    mHandle = 0;
    mOpen = false;
    return true;
}

} // namespace Pixor
