#pragma once
// The voice players "play" and "dplay": the patch objects that make sound through the voice
// host. "start" [delay ms] plays the object's sound (or one entry of the instance's group of
// that name) at an exact host time with the parameters stored so far; the object keeps its
// playing voices, oldest first, up to its polyphony limit (stealing the oldest or refusing the
// new one), forwards parameter messages to the newest voice, pauses and stops them, and sends a
// bang once none of its voices plays any more. "dplay" names its sound later with "use".
//
// Creation arguments: the first float is the voice limit (default 1); "steal"/"block",
// "setplaying"/"setnext" and "inorder"/"random"/"norepeat" anywhere, the last of each set
// winning; a first non-keyword symbol is the sound. Reading stops once a count and a keyword of
// each of the first two sets have been seen.

namespace ZoPd {

// The "play" class with its "play" and "dplay" creators; false when it cannot be made.
bool SetupVoicePlayer();

} // namespace ZoPd
