#pragma once
// The parser of the core's URI record: splits its text lazily into the nine parts by the
// rules of its scheme, writes the text back from the parts, resolves a relative reference
// against a base, and the percent-encoding, decoding and path helpers that go with it.
//
// Parts (URI::GetPart index): 0 scheme (lower case for "://" addresses), 1 user,
// 2 password, 3 host, 4 port (digits only), 5 path, 6 parameters (from ";"), 7 query (from
// "?"), 8 fragment (from "#"). The kind is kept in the record's parser state and the strict
// flag in its setting 0.

#include <cstdint>
#include <string>

class URI;

namespace URIParser {

enum Kind : int32_t
{
    kKindNone = 0, // not parsed
    kKindOther = 1,
    kKindHTTP = 2,
    kKindHTTPS = 3,
    kKindFile = 4,
    kKindFTP = 5,
    kKindMailto = 6,
    kKindRelative = 7,
};

enum Part : int
{
    kScheme = 0,
    kUser = 1,
    kPassword = 2,
    kHost = 3,
    kPort = 4,
    kPath = 5,
    kParameters = 6,
    kQuery = 7,
    kFragment = 8,
};

// The kind, parsing the text first when it is not parsed.
int32_t GetKind(URI& uri);
// A part by index, parsing the text first when it is not parsed.
const std::string& GetComponent(URI& uri, int index);
// Clears kind and parts and parses text (null is empty) into them; the record's text is not
// changed. True on success, which also becomes the parsed flag.
bool Parse(URI& uri, const char* text);
// Writes the record's text from its parts (parsing first when needed). False when the text
// could not be parsed.
bool Rebuild(URI& uri);
// Makes uri the reference resolved against base (either may be null or empty); the result
// is rebuilt and parsed. True when it parses.
bool Resolve(URI& uri, const char* reference, const char* base);
// True when text parses as a relative reference (no scheme).
bool IsRelativeURL(const char* text);

// Copies letters, digits, "$-_.+!*()," and the characters of extraSafe (may be null); every
// other byte becomes "%XX" with upper-case digits. out may be text's own storage.
void URLEncode(const std::string& text, std::string& out, const char* extraSafe = nullptr);
// "%" and two hexadecimal digits become that byte, "%" and two other characters a space; a
// "%" with fewer than two characters after it stays. "+" stays.
void URLDecode(const std::string& text, std::string& out);
// Removes "./" segments and folds "../" segments into the one before them.
void NormalizePath(const std::string& text, std::string& out);

// "http://[user[:password]@]host[:port]path[;parameters][?query][#fragment]"; null or
// empty parts are left out; the port text wins over a non-zero port number.
void BuildHTTPURL(std::string& out, const char* host, uint32_t port, const char* portText, const char* path,
                  const char* parameters, const char* query, const char* fragment, const char* user,
                  const char* password);
// "/C|/dir/a%20b" -> "C:\dir\a b".
void URLPathToFilePath(const std::string& text, std::string& out);
// "C:\dir\a b" -> "C%7C/dir/a%20b" (the drive colon becomes "|", then percent-encoded).
void FilePathToURLPath(const std::string& text, std::string& out);

} // namespace URIParser
