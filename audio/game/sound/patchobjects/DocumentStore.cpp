/*
 * Turns a document's name into a resource key and runs a caller's parser over the record behind
 * that key. ReadDocument bundles the parser, its context and a new XML reader, because the record
 * reader hands its stream callback a single context pointer. ReadStream unpacks them there and
 * starts the reader on the stream before the parser runs.
 */
#include "audio/game/sound/patchobjects/DocumentStore.h"

#include "audio/game/layer/AudioTextLines.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "text/XmlReader.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <cstring>

namespace Sound
{

namespace
{

constexpr uint32_t kAudioGroup = 0x021407EE;

struct Reading
{
    bool (*read)(ZoText::IXmlReader& reader, void* context);
    void* context;
    ZoText::IXmlReader* reader;
};

bool ReadStream(void* context, Zo::IO::IStream* stream)
{
    auto* r = static_cast<Reading*>(context);
    r->reader->Attach(stream);
    return r->reader->Start() && r->read(*r->reader, r->context);
}

} // namespace

bool ParseDocumentKey(const char* name, Zo::ResourceKey& key)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    const std::u16string text = ConvertToString16(name);
    // Parsing goes into a local key, so the caller's key keeps its old value when the text is
    // rejected.
    Zo::ResourceKey parsed{0, 0xFFFFFFFFu, 0xFFFFFFFFu};
    if (!ResourceKeyFromString(parsed, text.c_str(), 0xFFFFFFFFu, 0xFFFFFFFFu))
        return false;
    if (parsed.mGroup == 0 || parsed.mGroup == 0xFFFFFFFFu)
        parsed.mGroup = kAudioGroup;
    if (parsed.mType == 0 || parsed.mType == 0xFFFFFFFFu)
        parsed.mType = kDocumentType;
    key = parsed;
    return true;
}

std::string DocumentName(const Zo::ResourceKey& key)
{
    ResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
        return {};
    std::u16string name;
    resources->GetKeyName(key, name);
    return ConvertToString8FromString16(name);
}

bool ReadDocument(const Zo::ResourceKey& key, const char* what, bool (*read)(ZoText::IXmlReader& reader, void* context),
                  void* context)
{
    ZoText::IXmlReader* reader = ZoText::CreateXmlReader();
    if (reader == nullptr)
    {
        ZO_TRACE("Audio", Zo::Trace::kLevelWarn, "%s: no XML reader (text engine absent), nothing loaded", what);
        return false;
    }
    Reading r{read, context, reader};
    const bool ok = Audio::ReadAudioRecord(key, &ReadStream, &r);
    // The reader is released whether or not the read worked, so a parser must not keep it.
    reader->Release();
    return ok;
}

std::string ToUtf8(const char16_t* text) { return text ? ConvertToString8(text) : std::string(); }

bool SameText(const char16_t* a, const char16_t* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    // Stops at the first difference or at the end of a. The texts match only when both stand at
    // their terminator: "slot" against "slots" ends on 0 and 's', so it fails.
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

} // namespace Sound
