/*
 * Opens zip bundles through libzip, reads their files and writes new ones. Both ways of opening
 * end in Finish, which checks the directory and fills three members in step: a position in
 * entries_ and indices_ stands for one file, and byName_ maps its name to that position. Read and
 * VerifyAll then share ReadIndex, which holds the data to the stated size. Writing applies the
 * same name rule as opening and builds the archive in memory before a path is touched.
 */
#include "engine/assets/bundle_archive.h"

#include <system_error>
#include <unordered_set>

#include <zip.h>

#include "engine/assets/file_io.h"

namespace engine {
namespace {

// For the bare codes zip_open and zip_fclose give. The text is copied into a string before
// zip_error_fini releases what it may point to.
std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

std::string ZipErrorText(zip_error_t* error) { return zip_error_strerror(error); }

// Opens a zip over a memory buffer (nullptr and 0 for a new, empty one).
// Answers the archive and sets `source` to its data source, or answers
// nullptr with `error` set.
zip_t* OpenOverBuffer(const void* data, size_t size, int flags, zip_source_t*& source, std::string& error) {
  zip_error_t zerr;
  zip_error_init(&zerr);
  // The 0 leaves the buffer with the caller, who must keep it alive and unchanged while the
  // archive uses it.
  source = zip_source_buffer_create(data, size, 0, &zerr);
  zip_t* archive = source ? zip_open_from_source(source, flags, &zerr) : nullptr;
  if (!archive) {
    error = ZipErrorText(&zerr);
    // A failed zip_open_from_source does not take the source over, so it is freed here; after
    // success the archive owns it.
    if (source) zip_source_free(source);
    source = nullptr;
  }
  zip_error_fini(&zerr);
  return archive;
}

// 1 January 2000, so that archives do not depend on when they were built.
constexpr time_t kFixedTimestamp = 946684800;

// The end-of-central-directory record alone: the smallest zip archive. libzip
// reads an empty input as an empty archive, but an empty bundle file is a
// failed download, never a bundle.
constexpr uint64_t kMinimumArchiveBytes = 22;

}  // namespace

bool IsSafeEntryName(std::string_view name, std::string* why) {
  auto reject = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (name.empty()) return reject("empty name");
  if (name.size() > 1024) return reject("name longer than 1024 characters");
  if (name.front() == '/') return reject("absolute path");
  for (char c : name) {
    // Where char is signed, the bytes of a UTF-8 name from 0x80 up would be negative and pass for
    // control characters.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return reject("control character in name");
    if (c == '\\') return reject("backslash in name");
    if (c == ':') return reject("colon in name");
  }
  size_t start = 0;
  // The <= gives a trailing slash its own round: in "a/" start becomes 2, the size, and the empty
  // last part is rejected. In "a/b" start goes 0, 2, 4 and the loop ends.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty()) return reject("empty path component");
    if (part == "." || part == "..") return reject("'.' or '..' path component");
    start = end + 1;
  }
  return true;
}

BundleArchive::~BundleArchive() {
  // Discarding closes the archive without writing. This runs before memory_ is destroyed, so
  // libzip's buffer is still there; zip_ is null when opening failed.
  if (zip_) zip_discard(zip_);
}

std::unique_ptr<BundleArchive> BundleArchive::OpenFile(const std::filesystem::path& path, std::string& error,
                                                       const BundleArchiveLimits& limits) {
  std::error_code ec;
  uint64_t size = std::filesystem::file_size(path, ec);
  // If the size cannot be read, this check is skipped and zip_open reports the cause.
  if (!ec && size < kMinimumArchiveBytes) {
    error = "Could not open bundle " + path.string() + ": Not a zip archive";
    return nullptr;
  }
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive) {
    error = "Could not open bundle " + path.string() + ": " + ZipErrorText(code);
    return nullptr;
  }
  std::unique_ptr<BundleArchive> result(new BundleArchive());
  // From here the object owns the handle, so a failure in Finish closes it through the destructor.
  result->zip_ = archive;
  result->origin_ = path.string();
  return Finish(std::move(result), error, limits);
}

