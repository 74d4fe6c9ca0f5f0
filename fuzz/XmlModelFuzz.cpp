// Fuzz target: bytes read as an XML model file, through the stream reader and, as UTF-16 text
// in pieces of the length the first byte picks, through the piece-by-piece reader; the two
// must agree. A record that reads is written again, and the written text must parse.
#include "ModelFilesFuzzSupport.h"

#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/XmlModelFile.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t kCreature = 0x2B978C46;

bool ReadInPieces(const std::u16string& text, size_t piece, cEditorModelData* data)
{
    cXmlModelReadContext* context = CreateXmlModelReadContext();
    BeginXmlModelRead(context, data);
    bool ok = true;
    size_t at = 0;
    do
    {
        const size_t length = std::min(piece, text.size() - at);
        ok = FeedXmlModelRead(context, text.data() + at, int32_t(length), at + length == text.size());
        at += length;
    } while (ok && at < text.size());
    ok = ok && ValidateXmlModel(context);
    DestroyXmlModelReadContext(context);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 18))
        return 0;
    const size_t piece = 1 + data[0] % 64;
    ++data, --size;
    FuzzStream in(data, size);
    FuzzHeld<cEditorModelData> record;
    const bool read = ReadXmlModel(in.mStream, record.mObject, kCreature);
    // Text that is whole UTF-8 reads the same in pieces.
    bool truncated = false;
    std::u16string text(size + 1, u'\0');
    const int32_t length = Zo::TextEncoding::ConvertToUTF16(text.data(), int32_t(text.size()),
                                                            reinterpret_cast<const char*>(data), int32_t(size),
                                                            &truncated);
    text.resize(size_t(length));
    const bool plain = !truncated && std::string(reinterpret_cast<const char*>(data), size).find('\0') == std::string::npos;
    FuzzHeld<cEditorModelData> pieces;
    const bool readInPieces = ReadInPieces(text, piece, pieces.mObject);
    if (plain && readInPieces != read)
        std::abort();
    if (!read)
        return 0;
    if (plain && (!(pieces->mHeader == record->mHeader) || pieces->mBlocks != record->mBlocks))
        std::abort();
    FuzzStream out;
    if (!WriteXmlModel(out.mStream, record.mObject, kCreature))
        return 0; // e.g. a block over the writer's limit never reads; nothing else fails
    // The written text always parses; it may fail validation only where six decimals round a
    // value across a limit (a row just long enough, say).
    const std::u16string written(out.Data(), out.Data() + out.Size());
    cXmlModelReadContext* context = CreateXmlModelReadContext();
    FuzzHeld<cEditorModelData> back;
    BeginXmlModelRead(context, back.mObject);
    const bool parsed = FeedXmlModelRead(context, written.data(), int32_t(written.size()), true);
    DestroyXmlModelReadContext(context);
    if (!parsed || back->mBlocks.size() != record->mBlocks.size())
        std::abort();
    return 0;
}
