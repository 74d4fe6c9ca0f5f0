#pragma once
// The built-in object families of the patch language that live in this folder. Each family
// has its own set-up function, which makes its classes and reports success only when every
// class and method was added; AddObjectLibrarySetups puts all of them on the kernel's set-up
// list, so that SetupKernel makes them; the canvas class must be set up before them (the tables
// add a canvas method).

#include "audio/patches/PdClass.h"

namespace ZoPd {

// NewClass, and null when its creator could not be added to the object maker: a family's
// set-up then reports the failure.
t_class* NewObjectClass(t_symbol name, t_method creator, t_freemethod freeMethod, uint32_t size, int32_t flags,
                        std::initializer_list<int32_t> argTypes = {});

// Adds every family's set-up to SetupKernel's list; false when the list is full.
bool AddObjectLibrarySetups();

} // namespace ZoPd
