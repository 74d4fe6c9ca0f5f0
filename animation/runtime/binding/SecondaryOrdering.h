#pragma once
// The secondary dependency order of a binding's records: a record that follows a secondary
// block comes after the records that drive that block, pass by pass. Secondaries given as
// channel indices are resolved first; a secondary that is not keyed in the record's pass, one
// without position data, or a cycle makes the binding smooth its secondaries instead
// (kBindingSmoothed), with a message on the animation trace.

#include <cstdint>

class cAnimBinding;
class cCreatureRig;

// Sets kBindingOrdered, may set kBindingSmoothed; reorders and splits the records from start
// on (the whole-body and block-0 records before start stay as they are).
void OrderSecondaryDependencies(const cCreatureRig& rig, cAnimBinding& binding, uint32_t start);
