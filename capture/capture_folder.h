#pragma once
// The folder a capture is written to, written whole or not at all: everything goes into a fresh
// folder beside it, which takes the folder's name only when complete.
#include <optional>
#include <string>

namespace fcfw::capture {

class StagingFolder {
 public:
  // Makes a fresh folder beside target, named ".NAME.capture-XXXXXX" after target's NAME. None,
  // with error set, when it cannot be made.
  static std::optional<StagingFolder> Make(const std::string& target, std::string& error);
  // Removes the folder and all it holds, unless it was published.
  ~StagingFolder();
  StagingFolder(StagingFolder&& other) noexcept;
  StagingFolder& operator=(StagingFolder&&) = delete;
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const std::string& path() const { return path_; }
  // Writes text to the file at relative (its folders made as needed). False, with error set,
  // when any of it could not be written.
  bool write(const std::string& relative, const std::string& text, std::string& error) const;
  // Makes the folder at relative (and those above it). False, with error set, when it cannot.
  bool makeFolder(const std::string& relative, std::string& error) const;
  // Removes what lies at relative, and all it holds.
  void remove(const std::string& relative) const;
  // Gives the folder the target's name. A target that exists is replaced only when replace is
  // set, and then only when it is a folder; it is removed once the new folder stands in its
  // place. False, with error set, when the folder could not take the name (it is then removed
  // when this goes away, and the target is as it was).
  bool publish(bool replace, std::string& error);

 private:
  StagingFolder(std::string target, std::string path)
      : target_(std::move(target)), path_(std::move(path)) {}

  std::string target_;
  std::string path_;
  bool published_ = false;
};

// Removes path and, when it is a folder, all it holds (links are removed, not followed).
void RemoveTree(const std::string& path);

}  // namespace fcfw::capture
