// The creation routines that the core library declares for the script library.
#include <new>

#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/FileSet.h"
#include "app/script/linescript/Parser.h"

namespace LineScript {

Parser* CreateParser()
{
    return new (std::nothrow) Parser;
}

Watcher* CreateWatcher()
{
    return CreateFileSet();
}

} // namespace LineScript
