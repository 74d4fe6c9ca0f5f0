#pragma once
// Publishing baked records into the data folder: every record file of a model (not the model
// files themselves) is copied into <data folder>/<sub-folder>/<kind folder>/, optionally
// checked out and added in source control. The source-control client is the program named by
// the setting "SourceControlClient" (default "p4"), started with an argument vector, never
// through a shell, and not waited for: a creation's name never reaches a command line as
// text, and a missing client leaves the copy as it is.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>
#include <vector>

class IDatabase;

namespace BlockData::Publish {

inline constexpr const char* kSourceControlSetting = "SourceControlClient";
inline constexpr const char* kDefaultSourceControlClient = "p4";
inline constexpr uint32_t kPublished = 0x066FADBDu; // bool of the model's list

// The folder of a kind letter ("Cell", "Creature", "Building", "Vehicle", "UFO", "Flora",
// "Palette"), or null: that kind publishes nothing.
const char* KindFolderName(uint32_t kindLetter);
// Whether records of the type are the model files that are never copied.
bool IsModelFileType(uint32_t type);
// A record name cut at its last "_@", else its last "_0x", else its last ".", else whole.
std::u16string CutRecordName(const std::u16string& name);
// The canonical name of the "bem" copy: the cut name, "_", then the key text of the key
// (lower-case hexadecimal group and instance, the type's name or its hexadecimal id).
std::u16string CanonicalRecordName(const std::u16string& cutName, const Zo::ResourceKey& key,
                                   const std::u16string& typeName);
// The destination as the checkout sees it: each "@" written "%40" (the add takes it as it is).
std::string EscapeForCheckout(const std::string& path);

// One record file to copy: the path of the package's file and the name it gets.
struct sRecordFile
{
    std::string mSourcePath;
    std::string mFileName;
};

// Starts a program with an argument vector (the null-terminated list's strings); the seam the
// tests replace. The default finds the program on the search path.
using tRunProgram = bool (*)(const std::string& program, const std::vector<std::string>& arguments);
void SetRunProgram(tRunProgram run);

// Copies each file into "<dataFolder><subFolder>/<kindFolder>/" (made with its parents): a
// read-only destination is replaced; with source control the client is started with "edit" and
// the escaped destination before the copy and with "add", "-f" and the destination after it.
// Returns how many files were copied.
int32_t CopyRecordsToData(const std::vector<sRecordFile>& files, const std::string& dataFolder,
                          const std::string& subFolder, const char* kindFolder, bool useSourceControl);

// Whether the database holds the key's record.
bool HoldsRecord(IDatabase* database, const Zo::ResourceKey& key);
// Publishes each record of keys that is not a model file from the first of the sources that
// holds it into "<dataFolder><subFolder>/<kindFolder>/": a record of a folder database is its
// file, copied under its own name (CopyRecordsToData); a record of a package has no file of its
// own and is written into the kind folder as a folder database writes a record, under the
// resource manager's name of its key (its key text when it has none), with the same
// source-control steps around the write. Returns how many records were published.
int32_t PublishRecords(const std::vector<Zo::ResourceKey>& keys, const std::vector<IDatabase*>& sources,
                       const std::string& dataFolder, const std::string& subFolder, const char* kindFolder,
                       bool useSourceControl);

} // namespace BlockData::Publish
