/*
 * Maps text to unique symbols and names to the receivers bound to them. Texts are hashed, copied
 * once into a buffer or the overflow allocator, and from then on found by hash; bindings share the
 * same hash as their key, so sending to a name needs no text comparison. The free functions work
 * on one global table, which SetupSymbols installs and fills with the built-in symbols. Sending to
 * a name takes a snapshot of its receivers and checks each again just before its turn, because a
 * delivery may change the bindings. Symbols hold a pointer to the stored text, so they must not
 * outlive the table's content.
 */
#include "audio/patches/SymbolTable.h"

#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/AxlKernel/text/CString.h"

#include <cstring>

namespace ZoPd {

namespace {

constexpr const char* kBufferTag = "ZoPd/SymbolBuffer";
constexpr const char* kSymbolsTag = "ZoPd/Symbols";
constexpr const char* kBindingsTag = "ZoPd/Bindings";
constexpr const char* kEmptyText = "";

SymbolTable* gTable = nullptr;

} // namespace

// The empty symbol has a value from the start, because InternSymbol returns it while no table is
// installed. The others are filled in by SetupSymbols.
t_symbol gSymFloat, gSymSymbol, gSymBang, gSymList, gSymAnything, gSymHashN, gSymHashX,
    gSymEmpty{Zo::StdC::kFNV1OffsetBasis, kEmptyText};

// Lower-casing each byte before it is mixed in gives "Bang" and "bang" the same hash. The bytes
// are read as unsigned so that those above 127 do not become negative table indexes. The text must
// not be null; Hash and Intern replace null before they call.
uint32_t SymbolHash(const char* text)
{
    uint32_t hash = Zo::StdC::kFNV1OffsetBasis;
    for (const auto* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
        hash = (hash * Zo::StdC::kFNV1Prime) ^ Zo::StdC::kLowerCaseTable[*c];
    return hash;
}

bool SymbolTable::Setup(uint32_t bindingsCapacity, uint32_t symbolsCapacity, uint32_t bufferBytes,
                        Zo::ICoreAllocator* allocator, Zo::ICoreAllocator* overflowAllocator,
                        SymbolHashFunction hashFunction)
{
    // A table may be set up again: the old texts, maps and buffer go first, while the allocators
    // they came from are still recorded.
    Release();
    if (hashFunction)
        mHash = hashFunction;
    if (!allocator)
        return false;
    mpAllocator = allocator;
    // Without a separate overflow allocator the main one also serves texts and map entries that no
    // longer fit. With bufferBytes of 0 there is no buffer, and all texts come from here.
    mpOverflow = overflowAllocator ? overflowAllocator : allocator;
    if (bufferBytes)
    {
        mpBufferStart = static_cast<char*>(allocator->Alloc(bufferBytes, kBufferTag, 0));
        if (!mpBufferStart)
            return false;
        mpBufferEnd = mpBufferStart + bufferBytes;
        mpBufferNext = mpBufferStart;
    }
    return mSymbols.Init(symbolsCapacity, kSymbolsTag, allocator, mpOverflow) &&
           mBindings.Init(bindingsCapacity, kBindingsTag, allocator, mpOverflow);
}

// Hands out n bytes from the front of the buffer, or from the overflow allocator when the rest is
// too short. The buffer stays in use after that: with 3 bytes left, "bang" needs 5 and goes to
// overflow, but a later "a" needs 2 and still fits.
char* SymbolTable::AllocText(size_t n)
{
    char* text = nullptr;
    if (mpBufferNext && size_t(mpBufferEnd - mpBufferNext) >= n)
    {
        text = mpBufferNext;
        mpBufferNext += n;
    }
    else if (mpOverflow)
    {
        text = static_cast<char*>(mpOverflow->Alloc(n, kBufferTag, 0));
    }
    // Counts the bytes from both sources. Freeing a text does not lower it; only Release sets it
    // back to 0.
    if (text)
        mTextTotal += n;
    return text;
}

// The address tells where a text came from. One inside the buffer is left alone, since the buffer
// is freed as a whole in Release; one outside it came from the overflow allocator.
void SymbolTable::FreeText(char* text)
{
    if (text && !(text >= mpBufferStart && text < mpBufferEnd))
        mpOverflow->Free(text, 0);
}

t_symbol SymbolTable::Intern(const char* text)
{
    if (!text)
        text = kEmptyText;
    const uint32_t hash = mHash(text);
    if (const PooledHashMap::Entry* found = mSymbols.Find(hash))
    {
        const char* stored = static_cast<const char*>(found->value);
        // The comparison ignores case, and the first spelling stored wins: with the default hash,
        // interning "Volume" and then "volume" returns "Volume" both times, with the same pointer.
        if (Zo::StdC::Stricmp(stored, text) == 0)
            return {hash, stored};
        return gSymEmpty; // two different texts share one hash: the newcomer is not stored
    }
    const size_t n = std::strlen(text) + 1;
    char* copy = AllocText(n);
    if (!copy)
        return gSymEmpty;
    std::memcpy(copy, text, n);
    // If the map takes no entry, nothing would ever free the copy, so it is given back here.
    if (!mSymbols.InsertUnique(hash, copy))
    {
        FreeText(copy);
        return gSymEmpty;
    }
    return {hash, copy};
}

// On failure *symbol is left unwritten, so callers may read it only after true. A null symbol
// turns the call into a plain test.
bool SymbolTable::FindByHash(uint32_t hash, t_symbol* symbol) const
{
    const PooledHashMap::Entry* found = mSymbols.Find(hash);
    if (found && symbol)
        *symbol = {hash, static_cast<const char*>(found->value)};
    return found != nullptr;
}

bool SymbolTable::Bind(t_receiver* receiver, t_symbol name)
{
    if (!receiver)
        return false;
    // The name's bindings of deleted objects (freed when the walks under way end) go first, so
    // that the newcomer takes the place it would have had if they had gone at once.
    for (PooledHashMap::Entry* e = mBindings.Find(name.hash); e;)
    {
        // The successor has to be read before Erase, which invalidates e.
        PooledHashMap::Entry* next = PooledHashMap::NextOfKey(e);
        if (IsDeletedReceiver(static_cast<const t_receiver*>(e->value)))
            mBindings.Erase(e);
        e = next;
    }
    // Binding the same receiver twice makes two entries: it then gets each message twice and needs
    // two Unbind calls.
    return mBindings.InsertMulti(name.hash, receiver) != nullptr;
}

void SymbolTable::Unbind(t_receiver* receiver, t_symbol name)
{
    for (PooledHashMap::Entry* e = mBindings.Find(name.hash); e; e = PooledHashMap::NextOfKey(e))
    {
        if (e->value == receiver)
        {
            // The walk ends at once, because e may not be used to step on after Erase. Other
            // bindings of the same receiver stay.
            mBindings.Erase(e);
            return;
        }
    }
}

t_receiver* SymbolTable::FindReceiver(t_symbol name) const
{
    for (const PooledHashMap::Entry* e = mBindings.Find(name.hash); e; e = PooledHashMap::NextOfKey(e))
    {
        auto* r = static_cast<t_receiver*>(e->value);
        if (!IsDeletedReceiver(r))
            return r;
    }
    return nullptr;
}

// The loop runs to the end and keeps the last match. If R1, R2 and R3 of one class were bound in
// that order, they are walked as R1, R3, R2, so this returns R2 where FindReceiver returns R1.
t_receiver* SymbolTable::FindReceiverOfClass(t_symbol name, const t_class* cls) const
{
    t_receiver* last = nullptr;
    for (const PooledHashMap::Entry* e = mBindings.Find(name.hash); e; e = PooledHashMap::NextOfKey(e))
    {
        auto* r = static_cast<t_receiver*>(e->value);
        if (r->cls == cls && !IsDeletedReceiver(r))
            last = r;
    }
    return last;
}

bool SymbolTable::IsBound(const t_receiver* receiver, t_symbol name) const
{
    for (const PooledHashMap::Entry* e = mBindings.Find(name.hash); e; e = PooledHashMap::NextOfKey(e))
        if (e->value == receiver)
            return true;
    return false;
}

// Counting goes on after the array is full, so the caller learns the size it needs: with 20
// bindings and room for 16, it writes 16 and returns 20. Deleted receivers are included, and the
// caller has to filter them.
uint32_t SymbolTable::GetReceivers(t_symbol name, t_receiver** receivers, uint32_t capacity) const
{
    uint32_t count = 0;
    for (const PooledHashMap::Entry* e = mBindings.Find(name.hash); e; e = PooledHashMap::NextOfKey(e), ++count)
        if (count < capacity)
            receivers[count] = static_cast<t_receiver*>(e->value);
    return count;
}

void SymbolTable::Clear()
{
    uint32_t bucket = 0; // buckets before it are empty already
    while (PooledHashMap::Entry* e = mSymbols.First(&bucket))
    {
        // The text is freed before its entry, which holds the only pointer to it here. The
        // bindings are not touched.
        FreeText(static_cast<char*>(e->value));
        mSymbols.Erase(e);
    }
}

void SymbolTable::Release()
{
    // Clear comes first: it needs the symbols map to find the texts, and the buffer limits to tell
    // which of them to give back to the overflow allocator.
    Clear();
    mBindings.Release();
    mSymbols.Release();
    if (mpBufferStart)
        mpAllocator->Free(mpBufferStart, size_t(mpBufferEnd - mpBufferStart));
    // With the pointers cleared, a second Release, such as the destructor's, does not free the
    // buffer again.
    mpBufferStart = mpBufferEnd = mpBufferNext = nullptr;
    mTextTotal = 0;
}

// ---- the table in force ---------------------------------------------------------------------

bool SetupSymbols(SymbolTable& table, uint32_t bindingsCapacity, uint32_t symbolsCapacity, uint32_t bufferBytes,
                  Zo::ICoreAllocator* allocator, Zo::ICoreAllocator* overflowAllocator,
                  SymbolHashFunction hashFunction)
{
    // The table becomes the one in force before its set-up and stays so even if that fails, so the
    // caller has to detach it.
    gTable = &table;
    if (!table.Setup(bindingsCapacity, symbolsCapacity, bufferBytes, allocator, overflowAllocator, hashFunction))
        return false;
    // The empty symbol first takes the installed hash of "", so that a failed intern below
    // already answers with it.
    gSymEmpty = {table.Hash(kEmptyText), kEmptyText};
    struct Builtin
    {
        t_symbol* symbol;
        const char* text;
    };
    const Builtin builtins[] = {{&gSymFloat, "float"}, {&gSymSymbol, "symbol"},     {&gSymBang, "bang"},
                                {&gSymList, "list"},   {&gSymAnything, "anything"}, {&gSymHashN, "#N"},
                                {&gSymHashX, "#X"},    {&gSymEmpty, kEmptyText}};
    bool ok = true;
    for (const Builtin& b : builtins)
    {
        *b.symbol = table.Intern(b.text);
        // Intern reports failure by returning the empty symbol, so a built-in that equals it was
        // not stored. The empty symbol itself is exempt from this test.
        ok = ok && (b.symbol == &gSymEmpty || !SameSymbol(*b.symbol, gSymEmpty));
    }
    return ok && gSymEmpty.text[0] == '\0';
}

SymbolTable* GetSymbolTable() { return gTable; }
void SetSymbolTable(SymbolTable* table) { gTable = table; }

t_symbol InternSymbol(const char* text) { return gTable ? gTable->Intern(text) : gSymEmpty; }

bool FindSymbolByHash(uint32_t hash, t_symbol* symbol) { return gTable && gTable->FindByHash(hash, symbol); }

bool BindReceiver(t_receiver* receiver, t_symbol name)
{
    // Only patchable objects carry the deleted mark; other receivers go straight on to the table.
    if (const t_object* object = AsPatchable(receiver); object && object->deleted)
        return false;
    return gTable && gTable->Bind(receiver, name);
}

void UnbindReceiver(t_receiver* receiver, t_symbol name)
{
    if (gTable)
        gTable->Unbind(receiver, name);
}

t_receiver* FindReceiver(t_symbol name) { return gTable ? gTable->FindReceiver(name) : nullptr; }

t_receiver* FindReceiverOfClass(t_symbol name, const t_class* cls)
{
    return gTable ? gTable->FindReceiverOfClass(name, cls) : nullptr;
}

namespace {

// Delivers to a snapshot of name's receivers, skipping any that lost its binding or was
// deleted meanwhile: a receiver may unbind itself or others, bind new ones or delete objects
// while the message travels.
template <class Deliver>
void DeliverToName(t_symbol name, Deliver&& deliver)
{
    if (!gTable)
        return;
    // Up to 16 receivers fit on the stack. With 17 or more, the first call only yields the count,
    // and a second one fills a block of that size; if the block cannot be had, nobody gets the
    // message.
    constexpr uint32_t kLocal = 16;
    t_receiver* local[kLocal];
    t_receiver** receivers = local;
    uint32_t count = gTable->GetReceivers(name, local, kLocal);
    if (count > kLocal)
    {
        receivers = static_cast<t_receiver**>(PdAlloc(count * sizeof(t_receiver*), kBindingsTag));
        if (!receivers)
            return;
        count = gTable->GetReceivers(name, receivers, count);
    }
    // gTable is tested each time, as a delivery may detach it. IsBound has to come before
    // IsDeletedReceiver: it compares pointers only, so a receiver that was unbound and freed
    // meanwhile is skipped without being read.
    for (uint32_t i = 0; i < count; ++i)
        if (gTable && gTable->IsBound(receivers[i], name) && !IsDeletedReceiver(receivers[i]))
            deliver(receivers[i]);
    if (receivers != local)
        PdFree(receivers, count * sizeof(t_receiver*));
}

} // namespace

void SendBangToName(t_symbol name)
{
    DeliverToName(name, [](t_receiver* r) { SendBang(r); });
}

void SendFloatToName(t_symbol name, float value)
{
    DeliverToName(name, [value](t_receiver* r) { SendFloat(r, value); });
}

void SendSymbolToName(t_symbol name, t_symbol s)
{
    DeliverToName(name, [s](t_receiver* r) { SendSymbol(r, s); });
}

void SendListToName(t_symbol name, int argc, t_atom* argv)
{
    // The lambda copies the pointer and not the atoms, so all receivers get the same array, and
    // argv must stay valid until the last delivery has returned.
    DeliverToName(name, [=](t_receiver* r) { SendList(r, argc, argv); });
}

void SendMessageToName(t_symbol name, t_symbol selector, int argc, t_atom* argv)
{
    DeliverToName(name, [=](t_receiver* r) { SendTypedMessage(r, selector, argc, argv); });
}

} // namespace ZoPd
