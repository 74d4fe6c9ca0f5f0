/*
 * Defines the reader's destructor; the shared base does the clean-up.
 */
#include "Core/AxlKernel/glue/ImageReader.h"

namespace Pixor {

ImageReader::~ImageReader() = default;

} // namespace Pixor
