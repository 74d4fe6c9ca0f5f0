#pragma once
// Coefficient tokens of one 8x8 block, boolean- or Huffman-coded, written unquantised at the
// scan layout positions of their scan indices, and the DC prediction from the left and
// above blocks that use the same reference frame.

#include "sharing/vp6/VP6State.h"

namespace vp6 {

// Both return the transform selector of the block.
uint32_t VP6_DecodeTokensBool(VP6Decoder& decoder, int16_t* coefficients, uint32_t planeType, BlockContext& above,
                          BlockContext& left);
uint32_t VP6_DecodeTokensHuff(VP6Decoder& decoder, int16_t* coefficients, uint32_t planeType);
// Adds the prediction to the DC (storage index 0) and updates the plane's last DC and both
// context entries.
void VP6_PredictDc(int16_t* coefficients, int16_t lastDc[3], BlockContext& above, BlockContext& left, int16_t reference);

} // namespace vp6