std::unique_ptr<BundleArchive> BundleArchive::OpenMemory(std::string bytes, std::string& error,
                                                         const BundleArchiveLimits& limits) {
  // The archive object keeps the bytes and lives on the heap, so the buffer
  // handed to libzip never moves.
  if (bytes.size() < kMinimumArchiveBytes) {
    error = "Could not open bundle from memory: Not a zip archive";
    return nullptr;
  }
  std::unique_ptr<BundleArchive> holder(new BundleArchive());
  // The bytes must be in place before data() is taken below, and memory_ must not change
  // afterwards.
  holder->memory_ = std::move(bytes);
  zip_source_t* source = nullptr;
  zip_t* archive = OpenOverBuffer(holder->memory_.data(), holder->memory_.size(), ZIP_RDONLY | ZIP_CHECKCONS,
                                  source, error);
  if (!archive) {
    error = "Could not open bundle from memory: " + error;
    return nullptr;
  }
  holder->zip_ = archive;
  holder->origin_ = "memory";
  return Finish(std::move(holder), error, limits);
}

// Takes over an opened archive and gives it back indexed, or destroys it and answers null. It
// looks at directory values without unpacking data, so damaged contents show up in ReadIndex
// instead.
std::unique_ptr<BundleArchive> BundleArchive::Finish(std::unique_ptr<BundleArchive> result,
                                                     std::string& error, const BundleArchiveLimits& limits) {
  zip_t* archive = result->zip_;
  auto fail = [&](std::string text) -> std::unique_ptr<BundleArchive> {
    error = "Bad bundle " + result->origin_ + ": " + text;
    return nullptr;
  };

  zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0) return fail("cannot read the entry list");
  if (static_cast<uint64_t>(count) > limits.maxEntries)
    return fail(std::to_string(count) + " entries, more than the limit of " +
                std::to_string(limits.maxEntries));

  std::unordered_set<std::string> seen;
  uint64_t total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // st.valid tells which fields libzip filled in, so a field's bit is tested before its value is
    // used.
    if (zip_stat_index(archive, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      return fail("cannot read entry " + std::to_string(i));
    std::string name = st.name;
    bool directory = !name.empty() && name.back() == '/';
    // "sounds/" is checked as "sounds", since its trailing slash would count as an empty
    // component. A lone "/" becomes empty and is rejected.
    std::string checked = directory ? name.substr(0, name.size() - 1) : name;
    std::string why;
    if (!IsSafeEntryName(checked, &why)) return fail("unsafe entry name \"" + name + "\": " + why);
    // Names are compared without that slash, so a directory "a/" and a file "a" clash too.
    if (!seen.insert(checked).second) return fail("duplicate entry \"" + name + "\"");
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      return fail("entry \"" + name + "\" is encrypted");
    if (directory) continue;
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_CRC))
      return fail("entry \"" + name + "\" has no size or CRC");
    if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
      return fail("entry \"" + name + "\" uses an unsupported compression method");
    if (st.size > limits.maxEntryBytes)
      return fail("entry \"" + name + "\" is " + std::to_string(st.size) + " bytes, more than the limit of " +
                  std::to_string(limits.maxEntryBytes));
    // Checking after each addition keeps the sum small: with the default limits it reaches at most
    // 512 + 64 = 576 MiB before the loop stops, far from wrapping.
    total += st.size;
    if (total > limits.maxTotalBytes)
      return fail("entries add up to more than the limit of " + std::to_string(limits.maxTotalBytes) +
                  " bytes");
    // The size before the push is the new file's position. It can differ from the zip index: with
    // "a/" then "a/x", the file has position 0 and zip index 1.
    result->byName_.emplace(checked, result->entries_.size());
    result->entries_.push_back({checked, st.size, st.crc});
    result->indices_.push_back(i);
  }
  return result;
}

const BundleEntryInfo* BundleArchive::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  // Points into entries_, which does not change after Finish, so the pointer is good for as long
  // as the archive object lives.
  return it == byName_.end() ? nullptr : &entries_[it->second];
}

bool BundleArchive::Read(std::string_view name, std::string& out, std::string& error) const {
  auto it = byName_.find(std::string(name));
  if (it == byName_.end()) {
    // A missing name leaves `out` as it was, while a failed read in ReadIndex empties it.
    error = "Bundle " + origin_ + " has no entry \"" + std::string(name) + "\"";
    return false;
  }
  return ReadIndex(indices_[it->second], entries_[it->second], out, error);
}

