/*
 * Defines the writer's destructor; the shared base does the clean-up.
 */
#include "Core/AxlKernel/glue/ImageWriter.h"

namespace Pixor {

ImageWriter::~ImageWriter() = default;

} // namespace Pixor
