#include "PatchTestSupport.h"

#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"

#include <cstdlib>

namespace ZoPd::PdTest {

cRecordingAllocator::~cRecordingAllocator()
{
    for (auto& [block, info] : mBlocks)
        std::free(block);
}

void* cRecordingAllocator::Alloc(size_t size, const char* name, int flags, size_t, size_t)
{
    return Alloc(size, name, flags);
}

void* cRecordingAllocator::Alloc(size_t size, const char* name, int)
{
    const std::string tag = name ? name : "";
    if (!mFailTag.empty() && tag == mFailTag)
        return nullptr;
    void* block = std::malloc(size ? size : 1);
    if (!block)
        return nullptr;
    mBlocks[block] = {tag, size};
    auto& [bytes, blocks] = mByTag[tag];
    bytes += size;
    ++blocks;
    return block;
}

void cRecordingAllocator::Free(void* block, size_t)
{
    auto it = mBlocks.find(block);
    if (it == mBlocks.end())
    {
        if (block)
            std::abort(); // not ours: a test must see it
        return;
    }
    auto& [bytes, blocks] = mByTag[it->second.tag];
    bytes -= it->second.size;
    --blocks;
    std::free(block);
    mBlocks.erase(it);
}

size_t cRecordingAllocator::Bytes(const std::string& tag) const
{
    auto it = mByTag.find(tag);
    return it == mByTag.end() ? 0 : it->second.first;
}

size_t cRecordingAllocator::Blocks(const std::string& tag) const
{
    auto it = mByTag.find(tag);
    return it == mByTag.end() ? 0 : it->second.second;
}

cEngine::cEngine(SymbolHashFunction hash, uint32_t symbols, uint32_t buffer)
{
    mpPrevious = SetPdAllocator(&allocator);
    ready = SetupSymbols(table, 256, symbols, buffer, &allocator, &allocator, hash) && SetupKernel();
}

cEngine::~cEngine()
{
    ShutdownMakers();
    FreeAllClasses();
    table.Release();
    SetSymbolTable(nullptr);
    SetPdAllocator(mpPrevious);
}

t_symbol Sym(const char* text) { return InternSymbol(text); }

} // namespace ZoPd::PdTest
