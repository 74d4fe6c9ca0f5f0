#pragma once
// The symbol table of the patch engine: interned names and the receivers bound to names.
//
// Three parts, each allocated under its tag: a text buffer ("ZoPd/SymbolBuffer") handed out
// front to back, with the overflow allocator taking what no longer fits; the symbols map
// ("ZoPd/Symbols": hash -> interned text, unique keys); the bindings ("ZoPd/Bindings": hash of
// a receiver name -> receiver, duplicates allowed). A name's first binding stays first and
// each later one goes right behind it: bindings R1, R2, R3 deliver in the order R1, R3, R2.
// An object deleted inside a walk keeps its bindings until it is freed, but the lookups and
// deliveries by name pass over it, and a new binding of the name first drops them.
//
// One table is in force at a time (the System owns it); the free functions below use it.
// Everything runs on the System's thread.

#include "audio/patches/PdTypes.h"
#include "audio/patches/PooledHashMap.h"

#include <cstddef>
#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace ZoPd {

using SymbolHashFunction = uint32_t (*)(const char* text);

// The default hash: 32-bit FNV-1 over the bytes with the ASCII letters lower-cased.
uint32_t SymbolHash(const char* text);

class SymbolTable
{
public:
    SymbolTable() = default;
    ~SymbolTable() { Release(); }
    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;

    // Installs hashFunction (null: SymbolHash), allocates the text buffer of bufferBytes from
    // allocator and sets up both maps. False when an allocation fails.
    bool Setup(uint32_t bindingsCapacity, uint32_t symbolsCapacity, uint32_t bufferBytes,
               Zo::ICoreAllocator* allocator, Zo::ICoreAllocator* overflowAllocator,
               SymbolHashFunction hashFunction);

    // The symbol of text (see the file comment); the empty symbol when the text's hash is held
    // by a different text or its text cannot be stored. Null text is taken as "".
    t_symbol Intern(const char* text);
    // The interned symbol with this hash, without interning; false when there is none.
    bool FindByHash(uint32_t hash, t_symbol* symbol) const;
    uint32_t Hash(const char* text) const { return mHash(text ? text : ""); }

    // Drops the name's bindings of deleted objects, then binds receiver.
    bool Bind(t_receiver* receiver, t_symbol name);
    // Removes the first binding of receiver under name in delivery order; none: nothing.
    void Unbind(t_receiver* receiver, t_symbol name);
    // The receiver of name's first binding that is not deleted, or null.
    t_receiver* FindReceiver(t_symbol name) const;
    // The last receiver of class cls in name's delivery order that is not deleted, or null.
    t_receiver* FindReceiverOfClass(t_symbol name, const t_class* cls) const;
    bool IsBound(const t_receiver* receiver, t_symbol name) const;
    // Writes up to capacity receivers of name in delivery order; returns how many are bound.
    uint32_t GetReceivers(t_symbol name, t_receiver** receivers, uint32_t capacity) const;

    // Frees every interned text and erases every symbol: no symbol text stays valid.
    void Clear();
    // Clear, then release both maps and the text buffer.
    void Release();

    uint32_t GetSymbolCount() const { return mSymbols.GetSize(); }
    uint32_t GetSymbolPeak() const { return mSymbols.GetPeak(); }
    uint32_t GetBindingCount() const { return mBindings.GetSize(); }
    uint32_t GetBindingPeak() const { return mBindings.GetPeak(); }
    size_t GetTextBytes() const { return mTextTotal; }

private:
    char* AllocText(size_t n);
    void FreeText(char* text);

    SymbolHashFunction mHash = SymbolHash;
    Zo::ICoreAllocator* mpAllocator = nullptr;
    Zo::ICoreAllocator* mpOverflow = nullptr;
    char* mpBufferStart = nullptr;
    char* mpBufferEnd = nullptr;
    char* mpBufferNext = nullptr;
    size_t mTextTotal = 0;
    PooledHashMap mSymbols;
    PooledHashMap mBindings;
};

// The engine-wide symbols interned by SetupSymbols.
extern t_symbol gSymFloat, gSymSymbol, gSymBang, gSymList, gSymAnything, gSymHashN, gSymHashX, gSymEmpty;

// Sets table up (SymbolTable::Setup), makes it the table in force and interns "float",
// "symbol", "bang", "list", "anything", "#N", "#X" and "" into the globals above. True only
// when every step succeeded.
bool SetupSymbols(SymbolTable& table, uint32_t bindingsCapacity, uint32_t symbolsCapacity, uint32_t bufferBytes,
                  Zo::ICoreAllocator* allocator, Zo::ICoreAllocator* overflowAllocator,
                  SymbolHashFunction hashFunction);
// The table in force (null before SetupSymbols); installing null detaches it.
SymbolTable* GetSymbolTable();
void SetSymbolTable(SymbolTable* table);

// The table in force's operations. Without a table InternSymbol returns the empty symbol,
// lookups find nothing and bindings are refused.
t_symbol InternSymbol(const char* text);
bool FindSymbolByHash(uint32_t hash, t_symbol* symbol);
// An object marked deleted gets no new binding.
bool BindReceiver(t_receiver* receiver, t_symbol name);
void UnbindReceiver(t_receiver* receiver, t_symbol name);
t_receiver* FindReceiver(t_symbol name);
t_receiver* FindReceiverOfClass(t_symbol name, const t_class* cls);

// Delivery to every receiver bound to name, in delivery order. The receivers are those bound
// when the delivery starts; one that has lost its last binding under name or been deleted
// meanwhile is skipped. Nobody bound: nothing happens.
void SendBangToName(t_symbol name);
void SendFloatToName(t_symbol name, float value);
void SendSymbolToName(t_symbol name, t_symbol s);
void SendListToName(t_symbol name, int argc, t_atom* argv);
void SendMessageToName(t_symbol name, t_symbol selector, int argc, t_atom* argv);

} // namespace ZoPd
