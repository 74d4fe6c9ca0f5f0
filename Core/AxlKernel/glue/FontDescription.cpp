/*
 * Starts a font record with an empty name, weight 400, unit scales and opaque black.
 */
#include "Core/AxlKernel/glue/FontDescription.h"

FontDescription::FontDescription()
    : familyName{}, value64(0), kind68(0), pad69{}, weight72(400.0f), scale76(1.0f), flag80(0), flag84(0),
      flag88(0), kind92(0), scale96(1.0f), scale100(1.0f), value104(-1), colorARGB(0xFF000000u), value112(-1)
{
}
