/*
 * Fakes the vendor libraries behind a loader. A process-wide table holds one FakeLibrary per slot,
 * and the template Calls<L> supplies that slot's C entry points as static functions, since plain
 * function pointers cannot carry the library. FakeWorld assigns slots by path, and its Loader
 * hands out the address of g_handles[slot] as the library handle, recovering the slot from it to
 * resolve symbols through SymbolOf. Standard entry points reach the dispatcher through the
 * exported HBA_RegisterLibrary, which fills HBA_ENTRYPOINTS, while extension calls are looked up
 * directly by their QRVFC_ names. Each entry point appends a line to its library's calls for tests
 * to check.
 */
#include "tests/hba/fake_vendor_library.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "hba/vendor_extension_api.h"

namespace fcfw::hba::testing {
namespace {

// Filled by FakeWorld::library and cleared in ~FakeWorld. Entry points dereference their slot
// without a check, so a slot must hold a library whenever it is called.
FakeLibrary* g_libraries[kMaxFakeLibraries] = {};

std::string Hex(HBA_UINT32 value) {
  char text[16];
  // Lowercase hex with a 0x prefix, so calls read like "CloseAdapter 0x12345". 16 characters hold
  // any 32-bit value.
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// Returns the first adapter whose name is exactly equal, comparing case, or nullptr.
FakeAdapter* AdapterByName(FakeLibrary& library, const char* name) {
  for (FakeAdapter& adapter : library.adapters) {
    if (adapter.name == name) return &adapter;
  }
  return nullptr;
}

// Libraries see either their whole handle or its low 16 bits.
FakeAdapter* AdapterByHandle(FakeLibrary& library, HBA_UINT32 handle) {
  for (FakeAdapter& adapter : library.adapters) {
    // An adapter with handle 0 never matches, because 0 is what a failed open returns. For
    // example, an adapter with handle 0x12345 is found by 0x12345 or by 0x2345.
    if (adapter.handle != 0 && (adapter.handle == handle || (adapter.handle & 0xFFFFu) == handle)) {
      return &adapter;
    }
  }
  return nullptr;
}

void CopyName(char* buffer, const std::string& name) {
  // Copies the terminator too, with no bound, so the buffer must hold name.size() + 1 bytes.
  std::memcpy(buffer, name.c_str(), name.size() + 1);
}

// One set of entry points per library slot L, since plain function pointers carry no context.
template <int L>
struct Calls {
  // Dereferences slot L, which must hold a library whenever the entry point is called.
  static FakeLibrary& Library() { return *g_libraries[L]; }
  static void Note(const std::string& call) { Library().calls.push_back(call); }

  static HBA_UINT32 GetVersion() {
    Note("GetVersion");
    return Library().version;
  }
  static HBA_STATUS LoadLibrary() {
    Note("LoadLibrary");
    return Library().loadStatus;
  }
  static HBA_STATUS FreeLibrary() {
    Note("FreeLibrary");
    return HBA_STATUS_OK;
  }
  static HBA_UINT32 GetNumberOfAdapters() {
    Note("GetNumberOfAdapters");
    return static_cast<HBA_UINT32>(Library().adapters.size());
  }
  static HBA_STATUS GetAdapterName(HBA_UINT32 index, char* name) {
    Note("GetAdapterName " + std::to_string(index));
    // An index past the list gives an illegal index. A set nameStatus makes just that adapter's
    // name fail.
    if (index >= Library().adapters.size()) return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    const FakeAdapter& adapter = Library().adapters[index];
    if (adapter.nameStatus != HBA_STATUS_OK) return adapter.nameStatus;
    CopyName(name, adapter.name);
    return HBA_STATUS_OK;
  }
  static HBA_HANDLE OpenAdapter(char* name) {
    Note(std::string("OpenAdapter ") + name);
    const FakeAdapter* adapter = AdapterByName(Library(), name);
    // Returns 0 when no adapter has the name, or when the adapter's handle is 0.
    return adapter == nullptr ? 0 : adapter->handle;
  }
  static void CloseAdapter(HBA_HANDLE handle) { Note("CloseAdapter " + Hex(handle)); }
  static HBA_STATUS GetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES* attributes) {
    Note("GetAdapterAttributes " + Hex(handle));
    const FakeAdapter* adapter = AdapterByHandle(Library(), handle);
    if (adapter == nullptr) return HBA_STATUS_ERROR_INVALID_HANDLE;
    if (adapter->attributesStatus != HBA_STATUS_OK) return adapter->attributesStatus;
    *attributes = adapter->attributes;
    return HBA_STATUS_OK;
  }
  static HBA_STATUS GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                             HBA_PORTATTRIBUTES* attributes) {
    Note("GetAdapterPortAttributes " + Hex(handle) + " " + std::to_string(port));
    const FakeAdapter* adapter = AdapterByHandle(Library(), handle);
    // An unknown handle, or a port number at or past the adapter's port count, gives an argument
    // error.
    if (adapter == nullptr || port >= adapter->ports.size()) return HBA_STATUS_ERROR_ARG;
    if (adapter->ports[port].attributesStatus != HBA_STATUS_OK) {
      return adapter->ports[port].attributesStatus;
    }
    *attributes = adapter->ports[port].attributes;
    return HBA_STATUS_OK;
  }
  static HBA_STATUS GetPortStatistics(HBA_HANDLE handle, HBA_UINT32 port,
                                      HBA_PORTSTATISTICS* statistics) {
    Note("GetPortStatistics " + Hex(handle) + " " + std::to_string(port));
    const FakeAdapter* adapter = AdapterByHandle(Library(), handle);
    if (adapter == nullptr || port >= adapter->ports.size()) return HBA_STATUS_ERROR_ARG;
    if (adapter->ports[port].statisticsStatus != HBA_STATUS_OK) {
      return adapter->ports[port].statisticsStatus;
    }
    *statistics = adapter->ports[port].statistics;
    return HBA_STATUS_OK;
  }
  static void RefreshInformation(HBA_HANDLE handle) { Note("RefreshInformation " + Hex(handle)); }

