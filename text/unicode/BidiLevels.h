#pragma once
// Embedding levels of a line buffer by the Unicode Bidirectional Algorithm in its
// state-machine form: explicit embeddings and overrides, weak types, neutral types and
// implicit levels (rules X1-X10, W1-W7, N1-N2, I1-I2; no isolates, no bracket pairs, no L1).
// Classes go into bits 7-11 of each CharInfo's flags, levels (0-15) into bits 12-15; the other
// bits are left alone. Without a right-to-left letter only the classes are written.

#include "text/layout/CharInfo.h"

#include <cstdint>

namespace ZoText {

// The whole pass, for paragraph level 0 (left to right) or 1 (right to left); any 0-15 works.
void ResolveBidiLevels(uint32_t paragraphLevel, const char16_t* text, CharInfo* chars, uint32_t count);
// The same pass over the start of a longer text (rightToLeftAfter: the text holds a
// right-to-left letter, so the levels are resolved even when these characters have none).
// Returns how many of the first characters have the classes and levels the whole text gives
// them, whatever follows.
uint32_t ResolveBidiLevelsOfPrefix(uint32_t paragraphLevel, const char16_t* text, CharInfo* chars, uint32_t count,
                                   bool rightToLeftAfter);

namespace Bidi {

// Writes each character's class (S, WS and B as ON); true when one is R or AL.
bool ClassifyBidi(const char16_t* text, CharInfo* chars, uint32_t count);
// Explicit levels at level with override 0 none, 1 L, 2 R; the number of records consumed.
uint32_t ResolveExplicitLevels(uint32_t level, CharInfo* chars, uint32_t count, uint32_t override,
                               int32_t nesting);
// Both return how many of the first characters are decided whatever follows the count (for
// the neutral types: given that only the first settledInput classes are).
uint32_t ResolveWeakTypes(uint32_t paragraphLevel, CharInfo* chars, uint32_t count);
uint32_t ResolveNeutralTypes(uint32_t paragraphLevel, CharInfo* chars, uint32_t count, uint32_t settledInput = ~0u);
// Raises each level by its class; a level past 15 stays the largest of its parity (14, 15).
void ResolveImplicitLevels(CharInfo* chars, uint32_t count);

} // namespace Bidi
} // namespace ZoText
