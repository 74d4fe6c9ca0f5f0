#pragma once
// Macroblock modes and motion vectors of inter frames: the macroblock-type statistics with
// their presets and deltas, the mode probabilities derived from them, the vector models, the
// neighbour search and the decoding of one macroblock's mode and vectors.

#include "sharing/vp6/VP6State.h"

namespace vp6 {

// Key-frame defaults of the statistics and vector models.
void ResetModeModels(VP6Models& models);
// False when the frame selects a preset that is not confirmed (the frame is undecodable).
bool VP6_ParseMbTypeModels(VP6Models& models, BoolDecoder& decoder, const FormatData& format);
void DeriveModeProbabilities(VP6Models& models);
void VP6_ParseVectorModels(VP6Models& models, BoolDecoder& decoder);
// The neighbour search for reference 1 (previous) or 2 (golden) around grid index at.
NearVectors VP6_FindNearVectors(const uint8_t* modes, const MotionVector* vectors, int32_t at,
                            const int32_t offsets[12], uint32_t reference);
uint32_t VP6_DecodeModeTree(BoolDecoder& decoder, const VP6Models& models, uint32_t previousMode, uint32_t context);
// A vector sent as a difference from the predictor.
MotionVector VP6_DecodeVector(BoolDecoder& decoder, const VP6Models& models, MotionVector predictor);
// The predictor of a difference: the nearest vector when found at candidate 0 or 1.
MotionVector VectorPredictor(const NearVectors& search);
// Rounded average of four luma components for the chroma blocks.
int16_t ChromaAverage(int32_t a, int32_t b, int32_t c, int32_t d);
// One macroblock of an inter frame at grid index at: mode, block modes, block vectors.
void VP6_DecodeMbMode(VP6Decoder& decoder, int32_t at);

} // namespace vp6
