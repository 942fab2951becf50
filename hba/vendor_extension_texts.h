#pragma once
// Every fixed text of the vendor extension loader: entry-point names, library paths and the
// result messages.

namespace fcfw::hba::extension_texts {

inline constexpr const char* kLoadLibrary = "QRVFC_LoadLibrary";
inline constexpr const char* kGetNumberOfAdapters = "QRVFC_GetNumberOfAdapters";
inline constexpr const char* kGetAdapterName = "QRVFC_GetAdapterName";
inline constexpr const char* kOpenAdapter = "QRVFC_OpenAdapter";
inline constexpr const char* kGetAdapterAttributes2 = "QRVFC_GetAdapterAttributes2";
inline constexpr const char* kCloseAdapter = "QRVFC_CloseAdapter";
inline constexpr const char* kFreeLibrary = "QRVFC_FreeLibrary";

// The vendors, as the components name the adapters they serve.
inline constexpr const char* kQLogicVendor = "QLogic";
inline constexpr const char* kEmulexVendor = "Emulex";
inline constexpr const char* kBrocadeVendor = "Brocade";

inline constexpr const char* kQLogicAdapterName = "qlogic";
inline constexpr const char* kEmulexAdapterName = "Emulex";

inline constexpr const char* kNullLibrary = "libHandle is NULL; cannot dlsym";
inline constexpr const char* kBindSuccess = "dlsym for QRVFC_GetAdapterAttributes2 success!";
inline constexpr const char* kBindFailure = "unable to dlsym for QRVFC_GetAdapterAttributes2";
// printf formats: the vendor handle and the call's result.
inline constexpr const char* kByHandleFailure =
    "fail to read adapter attribs: handle used is 0x%x: retStatus is 0x%x";
inline constexpr const char* kByHandleSuccess = "read adapter attribs Success! handle used is 0x%x";

inline constexpr const char* kPass = "pass";
inline constexpr const char* kMissingEntryPoint = "unable to dlsym for ";
inline constexpr const char* kStartFailure = "fail to load library";
inline constexpr const char* kNameFailure = "fail to get adapter number";
inline constexpr const char* kOpenFailure = "fail to open adapter";
// printf format: the adapter handle and the call's result.
inline constexpr const char* kDirectAttributesFailure =
    "fail to read adapter attribs, adapterHandle 0x%x, retStatus 0x%x";
inline constexpr const char* kNoWwnMatch = "could not find WWNN match";

inline constexpr const char* kQLogicLoadFailure = "unable to load qlsdm";
inline constexpr const char* kEmulexLoadFailure = "unable to load emsdm";
inline constexpr const char* kBrocadeLoadFailure = "unable to load bfahbaapi";

}  // namespace fcfw::hba::extension_texts
