// The one mistake of a firmware's set-up that the device would hide: a node
// the scratch pool could not serve. Hosts say so on stderr after power-on.
#ifndef BRELLIX_POOL_WARNING_H
#define BRELLIX_POOL_WARNING_H

#include <cstdio>

/** If MenuSetup left a node without scratch, print one line naming the node's
    place in set-up order, the bytes asked, the bytes left and the pool size,
    prefixed by program; returns whether it printed. Changes nothing else. */
bool WarnPoolShortfall(const char* program, std::FILE* stream);

#endif
