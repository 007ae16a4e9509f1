/* The floor of the command-line benchmark: the least a program does that
 * durably replaces a file with its own bytes. It reads the file whole, writes
 * a temporary file beside it, flushes it to the disk, renames it over the
 * file and flushes the folder. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int write_all(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t done = write(fd, bytes, count);
    if (done <= 0) return -1;
    bytes += done;
    count -= (size_t)done;
  }
  return 0;
}

int main(int argc, char* argv[]) {
  if (argc != 2) {
    fputs("usage: floor_rewrite FILE\n", stderr);
    return 2;
  }
  const char* path = argv[1];
  const int in = open(path, O_RDONLY);
  struct stat status;
  if (in < 0 || fstat(in, &status) != 0) return 1;
  char* bytes = malloc((size_t)status.st_size + 1);
  size_t got = 0;
  while (bytes && got < (size_t)status.st_size) {
    const ssize_t now = read(in, bytes + got, (size_t)status.st_size - got);
    if (now <= 0) return 1;
    got += (size_t)now;
  }
  close(in);
  if (!bytes) return 1;

  const size_t length = strlen(path);
  char* temporary = malloc(length + 8);
  char* folder = malloc(length + 2);
  if (!temporary || !folder) return 1;
  memcpy(temporary, path, length);
  memcpy(temporary + length, ".XXXXXX", 8);
  memcpy(folder, path, length + 1);
  char* slash = strrchr(folder, '/');
  if (slash) {
    slash[slash == folder ? 1 : 0] = '\0';
  } else {
    strcpy(folder, ".");
  }

  const int out = mkstemp(temporary);
  if (out < 0) return 1;
  if (write_all(out, bytes, got) != 0 || fchmod(out, status.st_mode & 07777) != 0 ||
      fsync(out) != 0 || close(out) != 0 || rename(temporary, path) != 0) {
    unlink(temporary);
    return 1;
  }
  const int dir = open(folder, O_RDONLY | O_DIRECTORY);
  if (dir < 0 || fsync(dir) != 0) return 1;
  close(dir);
  free(bytes);
  free(temporary);
  free(folder);
  return 0;
}
