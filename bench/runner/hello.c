/* The baseline process: a bare C "hello", built by the same toolchain. */
#include <stdio.h>

int main(void)
{
    puts("hello");
    return 0;
}
