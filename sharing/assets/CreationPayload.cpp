/*
 * Packs a creation into a thumbnail picture and takes it out again. EmbedCreation deflates the
 * header and the model record into memory and writes the result to the picture as its payload;
 * cCreationReader copies a payload into a stream of its own and inflates it as the caller reads.
 * Both parts share one zlib stream, so the header has to be read before the model record can be
 * reached.
 */
#include "sharing/assets/CreationPayload.h"

#include "app/resources/image/cImagePayload.h"
#include "app/resources/stream/StreamCompressionZLib.h"
#include "app/resources/stream/StreamDecompressionZLib.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <vector>

namespace {

// The caller owns the one reference taken here and must Release it.
Zo::IO::MemoryStream* NewGrowingMemory()
{
    auto* memory = new Zo::IO::MemoryStream();
    memory->AddRef();
    memory->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    memory->SetOption(Zo::IO::MemoryStream::kOptionGrowthFactor, 2.0f);
    return memory;
}

} // namespace

bool EmbedCreation(cImagePayload& picture, const std::string& header, const void* model, uint32_t modelSize)
{
    Zo::IO::MemoryStream* packed = NewGrowingMemory();
    auto* deflater = new StreamCompressionZLib();
    deflater->AddRef();
    bool ok = deflater->Open(packed) && deflater->Write(header.data(), uint32_t(header.size())) &&
              (modelSize == 0 || deflater->Write(model, modelSize));
    // Close runs even after a failed write and comes before the packed size is read, since zlib
    // gives out its last bytes only when the stream is finished.
    ok = deflater->Close() && ok;
    deflater->Release();
    ok = ok && picture.BeginWrite() && picture.WriteBytes(packed->GetData(), packed->GetSize()) &&
         picture.EndWrite(true);
    packed->Release();
    return ok;
}

cCreationReader::~cCreationReader()
{
    Close();
}

void cCreationReader::Close()
{
    // The inflater goes first because it was opened on mpPayload.
    if (mpInflater != nullptr) {
        mpInflater->Close();
        mpInflater->Release();
        mpInflater = nullptr;
    }
    if (mpPayload != nullptr) {
        mpPayload->Release();
        mpPayload = nullptr;
    }
}

bool cCreationReader::Open(cImagePayload& picture, Zo::IO::IStream* image)
{
    Close();
    uint32_t length = 0;
    if (!picture.LoadImage(image) || !picture.BeginRead(&length))
        return false;
    if (length > kMaxCreationPayload) {
        picture.EndRead(false);
        return false;
    }
    std::vector<uint8_t> bytes(length);
    if (picture.ReadBytes(bytes.data(), length) != int32_t(length) || !picture.EndRead(false))
        return false;
    mpPayload = NewGrowingMemory();
    if (length != 0 && !mpPayload->Write(bytes.data(), length)) {
        Close();
        return false;
    }
    // Writing left the position at the end, and the inflater has to start at the first byte.
    mpPayload->SetPosition(0);
    mpInflater = new StreamDecompressionZLib();
    mpInflater->AddRef();
    if (!mpInflater->Open(mpPayload)) {
        Close();
        return false;
    }
    return true;
}

Zo::IO::IStream* cCreationReader::Stream()
{
    return mpInflater;
}
