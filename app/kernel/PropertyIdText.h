#pragma once
// A property id typed or written as text: a number (decimal, hexadecimal after "0x", octal
// after a leading 0) when the text starts with a decimal digit, else a property name looked up
// in the App's property manager.

#include <cstdint>

// The id; 0xFFFFFFFF for a name the manager does not know, null text or no manager.
uint32_t ParsePropertyId(const char* text);
