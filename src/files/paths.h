#pragma once

#include <QString>

namespace orvandel {

// Full path of a name, relative names taken from the current directory.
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

// The path a write of `name` reaches: symbolic links followed, a dangling one
// too, as a replacing write follows them.
QString WrittenPath(const QString& name);

// True when `a` and `b` name one existing file, by device and inode: also
// through symbolic or hard links and any other spelling of its path.
bool IsSameFile(const QString& a, const QString& b);

// True when `a` and `b` are entries of one existing folder with names equal
// ignoring ASCII letter case, as JoinIgnoringCase matches them; the entries
// themselves need not exist.
bool IsSameEntryIgnoringCase(const QString& a, const QString& b);

}  // namespace orvandel
