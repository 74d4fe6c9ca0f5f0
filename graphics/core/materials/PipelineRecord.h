#pragma once
// The framing of the stored render pipelines of a material set: version 0, a count, then
// per pipeline its id and its own stored form, which the pipeline object reads and writes.

#include <cstdint>
#include <functional>
#include <vector>

namespace Zo::IO {
class IStream;
}

namespace Materials {

inline constexpr uint32_t kPipelineRecordVersion = 0;

// Reads one pipeline's stored form for id from the stream; false when it fails to read.
using tPipelineReader = std::function<bool(uint32_t id, Zo::IO::IStream* stream)>;
// Writes the stored form of the pipeline id.
using tPipelineWriter = std::function<bool(uint32_t id, Zo::IO::IStream* stream)>;

// A version other than 0, a count whose ids cannot be in the record, or an entry that fails
// to read ends the record with false (the entries read before it stay read).
bool ReadPipelineRecord(Zo::IO::IStream* stream, const tPipelineReader& readPipeline);
bool WritePipelineRecord(Zo::IO::IStream* stream, const std::vector<uint32_t>& ids,
                         const tPipelineWriter& writePipeline);

} // namespace Materials
