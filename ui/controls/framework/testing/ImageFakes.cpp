/*
 * Fills a growable memory stream with the given bytes and copies its whole contents back out,
 * holding one stream reference for the record's life.
 */
#include "ui/controls/framework/testing/ImageFakes.h"

namespace Zo::AxlWin::Testing {

cMemoryRecord::cMemoryRecord(const Zo::ResourceKey& key, const std::vector<uint8_t>& bytes) : mKey(key)
{
    mpStream = new Zo::IO::MemoryStream(nullptr, 0);
    mpStream->AddRef();
    mpStream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (!bytes.empty())
        mpStream->Write(bytes.data(), uint32_t(bytes.size()));
    // A write leaves the position after its bytes, so rewind for the first reader.
    mpStream->SetPosition(0);
}

cMemoryRecord::~cMemoryRecord()
{
    mpStream->Release();
}

std::vector<uint8_t> cMemoryRecord::Bytes() const
{
    const auto* data = static_cast<const uint8_t*>(mpStream->GetData());
    return data ? std::vector<uint8_t>(data, data + mpStream->GetSize()) : std::vector<uint8_t>{};
}

} // namespace Zo::AxlWin::Testing
