#pragma once
// Random points in an effect's box, from the program-wide random state: inside the box's
// ellipsoid, and in a shell of the box whose thickness parameter t runs from 0 (a flat
// ring) to 1. Each value v in -1..1 of an axis maps to ((maximum - minimum) v + minimum +
// maximum) / 2.

#include "app/kernel/assets/RandomHelpers.h"

float* RandomPointInEllipsoid(float (&out)[3], const RandomBox& box);
float* RandomPointInShell(float (&out)[3], const RandomBox& box, float t);
