#pragma once
// The binary part of the default data folder: "AppProperties.package", a package holding the
// App property list, the default preference list and the game's settings lists, each as a
// binary property list made from its property text. The build makes it with tools/make_default_data; the App loads
// the App property list from it at start-up.

#include <cstdint>
#include <string>
#include <vector>

class cPropertyList;

inline constexpr const char* kAppPropertiesPackageName = "AppProperties.package";
inline constexpr uint32_t kPropertyListType = 0x00B1B104;
inline constexpr uint32_t kAppPropertiesInstance = 0x8C47952D; // "appproperties"
inline constexpr uint32_t kDefaultPreferencesInstance = 0x4483E856;

// A list of a package: its property text and its key (instance, group).
struct cPackedPropertyList
{
    std::string mTextPath;
    uint32_t mInstance;
    uint32_t mGroup;
};

// The gameplay tuning list, in a package of the levels folder that the global game data opens.
inline constexpr const char* kGameplayTuningPackageName = "Levels/GameplayTuning.package";
inline constexpr uint32_t kGameplayTuningList = 0x3B01D7F6; // instance and group

// Reads the property text of the file into the list; false with a message.
bool ReadPropertyText(const std::string& path, cPropertyList& list, std::string& error);

// Reads the property texts and writes a package holding each as its list, replacing the
// package; false with a message.
bool BuildPropertyListPackage(const std::vector<cPackedPropertyList>& lists, const std::string& packagePath,
                              std::string& error);
// The same for one list.
bool BuildPropertyListPackage(const std::string& text, uint32_t instance, uint32_t group,
                              const std::string& packagePath, std::string& error);

// Reads both property texts and writes the package (replacing it) with both lists and the
// further ones; false with a message.
bool BuildAppPropertiesPackage(const std::string& appPropertiesText, const std::string& preferencesText,
                               const std::string& packagePath, std::string& error,
                               const std::vector<cPackedPropertyList>& furtherLists = {});

// Copies the App property list of the package into the program's App property list and hands
// its lists of other groups to the property manager; false when the package or the App
// list's record cannot be read.
bool LoadAppProperties(const std::string& packagePath);

// A record of a package made from a file: the file's path and its key.
struct cPackedFile
{
    std::string mPath;
    uint32_t mInstance;
    uint32_t mType;
    uint32_t mGroup;
};

// Writes a package holding each file's bytes under its key, and each property text as its list,
// replacing the package; false with a message. Without compressRecords every record is stored
// as it is (for readers of the package file's bytes in place).
bool BuildFilePackage(const std::vector<cPackedFile>& files, const std::string& packagePath, std::string& error,
                      const std::vector<cPackedPropertyList>& lists = {}, bool compressRecords = true);
