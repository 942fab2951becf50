#pragma once
// The names of HBA_ENTRYPOINTS' slots in their order: slot i of the block a library fills at
// registration is the function pointer at offset 8 * i.
#include <array>
#include <cstddef>

namespace fcfw::hba {

inline constexpr std::size_t kEntryPointCount = 24;
inline constexpr std::array<const char*, kEntryPointCount> kEntryPointNames = {
    "GetVersionHandler",
    "LoadLibraryHandler",
    "FreeLibraryHandler",
    "GetNumberOfAdaptersHandler",
    "GetAdapterNameHandler",
    "OpenAdapterHandler",
    "CloseAdapterHandler",
    "GetAdapterAttributesHandler",
    "GetAdapterPortAttributesHandler",
    "GetPortStatisticsHandler",
    "GetDiscoveredPortAttributesHandler",
    "GetPortAttributesByWWNHandler",
    "SendCTPassThruHandler",
    "RefreshInformationHandler",
    "ResetStatisticsHandler",
    "GetFcpTargetMappingHandler",
    "GetFcpPersistentBindingHandler",
    "GetEventBufferHandler",
    "SetRNIDMgmtInfoHandler",
    "GetRNIDMgmtInfoHandler",
    "SendRNIDHandler",
    "ScsiInquiryHandler",
    "ReportLUNsHandler",
    "ReadCapacityHandler",
};

}  // namespace fcfw::hba
