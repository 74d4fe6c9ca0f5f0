#pragma once
// The program's one built-in text (the certificate authorities that the TLS connections of
// the web service trust, as PEM), stored in scrambled byte order and read through the
// static scrambled text stream. The SSL manager takes it as a file source: it asks for the
// file named GetBuiltInTextName and reads it through the source's one operation.

#include <cstdint>

namespace Zo::IO {
class IStream;
}

inline constexpr uint32_t kBuiltInTextSize = 6357;
extern const uint8_t kBuiltInTextData[kBuiltInTextSize];

// Attaches the static stream to the built-in text, opens it with seed and returns it; each
// call starts from the beginning again. Null without a seed.
Zo::IO::IStream* OpenBuiltInText(const char* seed);
// The name the built-in text is asked for under (and the seed that unscrambles it).
const char* GetBuiltInTextName();

// A file source of one operation: the stream of the named file, or null.
struct BuiltInTextSource
{
    Zo::IO::IStream* (*mOpen)(const char* name);
};
// The table the framework start-up and the launcher hand to the SSL manager.
const BuiltInTextSource& GetBuiltInTextSource();
