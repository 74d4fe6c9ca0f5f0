#pragma once
// The files of asset data under the catalog's root: XML sources in "AssetData/Xml/", binary
// images and the catalog file in "AssetData/Binary/". Every path is found on disk through the
// core's case-insensitive resolver, so "_generated/x.y" meets the folder "_Generated/".
//
// Names from data (asset names, source-file names) become paths only when they are safe: not
// empty, no leading '/', no '\', no control character and no ".." component, so nothing
// outside "AssetData/" is ever read, written or deleted. File times are nanoseconds since
// 1970 as stat reports the last modification, 0 when the file cannot be examined. They are
// kept finer than whole seconds on purpose: an image is fresh while its compile time is not
// below its source's time, so with seconds a source saved in the same second as its image was
// compiled would never be read again. The catalog's compile times are these times too; only
// this program writes and reads them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OV {

inline constexpr const char* kXmlAssetFolder = "AssetData/Xml/";
inline constexpr const char* kBinaryAssetFolder = "AssetData/Binary/";
inline constexpr int kCatalogFileNumber = 131;

const char* GetXmlAssetFolder();
const char* GetBinaryAssetFolder();

bool IsSafeAssetPathName(std::string_view name);

// Root, folder, name and extension; false (out empty) for an unsafe name or when the asset
// catalog has no root (a catalog without a root folder reads and writes no files).
bool MakeXmlAssetPath(std::string_view name, std::string& out);
bool MakeBinaryAssetPath(std::string_view name, std::string& out);
// "<root>AssetData/Binary/catalog_131.bin"; empty without a root.
std::string MakeCatalogPath();
// The catalog's root as UTF-8 ("" when the catalog has none).
std::string GetAssetRootUtf8();

// The path as it is on disk (resolved without regard to case), or as given when nothing
// matches.
std::string ResolveAssetPath(const std::string& path);

int64_t GetFileWriteTime(const std::string& path);
// Creates the folder that holds path and its parents; an existing folder whose name differs
// only in case is used. False when one cannot be made.
bool EnsureParentDirectories(const std::string& path);

// The whole file; false (out empty) when it cannot be opened or read completely.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
// Writes the bytes to a temporary file beside path and renames it over path, so that a
// failure at any point leaves the old file or the new one. The folders are made first.
bool WriteFileReplacing(const std::string& path, const void* data, size_t size);

} // namespace OV
