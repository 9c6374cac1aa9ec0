// The files and the standard output of the runner and the window. A file is
// read only when it is a regular file of bounded size, and written whole or
// not at all, never over a device, a FIFO, a folder or a file the run reads;
// a failed write to stdout ends the run with status 2 rather than a false
// success.
#ifndef BRELLIX_SCENARIO_FILE_IO_H
#define BRELLIX_SCENARIO_FILE_IO_H

#include <cstdint>
#include <string>
#include <string_view>

/** The largest file the runner reads: scenario files and golden images. */
constexpr uint64_t FILE_SIZE_MAX = uint64_t{256} << 20;

/** Read the regular file at path (links followed) into bytes, refusing
    anything else (a FIFO, a device) and anything past limit bytes, checked
    while reading. False with the reason in error, "cannot read: ...". */
bool ReadRegularFile(const std::string& path, std::string& bytes, std::string& error, uint64_t limit = FILE_SIZE_MAX);

/** Append what fd holds, to its end, to bytes; past limit bytes in all it
    stops. False with the reason in error, "cannot read: ...". */
bool ReadToEnd(int fd, std::string& bytes, std::string& error, uint64_t limit = FILE_SIZE_MAX);
/** Write all of bytes to fd, retrying short writes; false with errno set. */
bool WriteAll(int fd, std::string_view bytes);

enum class FileSync {
    Sync,   /* on the disk before the rename: survives a power loss */
    NoSync, /* whole or absent after a killed run, and far quicker */
};

/** Count the file at path (links followed), or open as fd, among the files
    this process reads, which it never writes over. ReadRegularFile counts
    what it reads; a path that names no file is left out. */
void NoteInputFile(const std::string& path);
void NoteInputFile(int fd);

/** Whether path may be written: it must name no file, or (links followed) a
    regular file that is not one this process reads, by device and inode.
    False with one line in error, "cannot write PATH: a device, ...". */
bool MayWrite(const std::string& path, std::string& error);

/** Replace path with bytes atomically, once MayWrite allows it: a temporary
    file in the same folder, every write, the sync (unless NoSync) and the
    close checked, then renamed over path. A link at path is replaced, never
    written through; on failure path is as it was. False with one line in
    error, naming path. */
bool WriteFileAtomically(
    const std::string& path, std::string_view bytes, std::string& error, FileSync sync = FileSync::Sync);

/** WriteFileAtomically, making path's folder first when missing; a refused
    path leaves no folder behind. */
bool WriteIntoFolder(
    const std::string& path, std::string_view bytes, std::string& error, FileSync sync = FileSync::Sync);

/** Remove path only if it is a regular file itself (a link is left alone). */
void RemoveRegularFile(const std::string& path);

/** Make a closed stdin, stdout or stderr a descriptor that refuses to be
    written, so files opened later never take their numbers and a write to a
    closed stdout fails as it should; and fix the mode of the files this
    process makes from its file mask now. Call first in main. */
void GuardStandardStreams();

/** If a write to stdout has failed, print one line on stderr and exit with
    status 2: writing stops at the first failure. */
void StopIfStdoutFailed();

/** Print one line on stderr naming error (an errno, 0 if unknown) and exit
    with status 2, stdout left unflushed. */
[[noreturn]] void ExitStdoutFailed(int error);

/** Flush stdout; status, or 2 after the line on stderr if any write failed. */
int FinishStdout(int status);

#endif
