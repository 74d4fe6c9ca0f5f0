#pragma once
// Resource keys as text: "group!instance.type", read by ResourceKeyFromString (the one
// reader of the program, in the core library) and written here as
// "0x%08x!0x%08x.<type name>" with the group, the instance and the registered name of the
// type (else "0x%08x" of a non-zero type, else nothing). A prefix goes in front with "_".
// A printed key reads back as the same key when its prefix holds none of "!", "." and "@".
//
// Also: the process-wide key converters of the resource database, and helpers that edit the
// sub-fields of generated group ids (bit 30 set, bits 24-28 a kind, three bytes below).

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>

// The converters the resource database reads and prints key text with. The extra objects
// (the resource manager, a type-name source, a database) are for converters that want them.
using KeyTextParser = bool (*)(Zo::ResourceKey& key, const char16_t* text, uint32_t defaultType,
                               uint32_t defaultGroup, void* manager, void* typeSource);
using KeyTextPrinter = bool (*)(const Zo::ResourceKey& key, std::u16string& out, void* manager, void* database,
                                const char16_t* prefix);

// Installs a converter pair (null: none installed); the getters return what is installed.
void SetKeyTextFunctions(KeyTextParser parser, KeyTextPrinter printer);
KeyTextParser GetKeyTextParser();
KeyTextPrinter GetKeyTextPrinter();

// Installs this file's wide reader and printer as the key converters.
void InstallResourceKeyConverters();

// The reader over UTF-8 text (widened first); false for null or empty text.
bool ResourceKeyFromNarrowString(Zo::ResourceKey& key, const char* text, uint32_t defaultType, uint32_t defaultGroup);

// Replaces out with the text form; prefix (optional) goes first, followed by "_".
void ResourceKeyToWideString(const Zo::ResourceKey& key, std::u16string& out, const char16_t* prefix = nullptr);
void ResourceKeyToString(const Zo::ResourceKey& key, std::string& out, const char* prefix = nullptr);

// 0 for a name beginning with "@"; else the lower-case FNV-1 hash of the name, with
// *out (when given) set to 0xFFFFFFFF.
uint32_t GroupIdFromName(const char* name, uint32_t* out = nullptr);

// Replaces bits 0-15 of the key's group with high (bits 8-15) and low (bits 0-7).
void SetGroupLowBytes(Zo::ResourceKey& key, uint8_t high, uint8_t low);
// Replaces bits 24-28 of the key's group with the low five bits of value.
void SetGroupKindBits(Zo::ResourceKey& key, uint32_t value);
// Stores a and b as the first two words of out (instance, type).
void SetKeyPair(uint32_t a, uint32_t b, uint32_t ignored, Zo::ResourceKey& out);
