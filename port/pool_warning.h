// The mistakes of a firmware that the device would hide: a node the scratch
// pool could not serve, a node entered that was never prepared, an error
// raised with no error screen prepared. Hosts say so on stderr, one line
// each: the first after power-on, the others as they happen.
#ifndef BRELLIX_POOL_WARNING_H
#define BRELLIX_POOL_WARNING_H

#include <cstdio>

/** If MenuSetup left a node without scratch, print one line naming the node's
    place in set-up order, the bytes asked, the bytes left and the pool size,
    prefixed by program; returns whether it printed. Changes nothing else. */
bool WarnPoolShortfall(const char* program, std::FILE* stream);

/** From now on, print one line prefixed by program for each mistake the
    engine reports, once per kind and node for the rest of the process.
    Call before power-on: the set-up itself may enter a node unprepared. */
void WarnFirmwareMistakes(const char* program, std::FILE* stream);

#endif
