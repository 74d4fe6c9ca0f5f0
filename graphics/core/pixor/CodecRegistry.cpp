/*
 * Enters codec records at the head of two lists and looks them up by format id or file extension.
 * A mutex guards the two heads, while lookups walk the links without it; that works because a
 * record gets its link before it becomes the head and nothing here removes one. Codecs have to be
 * registered before a lookup can find them.
 */
#include "graphics/core/pixor/CodecRegistry.h"

#include "graphics/core/pixor/BuiltInCodecs.h"
#include "graphics/core/pixor/PixorTypes.h"

#include "Core/AxlKernel/text/CString.h"

#include <mutex>

namespace Pixor {

namespace {

std::mutex gRegistryLock;
CodecDescriptor* gReaders = nullptr;
CodecDescriptor* gWriters = nullptr;

// A record may be entered only once: linking the current head again would point its mNext at
// itself, and a walk without a match would never end.
CodecDescriptor* Link(CodecDescriptor*& head, CodecDescriptor* record)
{
    std::lock_guard<std::mutex> lock(gRegistryLock);
    record->mNext = head;
    head = record;
    return record;
}

// Each record with its once-only flag.
template <CodecDescriptor& Record, bool Writer>
void RegisterOnce()
{
    // Each Record and Writer pair instantiates its own function and so has its own flag; racing
    // first calls wait until the registration is done.
    static std::once_flag once;
    std::call_once(once, [] { Writer ? RegisterWriterCodec(&Record) : RegisterReaderCodec(&Record); });
}

bool SlotMatches(const char* slot, const char* extension)
{
    if (*slot == '.')
        ++slot;
    return *slot && Zo::StdC::Stricmp(slot, extension) == 0;
}

} // namespace

CodecDescriptor* RegisterReaderCodec(CodecDescriptor* record) { return Link(gReaders, record); }
CodecDescriptor* RegisterWriterCodec(CodecDescriptor* record) { return Link(gWriters, record); }

void RegisterGIFWriter() { RegisterOnce<gGIFWriterCodec, true>(); }
void RegisterGIFReader() { RegisterOnce<gGIFReaderCodec, false>(); }
void RegisterPNGWriter() { RegisterOnce<gPNGWriterCodec, true>(); }
void RegisterPNGReader() { RegisterOnce<gPNGReaderCodec, false>(); }
void RegisterJPEGWriter() { RegisterOnce<gJPEGWriterCodec, true>(); }
void RegisterJPEGReader() { RegisterOnce<gJPEGReaderCodec, false>(); }
void RegisterTGAWriter() { RegisterOnce<gTGAWriterCodec, true>(); }
void RegisterTGAReader() { RegisterOnce<gTGAReaderCodec, false>(); }

void RegisterBuiltInCodecs()
{
    // Each call puts its record in front, so an extension listed by two codecs goes to the one
    // entered later.
    RegisterTGAReader();
    RegisterTGAWriter();
    RegisterJPEGReader();
    RegisterJPEGWriter();
    RegisterPNGReader();
    RegisterPNGWriter();
    RegisterGIFReader();
    RegisterGIFWriter();
}

const CodecDescriptor* GetReaderRegistry()
{
    std::lock_guard<std::mutex> lock(gRegistryLock);
    return gReaders;
}

const CodecDescriptor* GetWriterRegistry()
{
    std::lock_guard<std::mutex> lock(gRegistryLock);
    return gWriters;
}

const CodecDescriptor* FindCodec(const CodecDescriptor* registry, uint32_t formatId)
{
    for (; registry; registry = registry->mNext)
        if (registry->mFormatId == formatId)
            return registry;
    return nullptr;
}

const CodecDescriptor* FindCodecByExtension(const CodecDescriptor* registry, const char* extension)
{
    if (!extension)
        return nullptr;
    if (*extension == '.')
        ++extension;
    if (!*extension)
        return nullptr;
    for (; registry; registry = registry->mNext)
    {
        CodecDescription* about = registry->mAbout ? registry->mAbout() : nullptr;
        if (!about)
            continue;
        bool found = false;
        for (const auto& slot : about->mExtensions)
        {
            // A slot may use all 8 characters without a terminator; the ninth byte stays zero so
            // that the compare stops.
            char text[9] = {};
            for (int i = 0; i < 8 && slot[i]; ++i)
                text[i] = slot[i];
            if (SlotMatches(text, extension))
            {
                found = true;
                break;
            }
        }
        // The description is only needed for the compare and is freed on both outcomes; the result
        // is the registry record itself.
        Free(about);
        if (found)
            return registry;
    }
    return nullptr;
}

const CodecDescriptor* FindReaderCodecByExtension(const char* extension)
{
    return FindCodecByExtension(GetReaderRegistry(), extension);
}

const CodecDescriptor* FindWriterCodecByExtension(const char* extension)
{
    return FindCodecByExtension(GetWriterRegistry(), extension);
}

} // namespace Pixor