  static HBA_STATUS RegisterLibrary(HBA_ENTRYPOINTS* entry_points) {
    Note("RegisterLibrary");
    FakeLibrary& library = Library();
    // Zero-initialized, so every slot named in missingSlots stays null before the block is copied
    // out whole.
    HBA_ENTRYPOINTS calls{};
    // Slot names match the HBA_ENTRYPOINTS field names, as the tests spell them.
    const auto offer = [&library](const char* slot) {
      return library.missingSlots.count(slot) == 0;
    };
    if (offer("GetVersionHandler")) calls.GetVersionHandler = GetVersion;
    if (offer("LoadLibraryHandler")) calls.LoadLibraryHandler = LoadLibrary;
    if (offer("FreeLibraryHandler")) calls.FreeLibraryHandler = FreeLibrary;
    if (offer("GetNumberOfAdaptersHandler")) calls.GetNumberOfAdaptersHandler = GetNumberOfAdapters;
    if (offer("GetAdapterNameHandler")) calls.GetAdapterNameHandler = GetAdapterName;
    if (offer("OpenAdapterHandler")) calls.OpenAdapterHandler = OpenAdapter;
    if (offer("CloseAdapterHandler")) calls.CloseAdapterHandler = CloseAdapter;
    if (offer("GetAdapterAttributesHandler")) {
      calls.GetAdapterAttributesHandler = GetAdapterAttributes;
    }
    if (offer("GetAdapterPortAttributesHandler")) {
      calls.GetAdapterPortAttributesHandler = GetAdapterPortAttributes;
    }
    if (offer("GetPortStatisticsHandler")) calls.GetPortStatisticsHandler = GetPortStatistics;
    if (offer("RefreshInformationHandler")) calls.RefreshInformationHandler = RefreshInformation;
    *entry_points = calls;
    // A later edition's library writes further slots after the first edition's block.
    std::memset(reinterpret_cast<unsigned char*>(entry_points) + sizeof(HBA_ENTRYPOINTS), 0x5A,
                library.registrationOverrun);
    // The slots are filled even when the registration status is a failure.
    return library.registerStatus;
  }

