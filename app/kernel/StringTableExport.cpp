/*
 * Writes a table's entries to a stream in two passes: the first measures each text and rejects a
 * bad offset, the second converts and writes. Because the first pass finishes before any output, a
 * malformed table leaves the stream untouched, whereas a failing write can leave part of the text
 * behind.
 */
#include "app/kernel/StringTableExport.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <vector>

namespace {

// The terminating zero must lie inside the pool and is not counted: in a pool of 6 units holding
// "Hi" and "Yo", each with its zero, offset 3 gives length 2 and offset 6 fails.
bool TextInPool(uint32_t offset, const char16_t* pool, size_t poolLength, size_t& length)
{
    if (offset >= poolLength)
        return false;
    for (size_t i = offset; i < poolLength; ++i)
        if (pool[i] == 0)
        {
            length = i - offset;
            return true;
        }
    return false;
}

} // namespace

bool ExportStringTableText(const std::pair<uint32_t, uint32_t>* entries, size_t count, const char16_t* pool,
                           size_t poolLength, Zo::IO::IStream* output)
{
    if (!output || (count && (!entries || !pool)))
        return false;
    // Every text is checked before anything is written.
    std::vector<size_t> lengths(count);
    for (size_t i = 0; i < count; ++i)
        if (!TextInPool(entries[i].second, pool, poolLength, lengths[i]))
            return false;

    static const char kDigits[] = "0123456789ABCDEF";
    bool ok = output->Write("\xEF\xBB\xBF", 3);
    std::vector<char> buffer(1024);
    for (size_t i = 0; i < count && ok; ++i)
    {
        char line[12] = {'0', 'x'};
        // The highest four bits come first, so id 0x1A becomes "0x0000001A". The array has no
        // closing zero; exactly its 12 characters are written.
        for (int d = 0; d < 8; ++d)
            line[2 + d] = kDigits[(entries[i].first >> (28 - 4 * d)) & 0xF];
        line[10] = '\r';
        line[11] = '\n';
        ok = output->Write(line, sizeof line);
        const size_t length = lengths[i];
        // UTF-8 needs at most 3 bytes per 16-bit unit, so this leaves ample room, and the added 6
        // keep the buffer non-empty for an empty text.
        buffer.resize(6 * length + 6);
        bool truncated = false;
        const int32_t n = Zo::TextEncoding::ConvertToUTF8(buffer.data(), int32_t(buffer.size()),
                                                          pool + entries[i].second, int32_t(length), &truncated);
        if (ok && n > 0 && !truncated)
        {
            // Runs between line feeds; each line feed becomes backslash-n.
            int32_t start = 0;
            // The extra pass at k == n writes the last run. For "a", line feed, "b", k = 1 writes
            // "a" and the escape, and k = 3 writes "b".
            for (int32_t k = 0; k <= n && ok; ++k)
            {
                if (k < n && buffer[size_t(k)] != '\n')
                    continue;
                if (k > start)
                    ok = output->Write(buffer.data() + start, uint32_t(k - start));
                if (k < n && ok)
                    ok = output->Write("\\n", 2);
                start = k + 1;
            }
        }
        if (ok)
            ok = output->Write("\r\n", 2);
    }
    return ok;
}
