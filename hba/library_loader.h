#pragma once
// The dynamic loader as the HBA access layer sees it, so that tests can stand in for vendor
// libraries without loading any.
#include <memory>
#include <string>

namespace fcfw::hba {

class LibraryLoader {
 public:
  virtual ~LibraryLoader() = default;
  // Opens the library at path (lazy binding); null when it cannot be opened. An empty path
  // opens nothing.
  virtual void* open(const std::string& path) = 0;
  // The address of the named symbol in an open library, or null when it has none.
  virtual void* symbol(void* library, const char* name) = 0;
  // Closes a library that open returned.
  virtual void close(void* library) = 0;
};

// The process's real dynamic loader.
std::unique_ptr<LibraryLoader> MakeDynamicLibraryLoader();

// A library handle closed through its loader when the owner goes away.
class LoadedLibrary {
 public:
  LoadedLibrary(LibraryLoader& loader, void* library) : loader_(&loader), library_(library) {}
  ~LoadedLibrary() {
    if (library_ != nullptr) loader_->close(library_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  void* get() const { return library_; }
  explicit operator bool() const { return library_ != nullptr; }

 private:
  LibraryLoader* loader_;
  void* library_;
};

}  // namespace fcfw::hba
