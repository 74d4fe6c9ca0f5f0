#pragma once
// The vertex writers of the fast particles components: a process-wide table of 32 entries,
// filled at start-up with four writers (0 aligned quads, 1 points, 2 expandable quads with
// texture coordinates, 3 expandable quads with corner and serial codes), indexed by the draw
// mode the material gives.
//
// Per particle, with t = age / life: colour = colour curve(t) x colour multiplier, alpha =
// alpha curve(t) x alpha multiplier, size = parent scale x size multiplier x size curve(t), the
// world position and velocity carried through the parent transform. A writer locks the sink
// for the particles still to write, fills what it grants in list order, unlocks, and stops when
// all are written or a lock grants none. The vertex layout gives each attribute's byte offset;
// an attribute whose offset does not fit in the granted stride is not written.

#include <cstdint>

namespace Plexa
{

class cFastParticlesRuntime;
class IParticleVertexSink;

using FastParticleWriter = void (*)(const cFastParticlesRuntime& runtime, IParticleVertexSink& sink,
                                    const int32_t layout[4]);

// The 32 entries; empty ones are null.
FastParticleWriter* FastParticleWriters();
// Clears every entry, then fills entries 0 to 3.
void InitFastParticleWriters();
// The entry of a draw mode; null for an empty entry or an index outside 0 to 31.
FastParticleWriter FindFastParticleWriter(int32_t index);

} // namespace Plexa