  static HBA_UINT32 QrvfcLoadLibrary() {
    Note("QRVFC_LoadLibrary");
    return Library().qrvfcLoadStatus;
  }
  static HBA_UINT32 QrvfcGetNumberOfAdapters() {
    Note("QRVFC_GetNumberOfAdapters");
    return static_cast<HBA_UINT32>(Library().adapters.size());
  }
  static HBA_UINT32 QrvfcGetAdapterName(HBA_UINT32 index, char* name) {
    Note("QRVFC_GetAdapterName " + std::to_string(index));
    // at() throws std::out_of_range for an index past the list, rather than returning a status.
    const FakeAdapter& adapter = Library().adapters.at(index);
    // Any non-zero qrvfcNameStatus is returned as it is; 0 means success.
    if (adapter.qrvfcNameStatus != 0) return adapter.qrvfcNameStatus;
    CopyName(name, adapter.name);
    return 0;
  }
  static HBA_UINT32 QrvfcOpenAdapter(char* name) {
    Note(std::string("QRVFC_OpenAdapter ") + name);
    const FakeAdapter* adapter = AdapterByName(Library(), name);
    return adapter == nullptr ? 0 : adapter->handle;
  }
  static HBA_UINT32 QrvfcGetAdapterAttributes2(HBA_UINT32 handle,
                                               ExtendedAdapterAttributes* block) {
    Note("QRVFC_GetAdapterAttributes2 " + Hex(handle));
    const FakeAdapter* adapter = AdapterByHandle(Library(), handle);
    if (adapter == nullptr) return 0x99;
    if (adapter->extendedStatus != 0) return adapter->extendedStatus;
    // The standard attributes are copied first, then the node WWN is replaced by extendedNodeWwn.
    // This lets a test give the extension block a node WWN different from the standard one.
    block->standard = adapter->attributes;
    block->standard.NodeWWN = adapter->extendedNodeWwn;
    block->subsystemIds = adapter->subsystemIds;
    block->pciBus = adapter->pciBus;
    block->pciFunction = adapter->pciFunction;
    block->pciDomain = adapter->pciDomain;
    return 0;
  }
  static void QrvfcCloseAdapter(HBA_UINT32 handle) { Note("QRVFC_CloseAdapter " + Hex(handle)); }
  static HBA_UINT32 QrvfcFreeLibrary() {
    Note("QRVFC_FreeLibrary");
    return 0;
  }

  static void* Symbol(const std::string& name) {
    FakeLibrary& library = Library();
    // missingSymbols is checked first, so it can hide HBA_RegisterLibrary as well. Unknown names
    // give nullptr.
    if (library.missingSymbols.count(name) != 0) return nullptr;
    if (name == "HBA_RegisterLibrary") {
      // An extension-only library, or one told not to export registration, withholds the
      // registration symbol while still offering the QRVFC_ symbols.
      if (!library.exportsRegister || library.extensionOnly) return nullptr;
      return reinterpret_cast<void*>(RegisterLibrary);
    }
    if (name == "QRVFC_LoadLibrary") return reinterpret_cast<void*>(QrvfcLoadLibrary);
    if (name == "QRVFC_GetNumberOfAdapters") {
      return reinterpret_cast<void*>(QrvfcGetNumberOfAdapters);
    }
    if (name == "QRVFC_GetAdapterName") return reinterpret_cast<void*>(QrvfcGetAdapterName);
    if (name == "QRVFC_OpenAdapter") return reinterpret_cast<void*>(QrvfcOpenAdapter);
    if (name == "QRVFC_GetAdapterAttributes2") {
      return reinterpret_cast<void*>(QrvfcGetAdapterAttributes2);
    }
    if (name == "QRVFC_CloseAdapter") return reinterpret_cast<void*>(QrvfcCloseAdapter);
    if (name == "QRVFC_FreeLibrary") return reinterpret_cast<void*>(QrvfcFreeLibrary);
    return nullptr;
  }
};

// Maps a runtime slot to its template instance. Cases 0–3 match kMaxFakeLibraries, and any other
// slot gives nullptr.
void* SymbolOf(int slot, const std::string& name) {
  switch (slot) {
    case 0:
      return Calls<0>::Symbol(name);
    case 1:
      return Calls<1>::Symbol(name);
    case 2:
      return Calls<2>::Symbol(name);
    case 3:
      return Calls<3>::Symbol(name);
  }
  return nullptr;
}

// Handles given out by the loader: one distinct address per library slot.
char g_handles[kMaxFakeLibraries];

}  // namespace

