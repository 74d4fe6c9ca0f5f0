#pragma once
// The program's resources over a scratch folder, as the editor's saves and loads reach them: a
// resource manager (made the current one) with the model file and metadata factories and the
// record cache, the folder registered as its database and as the App's database of group 0.
// Start before the mode fixture, Stop after it.

#include "editor/model/files/EditorModelDataFactory.h"
#include "sharing/metadata/AssetMetadataFactory.h"

#include "app/kernel/ResourceCache.h"
#include "app/resources/AppDatabases.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

namespace editormodetest {

struct FolderResources
{
    bool Start()
    {
        if (!resources.Initialize())
            return false;
        previous = ResourceManager::Set(&resources);
        cache = CreateResourceCache(&resources);
        modelFactory.AddRef();
        modelFactory.Initialize();
        metadataFactory.AddRef();
        if (!resources.RegisterFactory(true, &modelFactory, 0) || !resources.RegisterFactory(true, &metadataFactory, 0))
            return false;
        folder = new DatabaseDirectoryFiles(scratch.Wide().c_str());
        if (!folder->Init() || !folder->Open(3, 4, false) || !resources.RegisterDatabase(true, folder, 1))
            return false;
        RegisterAppDatabase(0, folder, nullptr);
        return true;
    }
    void Stop()
    {
        RegisterAppDatabase(0, nullptr, nullptr);
        if (folder)
        {
            resources.RegisterDatabase(false, folder, 1);
            folder->Close();
            folder->Release();
            folder = nullptr;
        }
        resources.RegisterFactory(false, &metadataFactory, 0);
        resources.RegisterFactory(false, &modelFactory, 0);
        ShutdownResourceCache(&resources);
        ResourceManager::Set(previous);
        resources.Shutdown();
    }

    Zo::Test::ScratchDirectory scratch;
    ResourceManager resources;
    ResourceManager* previous = nullptr;
    cResourceCache* cache = nullptr;
    cEditorModelDataFactory modelFactory{&resources};
    cAssetMetadataFactory metadataFactory;
    DatabaseDirectoryFiles* folder = nullptr;
};

} // namespace editormodetest
