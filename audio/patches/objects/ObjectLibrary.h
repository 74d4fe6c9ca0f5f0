#pragma once
// The built-in object families of the patch language that live in this folder. Each family
// has its own set-up function, which makes its classes and reports success only when every
// class and method was added; AddObjectLibrarySetups puts all of them on the kernel's set-up
// list, so that SetupKernel makes them; the canvas class must be set up before them (the tables
// add a canvas method).

namespace ZoPd {

// Adds every family's set-up to SetupKernel's list; false when the list is full.
bool AddObjectLibrarySetups();

} // namespace ZoPd
