/*
 * Keeps the one process-wide set of tables, created empty on first use.
 */
#include "gameplay/GraphicsIdTables.h"

namespace Gameplay {

cGraphicsIdTables& GetGraphicsIdTables()
{
    static cGraphicsIdTables tables;
    return tables;
}

} // namespace Gameplay
