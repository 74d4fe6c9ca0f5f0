#pragma once
// "nBit": 32-bit bit operations on integers carried in Lua numbers (arguments truncated to 32
// bits). Or and And of any number of arguments (0 with none); Not(a) = ~a & 0x7fffffff;
// Xor, LShift and RShift (arithmetic) need exactly two arguments (else 0), shifts by n & 31;
// Mask(a, b, c, ...) = a & ~b & ~c ...

void AddBitNamespace();
