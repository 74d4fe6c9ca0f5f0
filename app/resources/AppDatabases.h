#pragma once
// The App database map: database ids to the open per-user databases (pictures, movies, games,
// preferences, server and cache data, graphics cache), with the routines that open, register,
// flush and close them and that save resources into them. Each database's id is the string id
// of its name in string table 0x19F76D11 and also serves as its default group.
//
// Database settings: the property list (0x01C7AC81, group) holds property 0x04334F33, pairs of
// strings (type id in decimal, file extension) for a directory database, and property
// 0x04334F34, a key whose group becomes the default group; group 0x01C7AC81 is shared by all
// directory databases, a database's own id holds its own.
//
// Main thread only; not locked.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class IDatabase;
class IResourceObject;
class LRUCache;
class DatabasePackedFile;
class DatabaseDirectoryFiles;

constexpr uint32_t kAppDatabaseNameTable = 0x19F76D11u;
constexpr uint32_t kAppDatabasePictures = 0x011AC196u;
constexpr uint32_t kAppDatabaseMovies = 0x011AC197u;
constexpr uint32_t kAppDatabaseGames = 0x04729A47u;
constexpr uint32_t kAppDatabasePreferences = 0x011AC192u;
constexpr uint32_t kAppDatabaseCache = 0x011AC19Cu;
constexpr uint32_t kAppDatabaseServer = 0x011AC19Du;
constexpr uint32_t kAppDatabaseGraphicsCache = 0x011AC1ACu;
constexpr uint32_t kGraphicsCacheLimitProperty = 0xB1E36CA3u;
constexpr uint32_t kDatabaseSettingsInstance = 0x01C7AC81u;
constexpr uint32_t kDatabaseTypeNamesProperty = 0x04334F33u;
constexpr uint32_t kDatabaseDefaultGroupProperty = 0x04334F34u;
constexpr int32_t kAppDatabasePriority = 100;

// Opens and registers the databases of the table once per process; a database that fails to
// open is left out. Returns how many opened.
int32_t OpenAppDatabases();
// For tests: lets OpenAppDatabases run again (after CloseAppDatabases).
void ResetAppDatabasesOnce();

// Each returns false, with database null and nothing left registered, on failure; on success
// database holds one reference for the caller and the database is registered with the
// resource manager at priority 100.
bool OpenFolderDatabase(uint32_t folderId, const char16_t* name, IDatabase*& database, uint32_t groupId);
bool OpenPackageDatabase(uint32_t folderId, const char16_t* subFolder, const char16_t* fileName,
                         IDatabase*& database);
bool OpenBigPackageDatabase(uint32_t folderId, const char16_t* subFolder, const char16_t* fileName,
                            IDatabase*& database);
bool OpenBigPackageDatabaseWithCache(uint32_t folderId, const char16_t* subFolder, const char16_t* fileName,
                                     IDatabase*& database, LRUCache*& cache, uint32_t cacheId);
// The name is the localized text of (0x19F76D11, databaseId) when it is a plain file name,
// else the literal.
bool OpenAppDatabaseByName(uint32_t folderId, const char16_t* literalName, IDatabase*& database,
                           uint32_t databaseId, bool package);

// Stores both (a reference on each), releasing an earlier entry of the id.
void RegisterAppDatabase(uint32_t id, IDatabase* database, LRUCache* cache);
IDatabase* GetAppDatabase(uint32_t id);
LRUCache* GetAppDatabaseCache(uint32_t id);
bool IsAppDatabase(IDatabase* database);
// The first database, in id order, in which the resource manager finds the key; else null.
IDatabase* FindAppDatabaseHolding(const Zo::ResourceKey& key);
void FlushAppDatabases();
void UpdateAppDatabaseCaches();
DatabasePackedFile* AsPackedFile(IDatabase* database);
DatabaseDirectoryFiles* AsDirectoryDatabase(IDatabase* database);
// Deletes every record of the database.
void ClearAppDatabase(uint32_t id);
// Close and Shutdown on each, then empties the map.
void CloseAppDatabases();
void ApplyDatabaseSettings(uint32_t groupId, DatabaseDirectoryFiles* database);

bool SaveResourceToDatabase(IResourceObject* resource, IDatabase* database, bool asynchronous);
bool SaveResourceToCache(IResourceObject* resource, bool asynchronous);
bool SaveResourceToGraphicsCache(IResourceObject* resource, bool asynchronous);
// Saves under a key made from fileName (the database's extension for the type appended when
// the name has none). Fails when a directory database already holds the key under another
// file name, and for a file name that is not a plain name inside the folder.
bool SaveResourceAs(IResourceObject* resource, const char16_t* fileName, IDatabase* database);
