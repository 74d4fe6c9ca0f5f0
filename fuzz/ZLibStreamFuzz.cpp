// Fuzz target of the decompression stream: any bytes inflated as zlib and as gzip, through
// a small and the default buffer, must neither crash nor read out of bounds; the stream
// never delivers more than it reports.
#include "app/resources/stream/StreamDecompressionZLib.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int32_t format : {StreamDecompressionZLib::kFormatZLib, StreamDecompressionZLib::kFormatGzip}) {
        for (uint32_t bufferSize : {16u, 8192u}) {
            auto* input = new Zo::IO::MemoryStream();
            input->AddRef();
            input->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
            if (size != 0)
                input->Write(data, uint32_t(size));
            input->SetPosition(0);
            auto* inflate = new StreamDecompressionZLib();
            inflate->AddRef();
            inflate->SetFormat(format);
            inflate->SetBufferSize(bufferSize);
            if (inflate->Open(input)) {
                uint8_t chunk[4096];
                for (int i = 0; i < 4096; ++i) {
                    const uint32_t got = inflate->Read(chunk, sizeof(chunk));
                    if (got == 0 || got == Zo::IO::kSizeTypeError)
                        break;
                    if (got > sizeof(chunk))
                        std::abort();
                }
                inflate->Close();
            }
            inflate->Release();
            input->Release();
        }
    }
    return 0;
}
