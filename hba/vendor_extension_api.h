#pragma once
// The vendor management libraries' extension entry points (all named QRVFC_...): their attribute
// call returns the standard adapter attributes followed by the adapter's PCI identity.
#include <cstddef>

#include "hba/hba_api.h"

extern "C" {

// What QRVFC_GetAdapterAttributes2 fills; the caller provides the whole 2208 bytes.
struct ExtendedAdapterAttributes {
  HBA_ADAPTERATTRIBUTES standard;
  HBA_UINT32 subsystemIds;  // subsystem vendor id in bits 15..0, subsystem device id in 31..16
  HBA_UINT8 pciBus;
  HBA_UINT8 pciFunction;
  HBA_UINT8 pciDomain;
  HBA_UINT8 reserved[9];
};

typedef HBA_UINT32 (*QRVFCLoadLibraryFunc)();
typedef HBA_UINT32 (*QRVFCGetNumberOfAdaptersFunc)();
typedef HBA_UINT32 (*QRVFCGetAdapterNameFunc)(HBA_UINT32 index, char* name);
typedef HBA_UINT32 (*QRVFCOpenAdapterFunc)(char* name);
typedef HBA_UINT32 (*QRVFCGetAdapterAttributes2Func)(HBA_UINT32 handle,
                                                     ExtendedAdapterAttributes* attributes);
typedef void (*QRVFCCloseAdapterFunc)(HBA_UINT32 handle);
typedef HBA_UINT32 (*QRVFCFreeLibraryFunc)();

}  // extern "C"

static_assert(sizeof(ExtendedAdapterAttributes) == 2208);
static_assert(offsetof(ExtendedAdapterAttributes, standard.NodeWWN) == 640);
static_assert(offsetof(ExtendedAdapterAttributes, subsystemIds) == 2192);
static_assert(offsetof(ExtendedAdapterAttributes, pciBus) == 2196);
static_assert(offsetof(ExtendedAdapterAttributes, pciFunction) == 2197);
static_assert(offsetof(ExtendedAdapterAttributes, pciDomain) == 2198);
