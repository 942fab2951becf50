/*
 * Writes a capture into a hidden folder beside its target and only then gives it the target's
 * name. StagingFolder::Make creates the folder with mkdtemp, and write and makeFolder fill it by
 * relative paths. publish then either renames it onto a free name or swaps it with an existing
 * target folder. Until publish succeeds, the destructor removes the folder with RemoveTree. The
 * staging folder and the target share one parent, so the rename stays inside one folder.
 */
#include "capture/capture_folder.h"

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "shell/unique_file.h"

namespace fcfw::capture {
namespace {

// Formats a failure with the current errno text, so it must be called before any other call can
// change errno.
std::string Failure(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Splits off the last path component after dropping trailing slashes: "out/cap/" gives ("out",
// "cap"), "cap" gives (".", "cap"), "/cap" gives ("/", "cap"), and "/" gives ("/", ""), which Make
// refuses.
std::pair<std::string, std::string> SplitFolderAndName(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return {".", trimmed};
  return {slash == 0 ? "/" : trimmed.substr(0, slash), trimmed.substr(slash + 1)};
}

// With FTW_DEPTH a folder arrives as FTW_DP after its contents, so rmdir finds it empty; every
// other entry, links included, is unlinked. Failures are ignored, and returning 0 keeps the walk
// going.
int RemoveEntry(const char* path, const struct stat*, int kind, struct FTW*) {
  if (kind == FTW_DP) {
    rmdir(path);
  } else {
    unlink(path);
  }
  return 0;
}

bool MakeFolders(const std::string& path, std::string& error) {
  std::string made;
  // Creates each prefix that ends before a slash, then the whole path; searching from 1 skips a
  // leading slash. "/a/b" makes "/a" then "/a/b", and folders already there count as made.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    made = path.substr(0, slash);
    if (mkdir(made.c_str(), 0755) != 0 && errno != EEXIST) {
      error = Failure("cannot make", made);
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

}  // namespace

void RemoveTree(const std::string& path) {
  // 16 bounds the descriptors nftw keeps open; FTW_PHYS reports links themselves rather than what
  // they point to.
  nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::optional<StagingFolder> StagingFolder::Make(const std::string& target, std::string& error) {
  const auto [folder, name] = SplitFolderAndName(target);
  if (name.empty() || name == "." || name == "..") {
    error = "cannot write a capture to " + target;
    return std::nullopt;
  }
  // The staging name starts with a dot and lies in the target's own folder: "out/cap" gives
  // "out/.cap.capture-XXXXXX".
  std::string pattern = folder + "/." + name + ".capture-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    error = Failure("cannot make a folder in", folder);
    return std::nullopt;
  }
  // mkdtemp makes the folder accessible to its owner only; 0755 lets others read the published
  // capture.
  chmod(buffer.data(), 0755);
  return StagingFolder(folder + "/" + name, buffer.data());
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : target_(std::move(other.target_)),
      path_(std::move(other.path_)),
      published_(other.published_) {
  other.published_ = true;  // the moved-from owner removes nothing
}

StagingFolder::~StagingFolder() {
  if (!published_) RemoveTree(path_);
}

bool StagingFolder::makeFolder(const std::string& relative, std::string& error) const {
  return MakeFolders(path_ + "/" + relative, error);
}

bool StagingFolder::write(const std::string& relative, const std::string& text,
                          std::string& error) const {
  const std::size_t slash = relative.rfind('/');
  if (slash != std::string::npos && !makeFolder(relative.substr(0, slash), error)) return false;
  const std::string path = path_ + "/" + relative;
  UniqueFile file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = Failure("cannot write", path);
    return false;
  }
  // A short fwrite and a failing fclose both count as failures, since buffered data may first
  // reach the file on close. release hands the handle to fclose, so UniqueFile does not close it a
  // second time.
  const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  if (!written || std::fclose(file.release()) != 0) {
    error = Failure("cannot write", path);
    return false;
  }
  return true;
}

void StagingFolder::remove(const std::string& relative) const {
  RemoveTree(path_ + "/" + relative);
}

bool StagingFolder::publish(bool replace, std::string& error) {
  struct stat status;
  // lstat does not follow a link, so a link named like the target counts as existing and as not a
  // folder.
  const bool exists = lstat(target_.c_str(), &status) == 0;
  if (exists && !replace) {
    error = target_ + " already exists; give --force to replace it";
    return false;
  }
  if (exists && !S_ISDIR(status.st_mode)) {
    error = target_ + " exists and is not a folder";
    return false;
  }
  if (!exists) {
    // Never onto a folder made meanwhile.
    if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0) {
      error = Failure("cannot name the capture", target_);
      return false;
    }
    published_ = true;
    return true;
  }
  // RENAME_EXCHANGE swaps the two names in one step, so the target name never stands empty.
  // published_ stays false, so the destructor then removes the old folder under its swapped-in
  // staging name.
  if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0) {
    error = Failure("cannot put the capture in place of", target_);
    return false;
  }
  // The old folder now has the staging name; it goes as the staging folder would.
  return true;
}

}  // namespace fcfw::capture
