// A firmware whose MenuSetup never returns: the runner must stop it, name
// MenuSetup as where it was, and go on.
#include <stdint.h>

void MenuSetup()
{
    for (volatile uint32_t spin = 0;; spin = spin + 1) { } /* volatile: a loop with no effect may be dropped */
}
