/*
 * Converts UTF-16 text piece by piece through a fixed stack buffer, so text of any length reaches
 * the stream without a heap allocation.
 */
#include "Core/AxlKernel/io/WriteTextAsEncoding.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"

namespace Zo::IO {

bool WriteTextAsEncoding(IStream* stream, const char16_t* text, int32_t count, int32_t encoding)
{
    if (!stream)
        return false;
    if (!text)
        return count <= 0;
    if (count < 0) {
        count = 0;
        while (text[count])
            ++count;
    }
    using namespace Zo::TextEncoding;
    const bool wide = encoding == kEncodingUTF16 || encoding == kEncodingUTF16Alias ||
                      encoding == kCodePageUTF16LE || encoding == kCodePageUTF16BE;
    const int32_t unit = wide ? 2 : 1;
    alignas(char16_t) uint8_t piece[256];
    while (count > 0) {
        // The capacity goes to Convert in output units, not bytes: 128 for a UTF-16 target, 256
        // otherwise. Convert replaces it with the units made, hence the multiplication by unit
        // before the write.
        int32_t produced = int32_t(sizeof(piece)) / unit;
        const int32_t consumed = Convert(text, count, kEncodingUTF16, piece, &produced, encoding);
        if (consumed <= 0 || consumed > count)
            return false; // nothing convertible: stop rather than loop
        if (produced > 0 && !stream->Write(piece, uint32_t(produced * unit)))
            return false;
        text += consumed;
        count -= consumed;
    }
    return true;
}

} // namespace Zo::IO
