// Fuzz target: bytes read as an animation-list file, as a binary cache when they start with its
// magic and as script text otherwise (the list loader's choice), and always both ways. Whatever
// table results is written as a cache and read back: the second writing must equal the first.
#include "animation/runtime/lists/AnimList.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/script/linescript/Parser.h"

#include <cstdint>
#include <vector>

namespace {

void CheckRoundTrip(const AnimListTable& table)
{
    const std::vector<uint8_t> first = WriteAnimListCache(table);
    AnimListTable back;
    if (!ReadAnimListCache(first, back) || WriteAnimListCache(back) != first)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 18)
        return 0;
    {
        AnimListTable table;
        ReadAnimListCache(std::span<const uint8_t>(data, size), table);
        CheckRoundTrip(table);
    }
    AnimListTable table;
    AnimListParseContext context;
    context.table = &table;
    LineScript::Parser* parser = CreateAnimListParser(context);
    if (!parser)
        return 0;
    std::vector<uint8_t> copy(data, data + size);
    Zo::IO::MemoryStream stream(copy.data(), uint32_t(copy.size()), true, false);
    stream.AddRef();
    ParseAnimListScript(*parser, &stream, "fuzz");
    parser->Release();
    CheckRoundTrip(table);
    return 0;
}
