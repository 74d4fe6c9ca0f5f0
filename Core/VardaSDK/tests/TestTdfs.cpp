#include "TestTdfs.h"

namespace VardaTest {

VARDA_TDF_DEFINE(TestInner, VARDA_TEST_INNER)
VARDA_TDF_DEFINE(TestAll, VARDA_TEST_ALL)

} // namespace VardaTest
