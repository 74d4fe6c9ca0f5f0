#pragma once
// The CFF format's predefined data: the 391 standard strings (SIDs 0..390), the ISOAdobe,
// Expert and ExpertSubset charsets as the SIDs of glyphs 1, 2, ... and the Standard encoding
// (character code to SID, 0 for none).

#include <cstdint>

namespace ZoText {

inline constexpr int kCffStandardStringCount = 391;
extern const char* const kCffStandardStrings[kCffStandardStringCount];
extern const int kCffIsoAdobeCount;
extern const int kCffExpertCount;
extern const int kCffExpertSubsetCount;
extern const uint16_t kCffIsoAdobeCharset[];
extern const uint16_t kCffExpertCharset[];
extern const uint16_t kCffExpertSubsetCharset[];
extern const uint16_t kCffStandardEncoding[256];
extern const uint16_t kCffExpertEncoding[256];

} // namespace ZoText
