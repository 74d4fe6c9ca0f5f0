#pragma once
// The coefficient side of the VP6 models: DC, AC and run probabilities with their per-frame
// updates, the reorder table with the scan order and transform selector, the DC context
// probabilities, the Huffman codes rebuilt from the probabilities, and dequantisation.

#include "sharing/vp6/VP6State.h"

namespace vp6 {

// Scan order entry 0 = position 0, then every position by band; selector i = 1 + the
// largest position among scan entries 0 to i.
void VP6_BuildScanOrder(VP6Models& models);
// The first-partition coefficient updates of one frame, ending with the DC contexts.
void VP6_ParseCoeffModels(VP6Models& models, BoolDecoder& decoder, bool keyFrame, const FormatData& format);
void VP6_DeriveDcContextModels(VP6Models& models);
// Scan layout entry i = layout [scan order entry i].
void BuildScanLayout(VP6Models& models, const uint8_t* layout);
// Weights of the 12 token symbols from 11 node probabilities, and of the 9 run symbols.
void TokenWeights(const uint8_t* p, uint32_t weights[12]);
void RunWeights(const uint8_t* r, uint32_t weights[9]);
void VP6_BuildHuffModels(VP6Models& models);
// Rebuilds both dequantisation tables when the AC factor of the index differs from the one
// they were built for; true when it rebuilt them.
bool VP6_SetQuantizer(DequantRecord& record, uint32_t index);

} // namespace vp6
