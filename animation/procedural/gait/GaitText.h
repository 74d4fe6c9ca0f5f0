#pragma once
// Gait descriptions: LineScript text (script versions 11 and 12) of steplengthkey,
// gaitgroupkey and rootmovementkey blocks, each one key of a gait set at the speed it gives.
// Lines end with CR LF (a bare LF is taken as well); the first line the parser rejects ends the
// parse and the set is given its defaults instead.

#include <cstddef>
#include <cstdint>

namespace ProceduralAnim::Gait {

class GaitSet;

// The most feet, paths or keys of one track a description may announce.
constexpr int32_t kMaxGaitTextCount = 1024;

// Parses the whole text into the set; false (the set holding its defaults) on any error.
bool ParseGaitText(GaitSet& set, const char* text, size_t length);

} // namespace ProceduralAnim::Gait
