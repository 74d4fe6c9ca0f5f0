#pragma once
// Binary and hexadecimal text forms of a resource key, for exchanging keys with tools and
// other programs.
//
// Binary form, 16 bytes, each a big-endian 32-bit value: type, group, instance, then a word
// written as 0 and ignored on reading.
//
// Text forms (lower-case hexadecimal):
//   short         "tttttttt:gggggggg:iiiiiiii"
//   long, quoted  "tttttttt:gggggggg:00000000'iiiiiiii"
//   long, plain   "tttttttt:gggggggg:00000000iiiiiiii" (a 64-bit number, low half the instance)

#include <string>

namespace Zo {
namespace IO {
class IStream;
}
struct ResourceKey;
} // namespace Zo

// Reads the 16 bytes; on a short read the stream goes back to where it was and the result is
// false (key untouched).
bool ReadResourceKeyBinary(Zo::IO::IStream* stream, Zo::ResourceKey& key);
// Writes the 16 bytes; on a failed write the stream goes back to where it was (false).
bool WriteResourceKeyBinary(Zo::IO::IStream* stream, const Zo::ResourceKey& key);

// True when the whole text, up to its end or a space, is a key in one of the text forms.
// Fields read before a failure stay in the key. A number too large for its field fails.
bool ParseResourceKeyHex(const char16_t* text, Zo::ResourceKey& key);

// Writes the short form, or the quoted or the plain long form. Returns true.
bool FormatResourceKeyHex(std::u16string& out, const Zo::ResourceKey& key, bool shortForm, bool quoted);
bool FormatResourceKeyHex8(std::string& out, const Zo::ResourceKey& key, bool shortForm, bool quoted);
