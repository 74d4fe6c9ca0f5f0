#pragma once
// A fresh, tightly packed version-27 block made from a loaded animation (optionally keeping
// only enabled channels and active components), and saving it to a stream.

class AnimIOStream;
class cAnimation;

// The new animation (reference count 0), or null when it cannot be made (no memory, a block
// past 2 GB, more than 65536 events). The source is not changed. In-block event texts are
// copied one per event; an event whose text lies outside its block keeps no text.
cAnimation* BuildCompactAnimation(const cAnimation& source, bool onlyUsed);
// Builds the block and writes it with one Write of blockSize bytes; true when the stream took
// them all.
bool SaveCompactAnimation(const cAnimation& source, bool onlyUsed, AnimIOStream& stream);
