/*
 * Each standard call is a thin wrapper that takes the process-wide dispatcher from
 * ProcessDispatcher() and hands the work to it. The library-level calls go to named dispatcher
 * methods, while each per-handle call names its HBA_ENTRYPOINTS slot by a pointer to member and
 * passes the handle and its remaining arguments to forward, or forwardVoid for slots that return
 * nothing. The dispatcher resolves the handle to the library that owns it and calls that slot; no
 * call here keeps state of its own.
 */
#include "hba/hba_calls.h"

#include "hba/dispatcher.h"

namespace fcfw::hba {

HBA_STATUS HBA_LoadLibrary() { return ProcessDispatcher().loadLibrary(); }

HBA_STATUS HBA_FreeLibrary() { return ProcessDispatcher().freeLibrary(); }

// Answered here and never forwarded: it names the version 1 entry-point set of hba_api.h, whatever
// the vendor libraries report.
HBA_UINT32 HBA_GetVersion() { return 1; }

HBA_UINT32 HBA_GetNumberOfAdapters() { return ProcessDispatcher().numberOfAdapters(); }

HBA_STATUS HBA_GetAdapterName(HBA_UINT32 index, char* name) {
  return ProcessDispatcher().adapterName(index, name);
}

// The handle returned is the dispatcher's own, which the per-handle calls below decode; it is not
// the library's handle.
HBA_HANDLE HBA_OpenAdapter(const char* name) { return ProcessDispatcher().openAdapter(name); }

void HBA_CloseAdapter(HBA_HANDLE handle) { ProcessDispatcher().closeAdapter(handle); }

HBA_STATUS HBA_GetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES* attributes) {
  // The pointer to member picks which slot of the owning library's HBA_ENTRYPOINTS is called; an
  // empty slot yields HBA_STATUS_ERROR_NOT_SUPPORTED without calling anything.
  return ProcessDispatcher().forward(handle, &HBA_ENTRYPOINTS::GetAdapterAttributesHandler,
                                     attributes);
}

HBA_STATUS HBA_GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                        HBA_PORTATTRIBUTES* attributes) {
  // After the handle, the arguments follow the slot's own parameter order, here port then
  // attributes, since forward passes them on to that slot.
  return ProcessDispatcher().forward(handle, &HBA_ENTRYPOINTS::GetAdapterPortAttributesHandler,
                                     port, attributes);
}

HBA_STATUS HBA_GetPortStatistics(HBA_HANDLE handle, HBA_UINT32 port,
                                 HBA_PORTSTATISTICS* statistics) {
  return ProcessDispatcher().forward(handle, &HBA_ENTRYPOINTS::GetPortStatisticsHandler, port,
                                     statistics);
}

HBA_STATUS HBA_GetDiscoveredPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                           HBA_UINT32 discovered, HBA_PORTATTRIBUTES* attributes) {
  return ProcessDispatcher().forward(handle, &HBA_ENTRYPOINTS::GetDiscoveredPortAttributesHandler,
                                     port, discovered, attributes);
}

HBA_STATUS HBA_GetPortAttributesByWWN(HBA_HANDLE handle, HBA_WWN port_wwn,
                                      HBA_PORTATTRIBUTES* attributes) {
  // The WWN travels by value, as the slot's type takes it.
  return ProcessDispatcher().forward(handle, &HBA_ENTRYPOINTS::GetPortAttributesByWWNHandler,
                                     port_wwn, attributes);
}

HBA_STATUS HBA_SendCTPassThru(HBA_HANDLE handle, void* request, HBA_UINT32 request_size,
                              void* response, HBA_UINT32 response_size) {
  // The buffers and their sizes go to the library as given; nothing here checks them.
  return ProcessDispatcher().forward(handle, &HBA_ENTRYPOINTS::SendCTPassThruHandler, request,
                                     request_size, response, response_size);
}

