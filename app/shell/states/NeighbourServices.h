#pragma once
// The neighbour table moved to the kernel (app/kernel/NeighbourServices.h), below every
// library that reads it; this path stays for the editor's sources until they name that one.

#include "app/kernel/NeighbourServices.h"
