#pragma once
// Memory made present ahead of its first use. A window's surface is memory new to the process (on
// X11 a segment shared with the server): written for the first time, each of its pages costs a
// page fault of its own, about 2 ms for a 960x720 surface on the first frame. Made present in one
// call, the same pages cost less than that.

#include <cstddef>

// Makes the pages of [begin, begin + bytes) present and writable, their contents as they are;
// whether it could (Linux 5.14 and later). Where it cannot, the pages fault in when first written.
bool faultInPages(void* begin, size_t bytes);
