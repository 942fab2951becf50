// The one place that talks to the POSIX dynamic loader.
#include <dlfcn.h>

#include "hba/library_loader.h"

namespace fcfw::hba {
namespace {

class DynamicLibraryLoader : public LibraryLoader {
 public:
  void* open(const std::string& path) override {
    // An empty name would hand back the program itself.
    if (path.empty()) return nullptr;
    return dlopen(path.c_str(), RTLD_LAZY);
  }
  void* symbol(void* library, const char* name) override { return dlsym(library, name); }
  void close(void* library) override { dlclose(library); }
};

}  // namespace

std::unique_ptr<LibraryLoader> MakeDynamicLibraryLoader() {
  return std::make_unique<DynamicLibraryLoader>();
}

}  // namespace fcfw::hba
