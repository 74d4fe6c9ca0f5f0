#include "../PatchTestSupport.h"

#include "audio/patches/Canvas.h"
#include "audio/patches/objects/AcousticObjects.h"
#include "audio/patches/objects/Collections.h"
#include "audio/patches/objects/GuiObjects.h"
#include "audio/patches/objects/ListObjects.h"
#include "audio/patches/objects/NoteObjects.h"
#include "audio/patches/objects/Operators.h"
#include "audio/patches/objects/SelectionObjects.h"
#include "audio/patches/objects/TableObjects.h"
#include "audio/patches/objects/TimeObjects.h"

#include <gtest/gtest.h>

namespace ZoPd {
namespace {

// Each family's set-up reports a creator or method it could not add (the list family has only
// the object maker's list slot and special methods, which need no memory: its classes then).
TEST(ObjectLibraryTest, ASetUpFailsWhenAMethodCannotBeAdded)
{
    using Setup = bool (*)();
    struct Case
    {
        const char* name;
        Setup setup;
        const char* failingTag;
    };
    const char* methods = "ZoPd/t_methodentry";
    const Case cases[] = {
        {"operators", SetupOperators, methods},     {"acoustic", SetupAcousticObjects, methods},
        {"time", SetupTimeObjects, methods},        {"selection", SetupSelectionObjects, methods},
        {"lists", SetupListObjects, "ZoPd/t_class"}, {"collections", SetupCollections, methods},
        {"tables", SetupTableObjects, methods},     {"notes", SetupNoteObjects, methods},
        {"gui", SetupGuiObjects, methods},
    };
    for (const auto& [name, setup, tag] : cases)
    {
        PdTest::cEngine engine(nullptr, 1024, 65536);
        ASSERT_TRUE(engine.ready);
        ASSERT_TRUE(SetupCanvas());
        engine.allocator.FailTag(tag);
        EXPECT_FALSE(setup()) << name;
        engine.allocator.FailTag("");
        EXPECT_TRUE(setup()) << name;
    }
}

} // namespace
} // namespace ZoPd
