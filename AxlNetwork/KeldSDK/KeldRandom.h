#pragma once
// Bytes from the operating system's cryptographic random generator.

#include <cstddef>

void KeldRandomBytes(void* buffer, size_t length);
