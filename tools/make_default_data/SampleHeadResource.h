#pragma once
// The sample head in a resource cache, for programs that load it as the default data gives it.

#include <cstdint>
#include <string>

// The sample head's morphable model (SampleHeadMorphModel), written in its stored form and
// read back as an object arena, registered in the resource cache there is under the instance
// and group, with the object arena's type. False, with the reason in error, when the model
// cannot be written, read back or registered.
bool RegisterSampleHeadModel(uint32_t instance, uint32_t group, std::string& error);
