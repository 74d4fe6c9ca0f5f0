#pragma once
// The system's special folders. They are the XDG folders of the user: data
// ($XDG_DATA_HOME, else ~/.local/share), config ($XDG_CONFIG_HOME, else ~/.config), cache
// ($XDG_CACHE_HOME, else ~/.cache) and the user folders of ~/.config/user-dirs.dirs
// (desktop, documents, music), else their usual names under the home folder. There is no
// Windows folder: that kind fails. Folders shared by all users do not exist here: the
// kinds asking for them give the user's own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Zo::IO {

constexpr int32_t kSpecialDirectoryNone = 0;           // fails
constexpr int32_t kSpecialDirectoryTemp = 1;           // $TMPDIR, else /tmp
constexpr int32_t kSpecialDirectoryWindows = 2;        // none here: fails
constexpr int32_t kSpecialDirectoryRecycleBin = 3;     // data/Trash
constexpr int32_t kSpecialDirectoryFonts = 4;          // data/fonts
constexpr int32_t kSpecialDirectoryProgram = 5;        // the folder of the running program
constexpr int32_t kSpecialDirectoryDesktop = 6;
constexpr int32_t kSpecialDirectoryCommonDesktop = 7;
constexpr int32_t kSpecialDirectoryAppData = 8;        // data
constexpr int32_t kSpecialDirectoryCommonAppData = 9;  // data
constexpr int32_t kSpecialDirectoryDocuments = 10;
constexpr int32_t kSpecialDirectoryCommonDocuments = 11;
constexpr int32_t kSpecialDirectoryMusic = 12;
constexpr int32_t kSpecialDirectoryCommonMusic = 13;
constexpr int32_t kSpecialDirectoryPrograms = 14;      // data/applications
constexpr int32_t kSpecialDirectoryCommonPrograms = 15;
constexpr int32_t kSpecialDirectoryConfig = 16;        // config
constexpr int32_t kSpecialDirectoryCache = 17;         // cache

// Writes the folder with a final '/' into destination and returns its length; -1 when the
// kind has no folder or the text does not fit into capacity (nothing is cut). With create
// the folder is created when missing and the result is -1 unless it then exists.
int32_t GetSpecialDirectory(int32_t kind, char16_t* destination, bool create, size_t capacity);
// The UTF-8 form; returns bytes.
int32_t GetSpecialDirectory(int32_t kind, char* destination, bool create, size_t capacity);

// Reads the value of key (such as "XDG_DOCUMENTS_DIR") from the text of a user-dirs.dirs
// file: lines key="value", where value is "$HOME/..." or an absolute path, with '\'
// escaping the next character. False when the key is missing or its value is neither.
bool ParseUserDirs(std::string_view content, std::string_view key, std::string_view home, std::string& out);

} // namespace Zo::IO
