#pragma once
// The standard HBA API calls, over the process's dispatcher (dispatcher.h). Library-level calls
// first, then the per-handle calls, which decode the dispatcher handle and forward to the owning
// library: they return HBA_STATUS_ERROR_INVALID_HANDLE or HBA_STATUS_ERROR for a handle that does
// not decode, and HBA_STATUS_ERROR_NOT_SUPPORTED when the library registered no such call;
// otherwise the library's own result.
#include "hba/hba_api.h"

namespace fcfw::hba {

// HBA_STATUS_ERROR when the configuration file cannot be opened, else HBA_STATUS_OK.
HBA_STATUS HBA_LoadLibrary();
// Always HBA_STATUS_OK.
HBA_STATUS HBA_FreeLibrary();
// Always 1.
HBA_UINT32 HBA_GetVersion();
// Rebuilds the adapter list; its length.
HBA_UINT32 HBA_GetNumberOfAdapters();
// HBA_STATUS_OK, or HBA_STATUS_ERROR_ILLEGAL_INDEX when index is not below the count. name
// receives kAdapterNameSize (256) bytes.
HBA_STATUS HBA_GetAdapterName(HBA_UINT32 index, char* name);
// The dispatcher handle, 0 on failure.
HBA_HANDLE HBA_OpenAdapter(const char* name);
// Closes the adapter and forgets the handle.
void HBA_CloseAdapter(HBA_HANDLE handle);
HBA_STATUS HBA_GetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES* attributes);
HBA_STATUS HBA_GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                        HBA_PORTATTRIBUTES* attributes);
HBA_STATUS HBA_GetPortStatistics(HBA_HANDLE handle, HBA_UINT32 port,
                                 HBA_PORTSTATISTICS* statistics);
HBA_STATUS HBA_GetDiscoveredPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                           HBA_UINT32 discovered, HBA_PORTATTRIBUTES* attributes);
HBA_STATUS HBA_GetPortAttributesByWWN(HBA_HANDLE handle, HBA_WWN port_wwn,
                                      HBA_PORTATTRIBUTES* attributes);
HBA_STATUS HBA_SendCTPassThru(HBA_HANDLE handle, void* request, HBA_UINT32 request_size,
                              void* response, HBA_UINT32 response_size);
void HBA_RefreshInformation(HBA_HANDLE handle);
void HBA_ResetStatistics(HBA_HANDLE handle, HBA_UINT32 port);
HBA_STATUS HBA_GetFcpTargetMapping(HBA_HANDLE handle, HBA_FCPTARGETMAPPING* mapping);
HBA_STATUS HBA_GetFcpPersistentBinding(HBA_HANDLE handle, HBA_FCPBINDING* binding);
HBA_STATUS HBA_GetEventBuffer(HBA_HANDLE handle, HBA_EVENTINFO* events, HBA_UINT32* event_count);
HBA_STATUS HBA_SetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO* info);
HBA_STATUS HBA_GetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO* info);
HBA_STATUS HBA_SendRNID(HBA_HANDLE handle, HBA_WWN wwn, HBA_WWNTYPE wwn_type, void* response,
                        HBA_UINT32* response_size);
HBA_STATUS HBA_SendScsiInquiry(HBA_HANDLE handle, HBA_WWN port_wwn, HBA_UINT64 fc_lun,
                               HBA_UINT8 evpd, HBA_UINT32 page_code, void* response,
                               HBA_UINT32 response_size, void* sense, HBA_UINT32 sense_size);
HBA_STATUS HBA_SendReportLUNs(HBA_HANDLE handle, HBA_WWN port_wwn, void* response,
                              HBA_UINT32 response_size, void* sense, HBA_UINT32 sense_size);
HBA_STATUS HBA_SendReadCapacity(HBA_HANDLE handle, HBA_WWN port_wwn, HBA_UINT64 fc_lun,
                                void* response, HBA_UINT32 response_size, void* sense,
                                HBA_UINT32 sense_size);

}  // namespace fcfw::hba
