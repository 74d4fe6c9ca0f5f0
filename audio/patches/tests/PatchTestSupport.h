#pragma once
// Test support of the patch engine: a recording allocator and an engine set up around it.

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include "audio/patches/PdTypes.h"
#include "audio/patches/SymbolTable.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace ZoPd::PdTest {

// Serves from the heap and counts live blocks and bytes by tag. A tag can be made to fail.
class cRecordingAllocator final : public Zo::ICoreAllocator
{
public:
    ~cRecordingAllocator() override;
    void* Alloc(size_t size, const char* name, int flags, size_t alignment, size_t alignmentOffset = 0) override;
    void* Alloc(size_t size, const char* name, int flags) override;
    void Free(void* block, size_t size = 0) override;

    size_t Bytes(const std::string& tag) const;
    size_t Blocks(const std::string& tag) const;
    size_t LiveBlocks() const { return mBlocks.size(); }
    // Every later allocation under tag fails (empty: none fails).
    void FailTag(const std::string& tag) { mFailTag = tag; }

private:
    struct Block
    {
        std::string tag;
        size_t size;
    };
    std::map<void*, Block> mBlocks;
    std::map<std::string, std::pair<size_t, size_t>> mByTag; // bytes, blocks
    std::string mFailTag;
};

// Installs a recording allocator, a symbol table (256 bindings, 256 symbols, 8192 bytes)
// and the kernel's classes (with objects, also the canvases and every built-in object family);
// takes all of it down again on destruction.
class cEngine
{
public:
    explicit cEngine(SymbolHashFunction hash = nullptr, uint32_t symbols = 256, uint32_t buffer = 8192,
                     bool objects = false);
    ~cEngine();
    cEngine(const cEngine&) = delete;
    cEngine& operator=(const cEngine&) = delete;

    cRecordingAllocator allocator;
    SymbolTable table;
    bool ready = false;

private:
    Zo::ICoreAllocator* mpPrevious = nullptr;
};

t_symbol Sym(const char* text);

} // namespace ZoPd::PdTest

namespace ZoPd {
struct t_canvas;
class CallbackPool;
} // namespace ZoPd

namespace ZoPd::PdTest {

// cEngine with the canvases and the built-in objects set up, a callback pool in force and the
// engine-wide random generator seeded with 1. Frees every canvas and clock on destruction.
class cPatchEngine
{
public:
    explicit cPatchEngine(uint32_t symbols = 1024, uint32_t buffer = 65536);
    ~cPatchEngine();
    cPatchEngine(const cPatchEngine&) = delete;
    cPatchEngine& operator=(const cPatchEngine&) = delete;

    // One System update at time t: logical time, callbacks, clocks.
    void Update(double t, float step = 0.0f);
    // Evaluates a patch text; the toplevel canvas it made, or null.
    t_canvas* Load(const std::string& text);

    cEngine engine;
    CallbackPool* callbacks = nullptr;
    bool ready = false;
};

// Registers a "print" class that hides the built-in one and appends each message to lines in
// Pure Data's form: "name: atoms" ("name: bang", "name: symbol s", "name: list a b" for lists
// that start with a symbol).
void InstallRecordingPrint(std::vector<std::string>* lines);

} // namespace ZoPd::PdTest

namespace ZoPd::PdTest {

// A bundle of record form 2 whose first section holds the records {name, data} in order and
// whose second section is empty.
std::vector<unsigned char> Form2Bundle(const std::vector<std::pair<std::string, std::string>>& records);

struct TypedRecord
{
    std::string name;
    std::string type; // at most 3 letters
    std::string data;
};
// A bundle of record form 3 (typed records), all in the first section.
std::vector<unsigned char> Form3Bundle(const std::vector<TypedRecord>& records);

} // namespace ZoPd::PdTest
