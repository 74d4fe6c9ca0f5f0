#pragma once
// Atoms put together for one output: on the stack below 100 atoms, otherwise from the engine's
// allocator ("ZoPd/t_list_atoms") for as long as the buffer lives.

#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdTypes.h"

#include <cstring>

namespace ZoPd {

class cAtomBuffer
{
public:
    explicit cAtomBuffer(int n)
    {
        count = n;
        atoms = n < kOnStack ? mLocal : static_cast<t_atom*>(PdAlloc(sizeof(t_atom) * size_t(n), "ZoPd/t_list_atoms"));
    }
    ~cAtomBuffer()
    {
        if (atoms != mLocal)
            PdFree(atoms, sizeof(t_atom) * size_t(count));
    }
    cAtomBuffer(const cAtomBuffer&) = delete;
    cAtomBuffer& operator=(const cAtomBuffer&) = delete;

    // Copies n atoms to position at.
    void Put(int at, int n, const t_atom* from)
    {
        if (n > 0)
            std::memcpy(atoms + at, from, sizeof(t_atom) * size_t(n));
    }

    int count;
    t_atom* atoms; // null when the allocation failed

private:
    static constexpr int kOnStack = 100;
    t_atom mLocal[kOnStack];
};

// A message as one list: its selector as a symbol atom, then its arguments.
class cMessageAsList : public cAtomBuffer
{
public:
    cMessageAsList(t_symbol selector, int argc, const t_atom* argv) : cAtomBuffer(argc + 1)
    {
        if (!atoms)
            return;
        atoms[0] = SymbolAtom(selector);
        Put(1, argc, argv);
    }
};

} // namespace ZoPd
