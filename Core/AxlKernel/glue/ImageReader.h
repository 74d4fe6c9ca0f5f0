#pragma once
// The image reader: pictures are read from an attached stream through a codec. Destroying
// a reader with a stream attached finishes an open image and releases the stream.

#include "Core/AxlKernel/glue/ImageStreamBase.h"

namespace Pixor {

class ImageReader : public cImageStreamBase
{
public:
    ImageReader() = default;
    ~ImageReader() override;
};

} // namespace Pixor
