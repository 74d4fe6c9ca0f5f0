#pragma once
// A file copy that reports how far it got: the bytes copied so far over the source's size,
// as base + scale x fraction, once at the start and after every block. The copy goes to a
// file beside the destination that replaces it only when every byte arrived, so a failed
// copy leaves the old destination as it was.

#include "app/resources/patch/PatchArchive.h"

bool CopyFileWithProgress(const char16_t* source, const char16_t* destination, PatchProgress progress, float base,
                          float scale);
