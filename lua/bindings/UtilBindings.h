#pragma once
// "nUtil": name ids (OVID: the FNV-1 hash of the text folded to lower case), hexadecimal ids
// (ToGUID), typed reads of the App property list, the data folder (always "") and asset ids by
// name (GetAsset: the catalog entry found or made for the name; its id is what GetType and the
// type filters use). Ids cross as light userdata.

void AddUtilNamespace();
