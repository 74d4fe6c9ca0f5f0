/*
 * Gives the patch tests a complete engine whose memory is counted, a print class that records
 * messages, and builders for bundle bytes. cEngine puts its allocator in force before anything
 * else, and cPatchEngine adds the callback pool, scheduler and random state on top; both take
 * things down so that whatever uses the allocator goes before it. The recording print shares two
 * file-level pointers, so one recording is active at a time.
 */
#include "PatchTestSupport.h"

#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/SubpatchObjects.h"
#include "audio/patches/objects/ObjectLibrary.h"

#include <cstdlib>

namespace ZoPd::PdTest {

// Frees what was never given back, so a test that looks for leaks has to read the counters while
// the allocator is alive.
cRecordingAllocator::~cRecordingAllocator()
{
    for (auto& [block, info] : mBlocks)
        std::free(block);
}

// Alignment and offset are ignored; a block has the alignment malloc gives and no more.
void* cRecordingAllocator::Alloc(size_t size, const char* name, int flags, size_t, size_t)
{
    return Alloc(size, name, flags);
}

void* cRecordingAllocator::Alloc(size_t size, const char* name, int)
{
    const std::string tag = name ? name : "";
    // Checked before anything is counted, so a forced failure leaves the counters as they were. As
    // an empty mFailTag means none, allocations without a name cannot be made to fail.
    if (!mFailTag.empty() && tag == mFailTag)
        return nullptr;
    // malloc(0) may return null, which would look like a failure. One byte is requested instead,
    // while the record keeps size 0: the tag gains one block and no bytes.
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
    // The caller's size is ignored in favour of the recorded one. Null is never a key, so it ends
    // in the quiet return below, while an unknown pointer aborts.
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
    // Comes last, because the tag and size above are read through the iterator.
    mBlocks.erase(it);
}

size_t cRecordingAllocator::Bytes(const std::string& tag) const
{
    // find instead of operator[], which would add an entry and is not allowed on a const map; an
    // unused tag reads as 0.
    auto it = mByTag.find(tag);
    return it == mByTag.end() ? 0 : it->second.first;
}

size_t cRecordingAllocator::Blocks(const std::string& tag) const
{
    auto it = mByTag.find(tag);
    return it == mByTag.end() ? 0 : it->second.second;
}

cEngine::cEngine(SymbolHashFunction hash, uint32_t symbols, uint32_t buffer, bool objects)
{
    mpPrevious = SetPdAllocator(&allocator);
    ClearClassSetups();
    const bool library = !objects || (AddPatchObjectSetups() && AddObjectLibrarySetups());
    // Each step runs only if the one before succeeded. library stands last, so a failed
    // registration still lets symbols and kernel be set up but leaves ready false.
    ready = SetupSymbols(table, 256, symbols, buffer, &allocator, &allocator, hash) && SetupKernel() && library;
}

// The previous allocator returns last, so that blocks taken from the recording one are not handed
// to another. Classes go before the symbol table.
cEngine::~cEngine()
{
    ClearClassSetups();
    ShutdownMakers();
    FreeAllClasses();
    table.Release();
    SetSymbolTable(nullptr);
    SetPdAllocator(mpPrevious);
}

t_symbol Sym(const char* text) { return InternSymbol(text); }

} // namespace ZoPd::PdTest

#include "audio/patches/AtomText.h"
#include "audio/patches/Binbuf.h"
#include "audio/patches/CallbackPool.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/Clock.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SubpatchObjects.h"

#include "Core/AxlKernel/time/RandomLCG.h"

