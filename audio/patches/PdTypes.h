#pragma once
// The values of the patch engine: symbols (interned names compared by hash) and atoms (one
// message argument). Both live only in memory and are passed by value.

#include <cstdint>

namespace ZoPd {

// An interned name: its hash and its text, owned by the symbol table. Two symbols are the
// same symbol when their hashes are equal; the text is never compared.
struct t_symbol
{
    uint32_t hash;
    const char* text;
};

inline bool SameSymbol(t_symbol a, t_symbol b) { return a.hash == b.hash; }

// Atom type codes, and the argument codes that only method signatures use (5, 6, 9).
enum : int32_t
{
    kAtomNull = 0,         // end of an argument type list
    kAtomFloat = 1,
    kAtomSymbol = 2,
    kAtomSemicolon = 3,    // message separator that also ends the target
    kAtomComma = 4,        // message separator
    kArgOptionalFloat = 5, // signatures only: 0 when missing
    kArgOptionalSymbol = 6, // signatures only: the empty symbol when missing
    kAtomDollar = 7,       // "$" and digits: the argument number
    kAtomDollarSymbol = 8, // "$", a digit and other text: the symbol of the text after "$"
    kArgAll = 9,           // signatures only: the handler takes selector, count and atoms
};

struct t_atom
{
    int32_t type;
    union
    {
        float f;
        t_symbol s;
        int32_t n; // dollar number; 0 for separators
    } w;
};

inline t_atom FloatAtom(float f)
{
    t_atom a{};
    a.type = kAtomFloat;
    a.w.f = f;
    return a;
}
inline t_atom SymbolAtom(t_symbol s)
{
    t_atom a{};
    a.type = kAtomSymbol;
    a.w.s = s;
    return a;
}
inline t_atom SeparatorAtom(int32_t type) // kAtomSemicolon or kAtomComma
{
    t_atom a{};
    a.type = type;
    return a;
}
inline t_atom DollarAtom(int32_t n)
{
    t_atom a{};
    a.type = kAtomDollar;
    a.w.n = n;
    return a;
}
inline t_atom DollarSymbolAtom(t_symbol s)
{
    t_atom a{};
    a.type = kAtomDollarSymbol;
    a.w.s = s;
    return a;
}

struct t_class;

// Any record whose first word is its class: objects, inlets, canvases, the makers.
struct t_receiver
{
    t_class* cls;
};

} // namespace ZoPd
