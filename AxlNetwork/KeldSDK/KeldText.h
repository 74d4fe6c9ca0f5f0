#pragma once
// Bounded text helpers of the network library. Sizes count the terminating zero; every
// result is terminated when size is above 0.

#include <cstddef>
#include <cstdint>

// Formats into buffer; the length written. A size of 0 or less writes nothing and gives 0;
// a text that does not fit leaves the empty text and gives 0 (never a cut text).
int KeldFormat(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Copies and terminates at size - 1 at the latest.
void KeldStrCopy(char* destination, const char* source, int size);
// Appends within size - 1; the new length.
int KeldStrCat(char* destination, const char* source, int size);
// Copies at most count characters of source, stopping at its terminator; terminates and
// returns the count copied.
int KeldStrCopyN(char* destination, int destinationSize, const char* source, int count);
// Compares at most n characters, A to Z folded to lower case: the difference of the first
// unequal pair, 0 when equal or n is 0.
int KeldStrNCaseCmp(const char* a, const char* b, int n);
// The first case-insensitive occurrence of pattern in text, or null (also for null or
// empty text or pattern).
const char* KeldStrCaseFind(const char* text, const char* pattern);
// "%d" of value in one static 16-byte buffer per thread.
const char* KeldIntText(int32_t value);
