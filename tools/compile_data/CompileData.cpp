// The data-compile pass at build time: compiles the XML asset data under the current folder's
// "Data/" (else "./") into binary images and the catalog file, with the program's own code.
// Exits 0 when the catalog file was written.

#include "simulator/assets/DataCompile.h"

int main()
{
    return OV::RunDataCompile();
}
