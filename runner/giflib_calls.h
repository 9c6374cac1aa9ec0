// giflib's encoder, loaded when the first film is made: a run without
// --film never loads it, and a runner starts as fast as before it could make
// films. The calls are typed by giflib's own header, so a call through
// them is checked as a call to giflib is.
#ifndef BRELLIX_RUNNER_GIFLIB_CALLS_H
#define BRELLIX_RUNNER_GIFLIB_CALLS_H

#include <gif_lib.h>

#include <string>

/** The giflib functions GifFilm calls. */
struct GiflibCalls {
    decltype(&EGifOpen) open;
    decltype(&EGifCloseFile) close;
    decltype(&EGifSetGifVersion) setVersion;
    decltype(&EGifPutScreenDesc) putScreen;
    decltype(&EGifPutExtensionLeader) putLeader;
    decltype(&EGifPutExtensionBlock) putBlock;
    decltype(&EGifPutExtensionTrailer) putTrailer;
    decltype(&EGifPutExtension) putExtension;
    decltype(&EGifGCBToExtension) controlBlock;
    decltype(&EGifPutImageDesc) putImage;
    decltype(&EGifPutLine) putLine;
    decltype(&GifMakeMapObject) makeMap;
    decltype(&GifFreeMapObject) freeMap;
    decltype(&GifErrorString) errorText;
};

/** giflib, loaded on the first call (the library the build found, by its
    soname); null with one line in error, the same on every call, when it
    cannot be. */
const GiflibCalls* Giflib(std::string& error);

#endif
