// Fuzz target of patch text: parsing takes any bytes (no NUL needed) without reading or writing
// out of bounds; every token fits its 1000-character cut; printing, printing into small
// buffers and evaluating the atoms (with a receiver bound to a few names, and as creation
// arguments) never fault.
#include "audio/patches/AtomText.h"
#include "audio/patches/Binbuf.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace ZoPd;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void Sink(t_receiver*, t_symbol, int, t_atom*) {}

// The engine is set up again now and then, so that the symbols a long run interns do not pile
// up without end.
struct Engine
{
    SymbolTable table;
    t_receiver sink{};

    Engine()
    {
        Check(SetupSymbols(table, 256, 256, 8192, Zo::GetDefaultCoreAllocator(), Zo::GetDefaultCoreAllocator(),
                           nullptr));
        Check(SetupKernel());
        t_class* cls = NewClass(InternSymbol("sink"), nullptr, nullptr, sizeof(t_receiver), kClassPlain);
        Check(cls != nullptr);
        SetAnythingMethod(cls, Sink);
        sink.cls = cls;
        for (const char* name : {"x", "pd", "float", "a"})
            BindReceiver(&sink, InternSymbol(name));
    }
    ~Engine()
    {
        ShutdownMakers();
        FreeAllClasses();
        table.Release();
        SetSymbolTable(nullptr);
    }
};

std::unique_ptr<Engine> gEngine;
int gRuns = 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    if (!gEngine || ++gRuns % 2000 == 0)
    {
        gEngine.reset();
        gEngine = std::make_unique<Engine>();
    }
    // An exact copy without a terminator, so that any read past the end is seen.
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    if (size)
        std::memcpy(text.get(), data, size);

    t_binbuf* b = NewBinbuf();
    Check(b != nullptr);
    ParseText(b, text.get(), size);
    Check(b->count >= 0 && size_t(b->count) <= size);
    for (int32_t i = 0; i < b->count; ++i)
    {
        const t_atom& a = b->atoms[i];
        Check(a.type == kAtomFloat || a.type == kAtomSymbol || a.type == kAtomSemicolon || a.type == kAtomComma ||
              a.type == kAtomDollar || a.type == kAtomDollarSymbol);
        if (a.type == kAtomSymbol || a.type == kAtomDollarSymbol)
            Check(a.w.s.text && std::strlen(a.w.s.text) <= size_t(kMaxTokenLength));
        for (size_t room = 1; room < 12; room += 5)
        {
            std::unique_ptr<char[]> small(new char[room]);
            AtomToText(&a, small.get(), room);
            Check(std::strlen(small.get()) < room);
        }
    }

    char* printed = nullptr;
    size_t length = 0;
    Check(ToText(b, &printed, &length));
    t_binbuf* again = NewBinbuf();
    ParseText(again, printed, length);
    PdFree(printed, length);
    char line[64];
    PrintAtoms(again, line, sizeof line);
    Check(std::strlen(line) < sizeof line);
    FreeBinbuf(again);

    t_atom args[] = {FloatAtom(1), SymbolAtom(InternSymbol("x"))};
    Evaluate(b, nullptr, 2, args);
    Evaluate(b, &gEngine->sink, 2, args);
    Evaluate(b, GetObjectMaker(), 1, args);
    FreeBinbuf(b);
    return 0;
}
