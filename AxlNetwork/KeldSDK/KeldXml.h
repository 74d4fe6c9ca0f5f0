#pragma once
// KeldXml: reads values out of an XML text in place, without building a tree and without
// changing the text. The text is zero-terminated; every scan stops at the terminator, so
// unbalanced or cut input ends a search with null (or an empty content) instead of running
// past the text.
//
// A position is a pointer to the '<' of a start tag inside the text. A path is element
// names separated by '.'; in a name "%*" matches any run of characters up to the character
// that follows it in the path ("%*:Envelope" matches Envelope with any prefix). A path
// beginning with '.' is looked up among the children of the given element; otherwise the
// given element itself is the first candidate.

#include <cstdint>

// The first element matching the path, or null.
const char* KeldXmlFind(const char* position, const char* path);
// The element after the given one, its children skipped; null at the end of the level.
const char* KeldXmlNext(const char* position);
// The next element of the same level with the same name, or null.
const char* KeldXmlNextSibling(const char* position);
// The position after the element, its content and the blanks that follow. ended (may be
// null) is set to 1 when the enclosing element closes there or the text ends, else 0.
const char* KeldXmlSkip(const char* position, int* ended);
// Copies the element's text (at most size - 1 characters, terminated; output may be null
// to measure) and returns its length. Without an element (null or self-closing) the
// default is copied instead; -1 when there is no default either.
int KeldXmlContent(const char* position, char* output, int size, const char* fallback);
// Optional sign, then decimal digits; the default without an element.
int32_t KeldXmlContentInt(const char* position, int32_t fallback);
// Four dotted decimal fields (0 to 255) shifted together into 32 bits; the default
// without an element or with a malformed text.
uint32_t KeldXmlContentAddr(const char* position, uint32_t fallback);
// Decodes one entity from the text after '&' into output and returns the position after
// it (after a closing ';' when present). An unknown entity gives '&' and returns text.
const char* KeldXmlEntity(const char* text, char* output);
