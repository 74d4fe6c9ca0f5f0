#pragma once
// Enters the skin paint component types into the effects system's component type table, once,
// before any effect script is parsed or collection read: first the script sides (commands,
// description reader and writer, versions, keyword) of every type in type order, then their
// run-time sides (instance factory, reader, versions).

namespace Skinner {

void RegisterSkinPaintComponents();

} // namespace Skinner
