#pragma once
// Private copies of literal texts that localized strings show, by id (the first id is 1).
// Main thread only.

#include <cstdint>

// Stores a copy of text (null: empty) under a new id and returns the id.
uint32_t PoolAdd(const char16_t* text);
// The stored text, or null when the id is not in the pool.
const char16_t* PoolFind(uint32_t id);
void PoolRemove(uint32_t id);
