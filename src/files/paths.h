#pragma once

#include <QString>

#include "core/status.h"

namespace orvandel {

// Full path of a name, relative names taken from the current directory. A
// ".." after a symbolic link stays, as the system takes it from where the
// link leads: the path names the same file as the name.
QString FullPath(const QString& name);

// dir joined with the entry of dir whose name equals `name` ignoring ASCII
// letter case. Every spelling of a name resolves to the same regular file;
// without one, `name` is joined as given.
QString JoinIgnoringCase(const QString& dir, const QString& name);

// True for an existing regular file (a folder does not count).
bool IsExistingFile(const QString& path);

// True for a device or a pipe: something that, links followed, exists and is
// neither a regular file nor a folder (a shell's <(...), /dev/stdin on a pipe).
bool IsDeviceOrPipe(const QString& path);

// Done, or the system's reason why this process may not reach `path` at all
// (a folder on the way it may not enter): a write there fails for that
// reason before anything else is asked.
Status Reachable(const QString& path);

// The path a write of `name` reaches, worked out as the system resolves it:
// each folder's links and ".." as the system takes them, the file's own link
// (a dangling one too) followed from the folder it lies in, and each name in
// the letter case its folder lists it in where the drive ignores case, so
// that every spelling of one file gives one path. Only where the folder does
// not exist is the name's text cleaned instead.
QString WrittenPath(const QString& name);

// What a comparison of two paths came to. kCannotTell where the system could
// not say: a guard that keeps a file from being written over must take that
// as "may be the same".
enum class Sameness { kDifferent, kSame, kCannotTell };

// Whether `a` and `b` name one existing file, by device and inode (volume
// and file index on Windows): also through symbolic or hard links, any other
// spelling of its path, and at any path length. kDifferent also when either
// does not exist.
Sameness CompareFiles(const QString& a, const QString& b);

// Whether `a` and `b` are entries of one existing folder with names equal
// ignoring ASCII letter case, as JoinIgnoringCase matches them; the entries
// themselves need not exist. kCannotTell where the names are equal but the
// folders cannot be compared.
Sameness CompareEntriesIgnoringCase(const QString& a, const QString& b);

// Only kSame of the two above: for uses where "cannot tell" means "not the same".
bool IsSameFile(const QString& a, const QString& b);
bool IsSameEntryIgnoringCase(const QString& a, const QString& b);

}  // namespace orvandel
