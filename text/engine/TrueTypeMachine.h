#pragma once
// Inside the interpreter only: the checked stack, point, zone and array accesses every handler
// goes through, and 32-bit arithmetic that wraps as the programs expect.

#include "text/engine/TrueTypeInterpreter.h"

namespace ZoText::TtMachine {

inline int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t Sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t Neg(int32_t a) { return int32_t(0u - uint32_t(a)); }
inline int32_t Shl(int32_t a, int bits) { return int32_t(uint32_t(a) << bits); }
inline int32_t Abs(int32_t a) { return a < 0 ? Neg(a) : a; }

inline int32_t Pop(TtExecContext* c)
{
    if (c->sp <= 0)
        TtFatalError(c);
    return c->global->stack[--c->sp];
}

inline void Push(TtExecContext* c, int32_t v)
{
    if (c->sp >= c->global->stackSize)
        TtFatalError(c);
    c->global->stack[c->sp++] = v;
}

// Entries popped together: at least n must be there.
inline void Need(TtExecContext* c, int32_t n)
{
    if (n < 0 || c->sp < n)
        TtFatalError(c);
}

inline void CheckPoint(TtExecContext* c, const TtZone* zone, int32_t point)
{
    if (point < 0 || point >= zone->pointCount)
        TtFatalError(c);
}

inline TtZone* Zone(TtExecContext* c, int32_t number)
{
    if (number != 0 && number != 1)
        TtFatalError(c);
    return &c->zones[number];
}

inline bool IsTwilight(const TtExecContext* c, const TtZone* zone) { return zone == &c->zones[0]; }

inline void CheckCvt(TtExecContext* c, int32_t index)
{
    if (index < 0 || index >= c->global->cvtSize)
        TtFatalError(c);
}

// The bounds of contour number of zone: start and end inside the zone's points.
inline void Contour(TtExecContext* c, const TtZone* zone, int32_t number, int32_t* start, int32_t* end)
{
    if (number < 0 || number >= zone->contourCount || !zone->contourStarts || !zone->contourEnds)
        TtFatalError(c);
    *start = zone->contourStarts[number];
    *end = zone->contourEnds[number];
    if (*start < 0 || *end < *start || *end >= zone->pointCount)
        TtFatalError(c);
}

// The distance of a rounded value, the sign restored (see the rounding functions).
void SetSuperRound(TtExecContext* c, int32_t selector, bool diagonal);

// Runs the body of a definition (CALL, LOOPCALL, instruction definitions).
void RunDefinition(TtExecContext* c, const TtFunctionDef& def);

} // namespace ZoText::TtMachine
