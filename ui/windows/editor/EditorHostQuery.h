#pragma once
// The questions the editor answers for shared libraries while it is set up. The editor's
// start-up adds EditorHostQueries() to the shared-library registry's host callbacks and its
// shut-down removes it; the sound player it uses can be set beside it (none: the UI's sound
// system, whose default voice is the current value; without one "PlayAudio" plays nothing).
//
//   "EditorTest"    no parameters; tells the library that the editor is present.
//   "PlayAudio"     first: const uint32_t* sound id; second: const uint32_t* voice value
//                   (0 or null: the audio system's current value).
//   "GetDirectory"  first: const uint32_t* App directory id; second: std::u16string* that
//                   receives the directory's path (unchanged when the id has none).
//
// Names are compared exactly, case included. Main thread only.

#include <cstdint>

namespace nAudio {
class IUISounds;
}
namespace Axl {
class ISharedLibraryHostCallback;
}

namespace OV::Editor {

inline constexpr const char* kHostQueryEditorTest = "EditorTest";
inline constexpr const char* kHostQueryPlayAudio = "PlayAudio";
inline constexpr const char* kHostQueryGetDirectory = "GetDirectory";

// True for the three questions above (also when a directory id is unknown), false otherwise.
// The word is not used.
bool EditorHostQuery(const char* name, uint32_t word, void* first, void* second);
void SetEditorHostSounds(nAudio::IUISounds* sounds);
// EditorHostQuery as a host callback of the shared-library registry (one object for the
// program; the one-argument form passes no second parameter).
Axl::ISharedLibraryHostCallback* EditorHostQueries();

} // namespace OV::Editor
