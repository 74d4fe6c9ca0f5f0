/*
 * Shuts the parser down once, through the file set or directly, before dropping the owner's
 * reference, because that release may delete it.
 */
#include "app/script/linescript/ReleaseScriptRunner.h"

#include "app/script/linescript/FileSet.h"
#include "app/script/linescript/Parser.h"

namespace LineScript {

void ReleaseScriptRunner(FileSet*& fileSet, Parser*& parser)
{
    if (fileSet)
    {
        fileSet->Shutdown();
        fileSet->Release();
        fileSet = nullptr;
    }
    else if (parser)
    {
        parser->Shutdown();
    }
    if (parser)
    {
        parser->Release();
        parser = nullptr;
    }
}

} // namespace LineScript
