#pragma once
// The codec records defined in this folder, for the codec table (CodecTable.cpp).

#include "audio/middleware/codecs/SampleCodec.h"

namespace tz::audio::codecs::records {

extern CodecRecord gZL31;
extern CodecRecord gL32P;
extern CodecRecord gL32S;
extern CodecRecord gZL30;
extern CodecRecord gMP30;
extern CodecRecord gP6B0;
extern CodecRecord gP6L0;
extern CodecRecord gP2B0;
extern CodecRecord gP2L0;
extern CodecRecord gP8S0;
extern CodecRecord gP8U0;
extern CodecRecord gXas0;
extern CodecRecord gXas1;

} // namespace tz::audio::codecs::records
