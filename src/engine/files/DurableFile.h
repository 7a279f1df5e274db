#pragma once
// Replacing a small file so that a crash or power cut at any moment leaves
// either the old contents or the new ones on disk, never a mix or nothing.
#include <filesystem>
#include <string>
#include <string_view>

namespace th::DurableFile {

// Temp files are "<target>.tmp-<pid>-<n>", created with O_EXCL next to the
// target, so two writers never share one.
std::filesystem::path TempPrefix(const std::filesystem::path& target);

// Writes `text` to a fresh temp file, fsyncs it, renames it over `target` and
// fsyncs the directory. When `previous` is not empty and `target` exists, the
// old `target` is kept there first (a hard link, so no copy is made). False
// with `error` set when the new contents did not reach `target`; the old
// file is untouched then.
bool Replace(const std::filesystem::path& target, std::string_view text, const std::filesystem::path& previous,
             std::string& error);

// Removes temp files of `target` left by writers that died mid-write. Only
// safe while no other writer uses the directory. Returns how many went.
int RemoveStaleTemps(const std::filesystem::path& target);

}  // namespace th::DurableFile
