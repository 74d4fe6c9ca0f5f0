#pragma once
// The engine's vertex-declaration table as a graphics manager: the graphics system starts it
// first among its draw helpers and stops it last; stopping it frees every shared declaration
// the format texts made (graphics/world/VertexFormats.h), so none outlives the device.

// Registers the table's creator with the graphics system.
void RegisterVertexDeclarationTable();
