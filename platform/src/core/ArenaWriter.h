#pragma once
// Writes an arena as one position-independent image, one entry per step.

#include "platform/src/core/ArenaContext.h"

namespace tz::core {

class ArenaWriter
{
public:
    // Starts a write of arena at startOffset in the stream; false for a non-live arena.
    static bool Begin(ArenaContext* context, Arena* arena, uint32_t startOffset);
    // Lays out the next entry; 0 when the layout is complete (or failed: context->failed).
    static int LayoutStep(ArenaContext* context);
    // Stores the sink, allocates the staging blocks and writes the header and manifest.
    // 0 when the image start is not aligned for the arena, the layout failed or the
    // staging blocks cannot be had.
    static int SetSink(ArenaContext* context, ArenaContext::WriteFn write);
    static int SetSinkWithUserData(ArenaContext* context, ArenaContext::WriteUserFn write, void* userData);
    // Writes the next entry; 0 when the image is complete (or failed: context->failed).
    static int WriteStep(ArenaContext* context);

    // The image layout from the accumulated requirement r and the arena's own s.
    static MemoryRequirement DeriveLayout(const MemoryRequirement& r, const MemoryRequirement& s);

private:
    static int StartSink(ArenaContext* context);
};

} // namespace tz::core