FakeAdapter& FakeLibrary::addAdapter(const std::string& name, HBA_UINT32 handle,
                                     HBA_UINT8 wwn_tail) {
  FakeAdapter adapter;
  adapter.name = name;
  adapter.handle = handle;
  // Every fake WWN shares these seven leading bytes, so wwn_tail alone tells adapters apart. The
  // standard and the extended node WWN start out equal.
  const HBA_WWN wwn = {{0x20, 0x00, 0x00, 0x00, 0xC9, 0x5A, 0x0B, wwn_tail}};
  adapter.attributes.NodeWWN = wwn;
  adapter.extendedNodeWwn = wwn;
  adapters.push_back(adapter);
  // The reference points into the vector, so a later addAdapter may invalidate it.
  return adapters.back();
}

bool FakeLibrary::called(const std::string& call) const {
  for (const std::string& made : calls) {
    // Only an exact match of the whole call line counts.
    if (made == call) return true;
  }
  return false;
}

class FakeWorld::Loader : public LibraryLoader {
 public:
  explicit Loader(FakeWorld& world) : world_(world) {}
  void* open(const std::string& path) override {
    const auto found = world_.slots_.find(path);
    // A path with no fake library fails to open and is not counted.
    if (found == world_.slots_.end()) return nullptr;
    ++world_.open_count_;
    // Each slot gets its own address, and symbol() turns it back into the slot index.
    return &g_handles[found->second];
  }
  void* symbol(void* library, const char* name) override {
    // The pointer difference from g_handles is the slot index.
    return SymbolOf(static_cast<int>(static_cast<char*>(library) - g_handles), name);
  }
  void close(void* library) override {
    // A null close throws, and each close lowers the count. openLibraries() therefore returns to 0
    // only when every open is matched by a close.
    if (library == nullptr) throw std::logic_error("closing a library that was never opened");
    --world_.open_count_;
  }

 private:
  FakeWorld& world_;
};

// The libraries' entry points reach them through one process-wide table: one world at a time.
bool g_world_alive = false;

// The configuration lives in the world's own temporary directory. Construction throws while
// another world exists.
FakeWorld::FakeWorld() : config_path_(directory_.File("hba.conf")) {
  if (g_world_alive) throw std::logic_error("only one fake world at a time");
  g_world_alive = true;
}

FakeWorld::~FakeWorld() {
  g_world_alive = false;
  // The discarded return of the replacement destroys the installed dispatcher here. That happens
  // before the fake libraries its entry points use are deleted.
  if (installed_) ReplaceProcessDispatcher(std::move(previous_));
  for (FakeLibrary*& library : g_libraries) {
    delete library;
    library = nullptr;
  }
}

// The same path always returns the same library. New paths take slots 0, 1, 2, 3 in order of first
// request, and a fifth throws.
FakeLibrary& FakeWorld::library(const std::string& path) {
  const auto found = slots_.find(path);
  if (found != slots_.end()) return *g_libraries[found->second];
  const int slot = static_cast<int>(slots_.size());
  if (slot >= kMaxFakeLibraries) throw std::logic_error("too many fake libraries");
  slots_[path] = slot;
  g_libraries[slot] = new FakeLibrary();
  return *g_libraries[slot];
}

void FakeWorld::writeConfig(const std::string& text) {
  // A file that cannot be written throws, so a test never runs against a stale configuration.
  if (!fcfw::testing::WriteFile(config_path_, text)) throw std::runtime_error("cannot write");
}

HbaDispatcher& FakeWorld::installDispatcher() {
  auto dispatcher = std::make_unique<HbaDispatcher>(std::make_unique<Loader>(*this), config_path_);
  HbaDispatcher& installed = *dispatcher;
  std::unique_ptr<HbaDispatcher> previous = ReplaceProcessDispatcher(std::move(dispatcher));
  // previous_ is set only on the first install. Later installs in the same world destroy the
  // dispatcher they replace, and the world still restores the one from before it.
  if (!installed_) previous_ = std::move(previous);
  installed_ = true;
  return installed;
}

}  // namespace fcfw::hba::testing
