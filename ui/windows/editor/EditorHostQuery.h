#pragma once
// The questions the editor answers for shared libraries while it is set up. The editor's
// start-up adds EditorHostQuery to the shared-library registry's host queries and its shut-down
// removes it; the sound player it uses is set beside it (none: "PlayAudio" plays nothing).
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

namespace OV::Editor {

inline constexpr const char* kHostQueryEditorTest = "EditorTest";
inline constexpr const char* kHostQueryPlayAudio = "PlayAudio";
inline constexpr const char* kHostQueryGetDirectory = "GetDirectory";

// True for the three questions above (also when a directory id is unknown), false otherwise.
// The word is not used.
bool EditorHostQuery(const char* name, uint32_t word, void* first, void* second);
void SetEditorHostSounds(nAudio::IUISounds* sounds);

} // namespace OV::Editor
