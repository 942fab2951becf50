// A vendor HBA library that misbehaves once asked for its adapters, for the capture's tests: a
// copy whose file name holds "crash" aborts, one whose name holds "hang" never answers. It
// registers every standard call it needs and links none of the project's libraries.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "hba/hba_api.h"

namespace {

HBA_UINT32 Version() { return 2; }
HBA_STATUS Started() { return HBA_STATUS_OK; }

bool FileNameHolds(const char* word) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Version), &info) == 0 || info.dli_fname == nullptr) {
    return false;
  }
  const char* slash = std::strrchr(info.dli_fname, '/');
  return std::strstr(slash != nullptr ? slash + 1 : info.dli_fname, word) != nullptr;
}

HBA_UINT32 Misbehave() {
  if (FileNameHolds("crash")) std::abort();
  while (FileNameHolds("hang")) pause();
  return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HBA_STATUS HBA_RegisterLibrary(
    HBA_ENTRYPOINTS* entry_points) {
  std::memset(entry_points, 0, sizeof *entry_points);
  entry_points->GetVersionHandler = Version;
  entry_points->LoadLibraryHandler = Started;
  entry_points->FreeLibraryHandler = Started;
  entry_points->GetNumberOfAdaptersHandler = Misbehave;
  entry_points->GetAdapterNameHandler = [](HBA_UINT32, char*) -> HBA_STATUS {
    return HBA_STATUS_ERROR;
  };
  return HBA_STATUS_OK;
}
