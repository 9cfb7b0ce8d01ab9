#pragma once
// Whole-file reads with a size cap, and writes that never leave a half-written
// file: the bytes go to a temporary file next to the target, are flushed to
// storage and only then renamed over it, so a failed or interrupted write
// keeps the previous file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// False (with `error`) when the file cannot be read or is larger than `maxBytes`.
bool ReadWholeFile(const std::filesystem::path& path, uint64_t maxBytes, std::string& out,
                   std::string& error);

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// Writes `bytes` to `path` (created or truncated) and flushes them to storage.
// On failure the file is removed.
bool WriteAndSync(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// Flushes a file, or a folder's list of names (after a rename), to storage.
bool SyncPath(const std::filesystem::path& path);

}  // namespace engine
