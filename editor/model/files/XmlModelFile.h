#pragma once
// The XML model file: the model data record as text, the form of the six model kind types.
// Root "orvelmodel" holding "formatversion" ("21", not checked on reading), "properties" (the
// header fields) and "blocks count=N" with one "blockref" per block (block id pair, attribute
// id, transform, snapped, paints, child list from the highest index, symmetric index, handle
// weights, asymmetric). A parent index is carried by the parent's child list.
//
// Reading goes through the wide Expat: element names arrive as UTF-16 and end tags are looked
// up case-insensitively (lower-case FNV-1) in a sorted field table; the start tags blockref,
// blocks and weight act only in lower case. A handler failure stops the parser. Expat's memory
// comes from a 14,976-byte scratch arena of the reader's context first and from the general
// allocator after. After the last piece the record is validated: at least one block, every
// block with a block instance id, a symmetric link that is paired both ways and not to itself,
// a scale of at least 2^-16, orientation rows of squared length at least 0.9, at least one
// root, and parent links that reach a root (no loop).

#include <cstdint>

namespace Zo::IO {
class IStream;
}
class IResourceObject;
class cEditorModelData;
class cXmlModelReadContext;

inline constexpr uint32_t kXmlModelMaxBlocks = 256;

// Writes the record as XML; for the binary model type the binary model file instead. False
// without a model data record, for a record the reader refuses (IsXmlModelReadable) or on a
// failed write.
bool WriteXmlModel(Zo::IO::IStream* stream, IResourceObject* resource, uint32_t type);
// Reads an XML document (or, for the binary model type, the binary model file) into the
// resource's record; true only when it parses completely and validates.
bool ReadXmlModel(Zo::IO::IStream* stream, IResourceObject* resource, uint32_t type);

// Piece-by-piece reading (the content-sharing download). A context is made and freed by the
// reader; Begin may run again on the same context (a new parse of a new record).
cXmlModelReadContext* CreateXmlModelReadContext();
void DestroyXmlModelReadContext(cXmlModelReadContext* context);
// Creates the parser and resets the record's reading state (current block none, counter 0).
void BeginXmlModelRead(cXmlModelReadContext* context, cEditorModelData* data);
// Parses length units of UTF-16 text (converted to UTF-8 for the parser); final ends the
// document. True while Expat reports success. A surrogate pair split between pieces is joined.
bool FeedXmlModelRead(cXmlModelReadContext* context, const char16_t* text, int32_t length, bool final);
// The validation above over the record read so far.
bool ValidateXmlModel(cXmlModelReadContext* context);
// The reader's range, which the writer keeps too: at least one block, a root, parents within
// the record and without loops, twins that name each other, no block id of -1, a scale of at
// least 2^-16 and orientation rows of squared length 0.9 or more.
bool IsXmlModelReadable(const cEditorModelData& data);
// Expat's error code; -1 when no parser exists.
int32_t GetXmlModelReadError(cXmlModelReadContext* context);

// Sorts the field table by id (done once; later calls do nothing). The factory's Initialize
// calls it; the reader calls it too.
void PrepareXmlModelFieldTable();
