// A kept file's info file in the trash: its name, its text (the original path, URI-escaped,
// and the deletion date) and writing it, so that a file manager can show and restore it.
#pragma once

#include <string>
#include <string_view>

namespace varnholt {

// The name a file gets in the trash: its own, cut to leave room for a counter and the info
// file's ending, never inside a character.
std::string trashBaseName(const std::string& name);

// URI escaping, as info files want their paths: every byte but the unreserved ones and "/".
std::string escapeTrashPath(std::string_view path);

// The local time now, as an info file's deletion date ("YYYY-MM-DDThh:mm:ss").
std::string trashDeletionDateNow();

// The info file's text for a file from `originalPath`, deleted at `deletionDate`.
std::string trashInfoText(const std::string& originalPath, const std::string& deletionDate);

// Writes `text` as the new info file `name` in the open info folder `info`, on disk before
// it returns. Returns 0, or the errno value of the failure: EEXIST when the name is taken;
// otherwise nothing is left behind.
int writeTrashInfo(int info, const std::string& name, std::string_view text);

} // namespace varnholt
