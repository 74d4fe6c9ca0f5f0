#pragma once
// Section writers of the COLLADA document that tests reach directly.

#include <cstddef>

namespace BakeExport {

class cColladaTextOut;

// The skin's weight source: n floats, four to a piece while four remain, then one each.
void WriteWeightSource(cColladaTextOut& out, const char* id, const float* values, size_t n);

} // namespace BakeExport