namespace ZoPd::PdTest {

cPatchEngine::cPatchEngine(uint32_t symbols, uint32_t buffer) : engine(nullptr, symbols, buffer, true)
{
    // The engine member is already built here, so the pool can draw its memory from the recording
    // allocator.
    callbacks = new CallbackPool();
    const bool pool = callbacks->Init(64, &engine.allocator, &engine.allocator);
    SetCallbackPool(callbacks);
    ResetScheduler();
    // A fixed state makes random results repeat from one test to the next.
    SystemRandom().SetState(1);
    ready = engine.ready && pool;
}

cPatchEngine::~cPatchEngine()
{
    // Canvases go while classes, symbols and the callback pool still exist; the engine member is
    // destroyed after this body. The pool is taken out of force before it is deleted.
    ResetCanvases();
    ResetScheduler();
    SetCallbackPool(nullptr);
    delete callbacks;
}

void cPatchEngine::Update(double t, float step)
{
    // Time is set first, so callbacks already run at t; clocks advance after them.
    SetLogicalTime(t);
    RunCallbacks();
    AdvanceClocks(step);
}

t_canvas* cPatchEngine::Load(const std::string& text)
{
    return AsCanvas(EvaluateText(text.data(), text.size()));
}

namespace {

std::vector<std::string>* gPrintLines = nullptr;
// Freed with the other classes when the engine goes, so each new engine needs its own
// InstallRecordingPrint before a recording print is made.
t_class* gRecordingPrintClass = nullptr;

struct tRecordingPrint : t_object
{
    t_symbol name;
};

tRecordingPrint* NewRecordingPrint(t_symbol name)
{
    auto* x = static_cast<tRecordingPrint*>(NewReceiver(gRecordingPrintClass));
    // A box without an argument records under "print", as in "print: bang".
    if (x)
        x->name = name.text && name.text[0] ? name : InternSymbol("print");
    return x;
}

std::string Atoms(int argc, const t_atom* argv)
{
    std::string s;
    for (int i = 0; i < argc; ++i)
    {
        char text[1000];
        AtomToText(&argv[i], text, sizeof text);
        // The blank goes before each atom, so callers append the result directly: a and 1 give " a
        // 1", no atoms give nothing.
        s += std::string(" ") + text;
    }
    return s;
}

void RecordingAnything(t_receiver* r, t_symbol selector, int argc, t_atom* argv)
{
    if (gPrintLines)
        gPrintLines->push_back(std::string(static_cast<tRecordingPrint*>(r)->name.text) + ": " + selector.text +
                               Atoms(argc, argv));
}

void RecordingList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    if (!gPrintLines)
        return;
    const std::string name = static_cast<tRecordingPrint*>(r)->name.text;
    // A leading float prints without a selector: 5 gives "f: 5". Otherwise the count decides: a
    // and 1 give "list a 1", b alone "symbol b", no atoms "bang".
    if (argc > 0 && argv[0].type != kAtomSymbol)
        gPrintLines->push_back(name + ":" + Atoms(argc, argv));
    else
        gPrintLines->push_back(name + ": " + (argc > 1 ? "list" : argc == 1 ? "symbol" : "bang") + Atoms(argc, argv));
}

} // namespace

void InstallRecordingPrint(std::vector<std::string>* lines)
{
    gPrintLines = lines;
    // Passing the size of the derived struct makes room for name behind the t_object part.
    gRecordingPrintClass = NewClass(InternSymbol("print"), Method<&NewRecordingPrint>(), nullptr,
                                    sizeof(tRecordingPrint), 0, {kArgOptionalSymbol});
    SetListMethod(gRecordingPrintClass, RecordingList);
    SetAnythingMethod(gRecordingPrintClass, RecordingAnything);
}

} // namespace ZoPd::PdTest

namespace ZoPd::PdTest {

std::vector<unsigned char> Form2Bundle(const std::vector<std::pair<std::string, std::string>>& records)
{
    std::vector<unsigned char> b;
    auto u32 = [&b](uint32_t v) {
        // Lowest byte first whatever the host's byte order: 258 becomes 2, 1, 0, 0.
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    b.insert(b.end(), {'Z', 'o', 'P', 'D'});
    u32(2); // record form
    u32(2); // version
    u32(0);
    u32(static_cast<uint32_t>(records.size()));
    u32(0);
    for (const auto& [name, data] : records)
    {
        // Records follow each other without padding. Name "a" with data "xy" takes 8 bytes: the
        // letter, a zero, four bytes of length 2, then the data.
        b.insert(b.end(), name.begin(), name.end());
        b.push_back(0);
        u32(static_cast<uint32_t>(data.size()));
        b.insert(b.end(), data.begin(), data.end());
    }
    return b;
}

std::vector<unsigned char> Form3Bundle(const std::vector<TypedRecord>& records)
{
    std::vector<unsigned char> b;
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    b.insert(b.end(), {'Z', 'o', 'P', 'D'});
    u32(3); // record form
    u32(2); // version
    u32(0);
    u32(static_cast<uint32_t>(records.size()));
    u32(0);
    for (const TypedRecord& r : records)
    {
        // The length includes the terminating zero, so "a" is written as 2.
        u32(static_cast<uint32_t>(r.name.size() + 1));
        b.insert(b.end(), r.name.begin(), r.name.end());
        b.push_back(0);
        std::string tag = r.type;
        // Pads the type to exactly four bytes; with at most three letters at least one zero
        // remains at the end.
        tag.resize(4, '\0');
        b.insert(b.end(), tag.begin(), tag.end());
        u32(static_cast<uint32_t>(r.data.size()));
        b.insert(b.end(), r.data.begin(), r.data.end());
    }
    return b;
}

} // namespace ZoPd::PdTest
