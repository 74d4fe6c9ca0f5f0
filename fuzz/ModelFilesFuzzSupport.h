#pragma once
// Streams of the model file fuzz targets: a read stream over the input bytes and a growing
// write stream, both counted core memory streams (one reference, released by the holder).

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstddef>
#include <cstdint>

struct FuzzStream
{
    FuzzStream(const uint8_t* data, size_t size)
        : mStream(new Zo::IO::MemoryStream(const_cast<uint8_t*>(data), uint32_t(size), true, false))
    {
        mStream->AddRef();
    }
    FuzzStream() : mStream(new Zo::IO::MemoryStream())
    {
        mStream->AddRef();
        mStream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    }
    ~FuzzStream() { mStream->Release(); }
    FuzzStream(const FuzzStream&) = delete;
    FuzzStream& operator=(const FuzzStream&) = delete;
    const uint8_t* Data() const { return static_cast<const uint8_t*>(mStream->GetData()); }
    uint32_t Size() const { return mStream->GetSize(); }

    Zo::IO::MemoryStream* mStream;
};

// A counted resource held for one run.
template <class T>
struct FuzzHeld
{
    FuzzHeld() : mObject(new T()) { mObject->AddRef(); }
    ~FuzzHeld() { mObject->Release(); }
    FuzzHeld(const FuzzHeld&) = delete;
    FuzzHeld& operator=(const FuzzHeld&) = delete;
    T* operator->() const { return mObject; }
    T* mObject;
};
