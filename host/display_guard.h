// Where no display can be opened, Qt's platform plugin aborts the program
// with a long message, or starts with no screen at all. The guard turns
// either into one sentence with the way on and exit status 1. Arm it just
// before the QApplication is constructed and disarm it right after.
#ifndef BRELLIX_DISPLAY_GUARD_H
#define BRELLIX_DISPLAY_GUARD_H

/** Hold Qt's messages; a fatal one (no platform plugin could start) prints
    the sentence, naming program as typed, and exits with status 1. */
void ArmDisplayGuard(const char* program);
/** Stop guarding and pass on the messages held meanwhile; if the platform
    started with no screen at all, print the sentence and exit with 1. */
void DisarmDisplayGuard();

#endif
