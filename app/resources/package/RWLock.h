#pragma once
// RWLock: the package code's name for the program's read-write lock.

#include "Core/AxlKernel/thread/ReadWriteMutex.h"

using RWLock = Zo::Thread::ReadWriteMutex;
