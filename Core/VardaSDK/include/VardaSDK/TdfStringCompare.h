#pragma once
// Orderings of NUL-terminated texts: byte-wise and ASCII case-insensitive.

namespace Varda {

int TdfStringCompare(const char* a, const char* b);
int TdfStringCompareIgnoreCase(const char* a, const char* b);

} // namespace Varda
