// The whole of a firmware's window but main(): a firmware's <name> is its
// main.cpp, which hands over what brellix_add_firmware says of the firmware.
#ifndef BRELLIX_HOST_WINDOW_MAIN_H
#define BRELLIX_HOST_WINDOW_MAIN_H

/** The firmware as its window shows it: its caption (UTF-8) and version, and
    its look as --look, --rom and --colors name it, all checked by
    brellix_add_firmware. */
struct WindowIdentity {
    const char* caption;
    const char* version;
    const char* look;
    const char* rom;
    const char* colors;
};

/** Read the command line, open the window and run it; the exit status. */
int WindowMain(int argc, char* argv[], const WindowIdentity& identity);

#endif