bool BundleArchive::ReadIndex(uint64_t index, const BundleEntryInfo& info, std::string& out,
                              std::string& error) const {
  auto fail = [&](const std::string& text) {
    error = "Could not read \"" + info.name + "\" from bundle " + origin_ + ": " + text;
    out.clear();
    return false;
  };
  zip_file_t* file = zip_fopen_index(zip_, index, 0);
  if (!file) return fail(zip_strerror(zip_));
  // Finish held this size to maxEntryBytes, which bounds the allocation.
  out.resize(info.size);
  uint64_t filled = 0;
  // zip_fread may deliver less than asked, so reading goes on from `filled`. An empty entry skips
  // the loop.
  while (filled < info.size) {
    zip_int64_t n = zip_fread(file, out.data() + filled, info.size - filled);
    if (n < 0) {
      // The message belongs to the open file, so it is copied before zip_fclose.
      std::string text = zip_file_strerror(file);
      zip_fclose(file);
      return fail(text);
    }
    if (n == 0) {
      zip_fclose(file);
      return fail("data ends after " + std::to_string(filled) + " of " + std::to_string(info.size) +
                  " bytes");
    }
    filled += static_cast<uint64_t>(n);
  }
  // Reading to the end makes libzip compare the CRC; more data than the stated
  // size is damage too.
  char extra;
  // One byte past the stated size: 0 is a proper end, 1 means surplus data, and a negative result
  // is an error such as a CRC mismatch.
  zip_int64_t n = zip_fread(file, &extra, 1);
  if (n != 0) {
    std::string text = n < 0 ? std::string(zip_file_strerror(file)) : "more data than stated";
    zip_fclose(file);
    return fail(text);
  }
  int closed = zip_fclose(file);
  if (closed != 0) return fail(ZipErrorText(closed));
  return true;
}

bool BundleArchive::VerifyAll(std::string& error) const {
  std::string scratch;
  // Stops at the first damaged file, which `error` then names; scratch is reused between files.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!ReadIndex(indices_[i], entries_[i], scratch, error)) return false;
  return true;
}

bool WriteBundleArchive(std::string& out, const std::vector<BundleFile>& files, std::string& error) {
  out.clear();
  std::unordered_set<std::string> names;
  // All names are checked before libzip is involved, so these failures have nothing to release.
  for (const auto& f : files) {
    std::string why;
    if (!IsSafeEntryName(f.name, &why)) {
      error = "Cannot add \"" + f.name + "\" to a bundle: " + why;
      return false;
    }
    if (!names.insert(f.name).second) {
      error = "Cannot add \"" + f.name + "\" to a bundle twice";
      return false;
    }
  }
  if (files.empty()) {
    // The end-of-central-directory record alone: a valid archive with no entries.
    out.assign("PK\x05\x06", 4);
    // 4 signature bytes and 18 zeros make 22, exactly kMinimumArchiveBytes, so the size check on
    // opening lets an empty bundle through.
    out.append(18, '\0');
    return true;
  }

  zip_source_t* target = nullptr;
  zip_t* archive = OpenOverBuffer(nullptr, 0, ZIP_TRUNCATE, target, error);
  if (!archive) {
    error = "Cannot create a bundle: " + error;
    return false;
  }
  zip_source_keep(target);  // outlives zip_close so that the bytes can be read back

  // For failures up to and including zip_close, while the archive still exists. Callers build the
  // text first, because zip_discard ends the life of the zip_strerror string; the free then drops
  // the reference kept above.
  auto abandon = [&](std::string text) {
    error = std::move(text);
    zip_discard(archive);
    zip_source_free(target);
    return false;
  };
  for (const auto& f : files) {
    // The 0 leaves the bytes in `files`. libzip reads them during zip_close, so they must stay put
    // until then.
    zip_source_t* data = zip_source_buffer(archive, f.data.data(), f.data.size(), 0);
    if (!data) return abandon("Cannot add \"" + f.name + "\": " + zip_strerror(archive));
    zip_int64_t index = zip_file_add(archive, f.name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // zip_file_add takes the source over on success alone.
      zip_source_free(data);
      return abandon("Cannot add \"" + f.name + "\": " + zip_strerror(archive));
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
    zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), kFixedTimestamp, 0);
  }
  // Entries are compressed and written here. Success also frees the archive, so the code below
  // must release just `target`.
  if (zip_close(archive) != 0) return abandon(std::string("Cannot write a bundle: ") + zip_strerror(archive));

  bool ok = zip_source_open(target) == 0;
  if (ok) {
    char buffer[64 * 1024];
    for (;;) {
      zip_int64_t n = zip_source_read(target, buffer, sizeof buffer);
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    zip_source_close(target);
  }
  zip_source_free(target);
  if (!ok) {
    error = "Cannot read back the written bundle";
    // Drops whatever was read before the failure, so no partial bundle is returned.
    out.clear();
  }
  return ok;
}

bool WriteBundleArchive(const std::filesystem::path& path, const std::vector<BundleFile>& files,
                        std::string& error) {
  std::string bytes;
  // The && keeps the path untouched unless the whole archive was built.
  return WriteBundleArchive(bytes, files, error) && WriteFileAtomically(path, bytes, error);
}

}  // namespace engine
