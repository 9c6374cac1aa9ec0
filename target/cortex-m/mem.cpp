// memset and memcpy for a freestanding image: the compiler may turn a
// zeroing or copying loop, or a large aggregate copy, into a call to them
// even though no code here names them. Built with
// -fno-tree-loop-distribute-patterns, so these loops stay loops instead of
// calling themselves.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memset(void* dest, int value, size_t len)
{
    uint8_t* to = static_cast<uint8_t*>(dest);
    while (len-- != 0)
        *to++ = static_cast<uint8_t>(value);
    return dest;
}

void* memcpy(void* dest, const void* src, size_t len)
{
    uint8_t* to = static_cast<uint8_t*>(dest);
    const uint8_t* from = static_cast<const uint8_t*>(src);
    while (len-- != 0)
        *to++ = *from++;
    return dest;
}

} // extern "C"
