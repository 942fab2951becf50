#pragma once
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace fcfw {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
// An open C stream, closed when the owner goes away.
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// Appends the whole of the file at path to text: true, or false when it cannot be opened.
inline bool ReadWholeFile(const std::string& path, std::string& text) {
  UniqueFile file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) text.append(chunk, got);
  return true;
}

struct PipeCloser {
  void operator()(std::FILE* pipe) const { pclose(pipe); }
};
// A stream from popen, closed (and its command waited for) when the owner goes away.
using UniquePipe = std::unique_ptr<std::FILE, PipeCloser>;

// A file descriptor (negative for none), closed when the owner goes away.
class UniqueDescriptor {
 public:
  explicit UniqueDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
  ~UniqueDescriptor() { reset(); }
  UniqueDescriptor(const UniqueDescriptor&) = delete;
  UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;
  UniqueDescriptor(UniqueDescriptor&& other) noexcept : descriptor_(other.descriptor_) {
    other.descriptor_ = -1;
  }
  UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  int get() const { return descriptor_; }
  // Closes the descriptor now.
  void reset() {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
  }

 private:
  int descriptor_;
};

}  // namespace fcfw
