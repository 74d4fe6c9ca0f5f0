/*
 * Holds one borrowed, process-wide platform pointer; registering another replaces it without
 * deleting the first.
 */
#include "src/online/OnlinePlatform.h"

namespace nOrvelNet {

namespace {
cOnlinePlatform* gPlatform = nullptr;
}

cOnlinePlatform* GetOnlinePlatform() { return gPlatform; }

void RegisterOnlinePlatform(cOnlinePlatform* platform) { gPlatform = platform; }

} // namespace nOrvelNet
