// Whole-file copies for the confirm of a configuration update: a plain copy, a copy into a new
// file only, an atomic replacement, and the checks that tell whether two names hold one file.
// Every file they read by name must be a regular one; anything else fails at once.
#pragma once

#include <string>

namespace Korvel::Config::Detail {

// Copies the file `from` to the file `to` (created, or truncated when it exists), byte for byte.
// True only when `from` was read to its end, every byte was written and `to` was closed without
// error; an empty `from` gives an empty `to`. `to` is left untouched when `from` cannot be
// opened, and when both name the same file, which then counts as copied.
bool CopyFile(const std::string& to, const std::string& from);

// Copies `from` into a new file `to` with owner-only permissions, synced to disk. Fails without
// touching anything when `to` exists in any form, a dangling link included; a copy that fails
// part-way removes the file it created.
bool CopyToNewFile(const std::string& to, const std::string& from);

// Replaces the regular file at `target` (through a link: the file it names) by a copy of
// `from`: the copy is written to a temporary file in the target's directory, synced, given the
// target's permissions (and owner, where the process may set it) and renamed over the target.
// A failure or a crash at any point leaves either the old or the new file whole; on failure the
// target is untouched and the temporary file is gone.
bool ReplaceFile(const std::string& target, const std::string& from);
// The same with the copy read from the open descriptor `from`, from where it stands to its end.
bool ReplaceFile(const std::string& target, int from);

// Whether both paths name one file (same device and inode, links followed); false when either
// cannot be examined.
bool SameFile(const std::string& first, const std::string& second);

// Whether both files can be read and hold the same bytes.
bool SameContent(const std::string& first, const std::string& second);

}  // namespace Korvel::Config::Detail
