#pragma once
// Finding a file by its path before opening it. The path is first resolved to
// a descriptor that does not open the file (O_PATH), so its type and identity
// are known without side effects: a FIFO's waiting writer is not let through,
// a lease is not broken. Opening it afterwards reaches that very file through
// /proc, so a swap of the path in between changes nothing. Without /proc the
// path is opened again, checked just before, which leaves a swap in the moment
// between that check and the open.
#include "file_descriptor.hpp"

#include <sys/stat.h>

namespace wavrot {

struct found_file {
  file_descriptor handle; // O_PATH; not open when the path leads nowhere
  struct stat info {};    // what the path leads to, symbolic links followed
  int error = 0;          // why the path leads nowhere
};

found_file find_file(const char* path);

// Opens the found file with `flags` (O_RDONLY, O_WRONLY, ...). Without
// O_NONBLOCK the open waits, as for any reader or writer, until another
// process's lease on the file is broken. Not open, with `error` set, on failure.
file_descriptor open_found(const found_file& file, const char* path, int flags, int& error);

bool same_file(const struct stat& a, const struct stat& b);

// Makes an open descriptor block again, once a file opened without waiting
// (a FIFO, a device) is known.
void clear_nonblock(int fd);

} // namespace wavrot
