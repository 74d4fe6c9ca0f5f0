/*
 * Passes the header's member lists to VARDA_TDF_DEFINE, once per class.
 */
#include "TestTdfs.h"

namespace VardaTest {

VARDA_TDF_DEFINE(TestInner, VARDA_TEST_INNER)
VARDA_TDF_DEFINE(TestChain, VARDA_TEST_CHAIN)
VARDA_TDF_DEFINE(TestAll, VARDA_TEST_ALL)

} // namespace VardaTest
