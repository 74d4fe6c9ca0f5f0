/*
 * Frames a run of pipelines, leaving each pipeline's own data to a callback that works on the same
 * stream. Nothing marks where one pipeline ends, so a callback must consume exactly what its
 * counterpart wrote, or the next id is read from the wrong place.
 */
#include "graphics/core/materials/PipelineRecord.h"

#include "graphics/core/materials/MaterialStreams.h"

namespace Materials {

using namespace MaterialStreams;

bool ReadPipelineRecord(Zo::IO::IStream* stream, const tPipelineReader& readPipeline)
{
    uint32_t version = 0, count = 0;
    // Each entry takes at least the 4 bytes of its id, which gives the lowest size a count can be
    // tested against.
    if (!ReadU32(stream, version) || version != kPipelineRecordVersion || !ReadU32(stream, count) ||
        !Fits(stream, count, 4))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t id = 0;
        if (!ReadU32(stream, id) || !readPipeline(id, stream))
            return false;
    }
    return true;
}

bool WritePipelineRecord(Zo::IO::IStream* stream, const std::vector<uint32_t>& ids,
                         const tPipelineWriter& writePipeline)
{
    if (!WriteU32(stream, kPipelineRecordVersion) || !WriteU32(stream, uint32_t(ids.size())))
        return false;
    for (uint32_t id : ids)
        if (!WriteU32(stream, id) || !writePipeline(id, stream))
            return false;
    return true;
}

} // namespace Materials
