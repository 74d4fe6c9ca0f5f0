#pragma once
// cAppSettings: the program's small store of named settings (data and player folders, the
// locale, values other subsystems read at start-up). Three layers, the later winning:
//   1. the settings file, "$XDG_CONFIG_HOME/Quillmoor/Settings.txt" (else ~/.config/...);
//   2. the environment: QUILLMOOR_<NAME>, the name upper-cased with every character that is
//      not a letter or digit written as '_' ("AppDir" -> QUILLMOOR_APPDIR);
//   3. command-line switches -setting:Name=Value (any number of them).
//
// File format: UTF-8 text, one "Name = Value" per line; blanks around the name and the value
// are dropped; lines that are empty or begin with '#' or ';' are comments; a line without '='
// or with a name that is not valid is skipped (and counted). A later line of the same name
// wins. Names are 1 to 128 characters of letters, digits, '_', '.', '-' and '/', compared
// without regard to ASCII case. Values are one line of at most 4096 bytes.
//
// Set changes only the file layer; Save writes the file layer whole into a temporary file
// beside the settings file and renames it over it, so a failed save leaves the old file.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class CommandLine;

class cAppSettings
{
public:
    static constexpr size_t kMaxNameLength = 128;
    static constexpr size_t kMaxValueLength = 4096;
    // A larger settings file is refused whole.
    static constexpr size_t kMaxFileSize = 1u << 20;

    cAppSettings() = default;

    // The default file path (UTF-8): the XDG config folder + "Quillmoor/Settings.txt"; empty
    // when the config folder cannot be found.
    static std::string GetDefaultPath();

    // Reads the file at path into the file layer (replacing it). A missing file is an empty
    // layer and true; an unreadable or oversized file leaves the layer empty and gives false.
    bool Load(const std::string& path);
    // Parses settings text into the file layer (replacing it); returns the number of lines
    // skipped as malformed.
    size_t LoadText(std::string_view text);
    // Takes every -setting:Name=Value switch; returns how many were taken.
    size_t ApplyCommandLine(const CommandLine& commandLine);
    // Sets a switch-layer value directly (tests and start-up code); false for a bad name/value.
    bool SetOverride(std::string_view name, std::string_view value);

    // The value of name: switch layer, else the environment, else the file layer.
    bool Get(std::string_view name, std::string& value) const;
    std::string GetOr(std::string_view name, std::string_view fallback) const;
    // Changes the file layer (an empty value removes the name); false for a bad name or value.
    bool Set(std::string_view name, std::string_view value);
    // Writes the file layer to path (the loaded path when empty); false, with the old file
    // left as it was, on any failure.
    bool Save(const std::string& path = std::string());
    const std::string& GetPath() const { return mPath; }

    // The file layer as text, names in order.
    std::string ToText() const;

    static bool IsValidName(std::string_view name);
    static bool IsValidValue(std::string_view value);
    // The environment variable of a name.
    static std::string EnvironmentName(std::string_view name);

private:
    struct NameLess
    {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using Layer = std::map<std::string, std::string, NameLess>;
    static void Assign(Layer& layer, std::string_view name, std::string_view value);

    std::string mPath;
    Layer mFile;
    Layer mSwitches;
};

// The program's settings: loaded from the default path and the environment on first use.
cAppSettings& GetAppSettings();
