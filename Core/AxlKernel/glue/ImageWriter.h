#pragma once
// The image writer: pictures are written to an attached stream through a codec. Destroying
// a writer with a stream attached finishes an open image and releases the stream.

#include "Core/AxlKernel/glue/ImageStreamBase.h"

namespace Pixor {

class ImageWriter : public cImageStreamBase
{
public:
    ImageWriter() = default;
    ~ImageWriter() override;
};

} // namespace Pixor