void HBA_RefreshInformation(HBA_HANDLE handle) {
  // forwardVoid, because this slot returns nothing: an undecodable handle or an empty slot gives
  // the caller no status.
  ProcessDispatcher().forwardVoid(handle, &HBA_ENTRYPOINTS::RefreshInformationHandler);
}

void HBA_ResetStatistics(HBA_HANDLE handle, HBA_UINT32 port) {
  // Also void, so a failed forward cannot be seen by the caller.
  ProcessDispatcher().forwardVoid(handle, &HBA_ENTRYPOINTS::ResetStatisticsHandler, port);
}

HBA_STATUS HBA_GetFcpTargetMapping(HBA_HANDLE handle, HBA_FCPTARGETMAPPING* mapping) {
  return ProcessDispatcher().forward(handle, &HBA_ENTRYPOINTS::GetFcpTargetMappingHandler, mapping);
}

HBA_STATUS HBA_GetFcpPersistentBinding(HBA_HANDLE handle, HBA_FCPBINDING* binding) {
  return ProcessDispatcher().forward(handle, &HBA_ENTRYPOINTS::GetFcpPersistentBindingHandler,
                                     binding);
}

HBA_STATUS HBA_GetEventBuffer(HBA_HANDLE handle, HBA_EVENTINFO* events, HBA_UINT32* event_count) {
  return ProcessDispatcher().forward(handle, &HBA_ENTRYPOINTS::GetEventBufferHandler, events,
                                     event_count);
}

HBA_STATUS HBA_SetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO* info) {
  return ProcessDispatcher().forward(handle, &HBA_ENTRYPOINTS::SetRNIDMgmtInfoHandler, info);
}

HBA_STATUS HBA_GetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO* info) {
  return ProcessDispatcher().forward(handle, &HBA_ENTRYPOINTS::GetRNIDMgmtInfoHandler, info);
}

HBA_STATUS HBA_SendRNID(HBA_HANDLE handle, HBA_WWN wwn, HBA_WWNTYPE wwn_type, void* response,
                        HBA_UINT32* response_size) {
  return ProcessDispatcher().forward(handle, &HBA_ENTRYPOINTS::SendRNIDHandler, wwn, wwn_type,
                                     response, response_size);
}

HBA_STATUS HBA_SendScsiInquiry(HBA_HANDLE handle, HBA_WWN port_wwn, HBA_UINT64 fc_lun,
                               HBA_UINT8 evpd, HBA_UINT32 page_code, void* response,
                               HBA_UINT32 response_size, void* sense, HBA_UINT32 sense_size) {
  // Eight arguments after the handle, in the exact order of HBASendScsiInquiryFunc; a swapped pair
  // of same-typed sizes would still compile.
  return ProcessDispatcher().forward(handle, &HBA_ENTRYPOINTS::ScsiInquiryHandler, port_wwn, fc_lun,
                                     evpd, page_code, response, response_size, sense, sense_size);
}

HBA_STATUS HBA_SendReportLUNs(HBA_HANDLE handle, HBA_WWN port_wwn, void* response,
                              HBA_UINT32 response_size, void* sense, HBA_UINT32 sense_size) {
  return ProcessDispatcher().forward(handle, &HBA_ENTRYPOINTS::ReportLUNsHandler, port_wwn,
                                     response, response_size, sense, sense_size);
}

HBA_STATUS HBA_SendReadCapacity(HBA_HANDLE handle, HBA_WWN port_wwn, HBA_UINT64 fc_lun,
                                void* response, HBA_UINT32 response_size, void* sense,
                                HBA_UINT32 sense_size) {
  // fc_lun sits between the WWN and the response buffer here, unlike in HBA_SendReportLUNs,
  // matching each slot's type.
  return ProcessDispatcher().forward(handle, &HBA_ENTRYPOINTS::ReadCapacityHandler, port_wwn,
                                     fc_lun, response, response_size, sense, sense_size);
}

}  // namespace fcfw::hba
