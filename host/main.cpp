// The simulator window of a 16x2 character LCD with a five-key pad, for the
// firmware linked in; BRELLIX_CAPTION, its caption in UTF-8, and
// BRELLIX_FIRMWARE_VERSION, its version, come from the header
// brellix_add_firmware writes for it; BRELLIX_DEFAULT_LOOK, _ROM and _COLORS,
// its look, are defined by brellix_add_firmware. The window itself is
// window_main.cpp, compiled once into the window's library.
#include "brellix_caption.h"
#include "window_main.h"

int main(int argc, char* argv[])
{
    return WindowMain(argc, argv,
        {BRELLIX_CAPTION, BRELLIX_FIRMWARE_VERSION, BRELLIX_DEFAULT_LOOK, BRELLIX_DEFAULT_ROM, BRELLIX_DEFAULT_COLORS});
}
