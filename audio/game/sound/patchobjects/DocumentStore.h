// What the track store ("trixie") and the preset store ("pixie") share: the resource key of a
// "use" name, reading an XML document record through the resource manager and the text
// engine's XML reader, and the conversion of 16-bit attribute text.
#pragma once

#include "audio/patches/PdTypes.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <string>
#include <vector>

namespace ZoText
{
class IXmlReader;
}

namespace Sound
{

constexpr uint32_t kDocumentType = 0x0330A65E;

using AtomList = std::vector<ZoPd::t_atom>;

// The key written as group!instance.type (names hashed); a group of 0 or 0xFFFFFFFF becomes the
// audio group and a type of 0 or 0xFFFFFFFF the document type. False for an empty name.
bool ParseDocumentKey(const char* name, Zo::ResourceKey& key);
// The resource's name as the resource manager gives it (UTF-8); empty without a manager.
std::string DocumentName(const Zo::ResourceKey& key);
// Opens the key's record and runs read with an XML reader started on it. False, reading
// nothing, without a text engine (logged, naming what), without the record or when the reader
// cannot start; otherwise read's result.
bool ReadDocument(const Zo::ResourceKey& key, const char* what, bool (*read)(ZoText::IXmlReader& reader, void* context),
                  void* context);

std::string ToUtf8(const char16_t* text);
// Exact comparison of 16-bit texts; null equals nothing.
bool SameText(const char16_t* a, const char16_t* b);

} // namespace Sound
