// Fuzz target: XML string tables read by the string-table factory into a table, which is
// then read back slot by slot and re-read from the same bytes (the second read replaces the
// first one's texts).
#include "Core/AxlKernel/io/MemoryStream.h"
#include "ui/controls/framework/StringTableXml.h"
#include "ui/controls/framework/WinClassFactory.h"

#include <cstdint>

using namespace Zo::AxlWin;

namespace {

void Ignore(uint32_t, int32_t, int32_t, void*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    FactoryStringTableXml factory;
    factory.SetErrorCallback(&Ignore, nullptr);
    auto* table = NewAllocated<StringTableXml>("fuzz", nullptr);
    table->AddRef();
    for (int pass = 0; pass < 2; ++pass)
    {
        auto* stream = new Zo::IO::MemoryStream(nullptr, 0, false);
        stream->AddRef();
        stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        if (size)
            stream->Write(data, uint32_t(size));
        stream->SetPosition(0);
        factory.Read(stream, *table);
        stream->Release();
        // Every stored text is read to its end.
        volatile size_t units = 0;
        for (uint32_t i = 0; i <= table->GetCount(); ++i)
            if (const char16_t* text = table->GetString(i))
                for (const char16_t* c = text; *c; ++c)
                    units = units + 1;
        if (const char16_t* name = table->GetName())
            for (const char16_t* c = name; *c; ++c)
                units = units + 1;
    }
    table->Release();
    return 0;
}
