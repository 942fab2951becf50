/*
 * Declares, with C linkage, the fixed-width integer aliases, the status codes, the attribute,
 * statistics, mapping, event and management structures, one function-pointer type per entry point,
 * and the block that gathers those pointers. A library's HBA_RegisterLibrary fills an
 * HBA_ENTRYPOINTS, and the dispatcher later calls through its slots, passing these structures by
 * pointer, so caller and library must agree on every byte. The static_asserts after the extern
 * block stop the build if any size or checked offset changes.
 */
#pragma once
// The SNIA Common HBA API types of the version 1 entry-point set, written from the standard's
// published binary layout. Vendor libraries are compiled against the same layout, so every size
// and the offsets that callers rely on are pinned below.
#include <cstddef>
#include <cstdint>

extern "C" {

// Fixed-width types keep every field the same size on each platform the library is built for.
typedef std::uint8_t HBA_UINT8;
typedef std::uint16_t HBA_UINT16;
typedef std::uint32_t HBA_UINT32;
typedef std::int64_t HBA_INT64;
typedef std::uint64_t HBA_UINT64;

// Handles, statuses and the enumerated port, speed, class and binding values are all plain 32-bit
// unsigned integers, not C++ enums, so they pass exactly as the library's own.
typedef HBA_UINT32 HBA_HANDLE;
typedef HBA_UINT32 HBA_STATUS;
typedef HBA_UINT32 HBA_PORTTYPE;
typedef HBA_UINT32 HBA_PORTSTATE;
typedef HBA_UINT32 HBA_PORTSPEED;
typedef HBA_UINT32 HBA_COS;
typedef HBA_UINT32 HBA_FCPBINDINGTYPE;
typedef HBA_UINT32 HBA_WWNTYPE;

// An unnamed enum based on HBA_STATUS lets these constants compare with and return as HBA_STATUS
// without casts; the numbers are part of the binary contract and must not be renumbered.
enum : HBA_STATUS {
  HBA_STATUS_OK = 0,
  HBA_STATUS_ERROR = 1,
  HBA_STATUS_ERROR_NOT_SUPPORTED = 2,
  HBA_STATUS_ERROR_INVALID_HANDLE = 3,
  HBA_STATUS_ERROR_ARG = 4,
  HBA_STATUS_ERROR_ILLEGAL_WWN = 5,
  HBA_STATUS_ERROR_ILLEGAL_INDEX = 6,
  HBA_STATUS_ERROR_MORE_DATA = 7,
  HBA_STATUS_ERROR_STALE_DATA = 8,
  HBA_STATUS_SCSI_CHECK_CONDITION = 9,
  HBA_STATUS_ERROR_BUSY = 10,
  HBA_STATUS_ERROR_TRY_AGAIN = 11,
  HBA_STATUS_ERROR_UNAVAILABLE = 12,
};

// A struct around the 8 bytes lets a WWN be passed by value, as the by-WWN and SCSI calls do,
// while keeping byte alignment.
struct HBA_WWN {
  HBA_UINT8 wwn[8];
};

// 32 bytes, that is 256 bits.
struct HBA_FC4TYPES {
  HBA_UINT8 bits[32];
};

// The char fields need not end in a NUL when full, so they are read back with FieldText, which
// stops at the field's size.
struct HBA_ADAPTERATTRIBUTES {
  char Manufacturer[64];
  char SerialNumber[64];
  char Model[256];
  char ModelDescription[256];
  // Offset 640 is 64 + 64 + 256 + 256, the four text fields before it.
  HBA_WWN NodeWWN;
  char NodeSymbolicName[256];
  char HardwareVersion[256];
  char DriverVersion[256];
  char OptionROMVersion[256];
  char FirmwareVersion[256];
  // Starts at 1928, which is FirmwareVersion's 1672 plus 256.
  HBA_UINT32 VendorSpecificID;
  HBA_UINT32 NumberOfPorts;
  // Ends at 1936 + 256 = 2192, the pinned size, so no tail padding follows.
  char DriverName[256];
};

struct HBA_PORTATTRIBUTES {
  HBA_WWN NodeWWN;
  HBA_WWN PortWWN;
  // At 16, just past the two 8-byte WWNs.
  HBA_UINT32 PortFcId;
  HBA_PORTTYPE PortType;
  HBA_PORTSTATE PortState;
  HBA_COS PortSupportedClassofService;
  // At 32: 16 plus four 4-byte fields.
  HBA_FC4TYPES PortSupportedFc4Types;
  HBA_FC4TYPES PortActiveFc4Types;
  char PortSymbolicName[256];
  char OSDeviceName[256];
  // At 608, which is 96 + 256 + 256, past the two name fields.
  HBA_PORTSPEED PortSupportedSpeed;
  HBA_PORTSPEED PortSpeed;
  HBA_UINT32 PortMaxFrameSize;
  // At 620, an offset only 4-aligned; that works because HBA_WWN has byte alignment.
  HBA_WWN FabricName;
  // At 628; its 4 bytes end the structure at 632.
  HBA_UINT32 NumberofDiscoveredPorts;
};

// A counter of -1 marks one the library does not support.
struct HBA_PORTSTATISTICS {
  // The 15 counters in this order are the indexes 0 to 14 that FcHbaPort::statistic uses.
  HBA_INT64 SecondsSinceLastReset;
  HBA_INT64 TxFrames;
  HBA_INT64 TxWords;
  HBA_INT64 RxFrames;
  HBA_INT64 RxWords;
  HBA_INT64 LIPCount;
  HBA_INT64 NOSCount;
  HBA_INT64 ErrorFrames;
  HBA_INT64 DumpedFrames;
  HBA_INT64 LinkFailureCount;
  HBA_INT64 LossOfSyncCount;
  HBA_INT64 LossOfSignalCount;
  HBA_INT64 PrimitiveSeqProtocolErrCount;
  HBA_INT64 InvalidTxWordCount;
  // At 14 * 8 = 112, the last counter.
  HBA_INT64 InvalidCRCCount;
};

struct HBA_SCSIID {
  char OSDeviceName[256];
  HBA_UINT32 ScsiBusNumber;
  HBA_UINT32 ScsiTargetNumber;
  HBA_UINT32 ScsiOSLun;
};

struct HBA_FCPID {
  HBA_UINT32 FcId;
  HBA_WWN NodeWWN;
  HBA_WWN PortWWN;
  HBA_UINT64 FcpLun;
};

struct HBA_FCPSCSIENTRY {
  HBA_SCSIID ScsiId;
  HBA_FCPID FcpId;
};

// Variable length: NumberOfEntries entries follow.
struct HBA_FCPTARGETMAPPING {
  HBA_UINT32 NumberOfEntries;
  HBA_FCPSCSIENTRY entry[1];
};

struct HBA_FCPBINDINGENTRY {
  HBA_FCPBINDINGTYPE type;
  HBA_SCSIID ScsiId;
  HBA_FCPID FcpId;
};

// Variable length: NumberOfEntries entries follow.
struct HBA_FCPBINDING {
  HBA_UINT32 NumberOfEntries;
  HBA_FCPBINDINGENTRY entry[1];
};

struct HBA_EVENTINFO {
  HBA_UINT32 EventCode;
  // EventCode tells which member holds the data; the largest members are four 32-bit words, so the
  // union is 16 bytes.
  union {
    struct {
      HBA_UINT32 PortFcId;
      HBA_UINT32 Reserved[3];
    } Link_EventInfo;
    struct {
      HBA_UINT32 PortFcId;
      HBA_UINT32 NPortPage;
      HBA_UINT32 Reserved[2];
    } RSCN_EventInfo;
    struct {
      HBA_UINT32 PTYData[4];
    } Pty_EventInfo;
    struct {
      HBA_UINT32 PortFcId;
    } Port_EventInfo;
  } Event;
};

struct HBA_MGMTINFO {
  HBA_WWN wwn;
  HBA_UINT32 unittype;
  HBA_UINT32 PortId;
  HBA_UINT32 NumberOfAttachedNodes;
  HBA_UINT16 IPVersion;
  HBA_UINT16 UDPPort;
  HBA_UINT8 IPAddress[16];
  HBA_UINT16 reserved;
  HBA_UINT16 TopologyDiscoveryFlags;
};

// Takes no handle: it reports the library's version, not an adapter's.
typedef HBA_UINT32 (*HBAGetVersionFunc)();
typedef HBA_STATUS (*HBALoadLibraryFunc)();
typedef HBA_STATUS (*HBAFreeLibraryFunc)();
typedef HBA_UINT32 (*HBAGetNumberOfAdaptersFunc)();
// No buffer size is passed, so the caller must provide a buffer as large as the library may write.
typedef HBA_STATUS (*HBAGetAdapterNameFunc)(HBA_UINT32 index, char* name);
typedef HBA_HANDLE (*HBAOpenAdapterFunc)(char* name);
typedef void (*HBACloseAdapterFunc)(HBA_HANDLE handle);
typedef HBA_STATUS (*HBAGetAdapterAttributesFunc)(HBA_HANDLE handle,
                                                  HBA_ADAPTERATTRIBUTES* attributes);
typedef HBA_STATUS (*HBAGetAdapterPortAttributesFunc)(HBA_HANDLE handle, HBA_UINT32 port,
                                                      HBA_PORTATTRIBUTES* attributes);
typedef HBA_STATUS (*HBAGetPortStatisticsFunc)(HBA_HANDLE handle, HBA_UINT32 port,
                                               HBA_PORTSTATISTICS* statistics);
typedef HBA_STATUS (*HBAGetDiscoveredPortAttributesFunc)(HBA_HANDLE handle, HBA_UINT32 port,
                                                         HBA_UINT32 discovered,
                                                         HBA_PORTATTRIBUTES* attributes);
// The WWN is passed by value, as 8 bytes, not through a pointer.
typedef HBA_STATUS (*HBAGetPortAttributesByWWNFunc)(HBA_HANDLE handle, HBA_WWN port_wwn,
                                                    HBA_PORTATTRIBUTES* attributes);
typedef HBA_STATUS (*HBASendCTPassThruFunc)(HBA_HANDLE handle, void* request,
                                            HBA_UINT32 request_size, void* response,
                                            HBA_UINT32 response_size);
// Returns nothing, so the dispatcher forwards it with forwardVoid and the caller gets no status.
typedef void (*HBARefreshInformationFunc)(HBA_HANDLE handle);
typedef void (*HBAResetStatisticsFunc)(HBA_HANDLE handle, HBA_UINT32 port);
typedef HBA_STATUS (*HBAGetFcpTargetMappingFunc)(HBA_HANDLE handle, HBA_FCPTARGETMAPPING* mapping);
typedef HBA_STATUS (*HBAGetFcpPersistentBindingFunc)(HBA_HANDLE handle, HBA_FCPBINDING* binding);
typedef HBA_STATUS (*HBAGetEventBufferFunc)(HBA_HANDLE handle, HBA_EVENTINFO* events,
                                            HBA_UINT32* event_count);
typedef HBA_STATUS (*HBASetRNIDMgmtInfoFunc)(HBA_HANDLE handle, HBA_MGMTINFO* info);
typedef HBA_STATUS (*HBAGetRNIDMgmtInfoFunc)(HBA_HANDLE handle, HBA_MGMTINFO* info);
typedef HBA_STATUS (*HBASendRNIDFunc)(HBA_HANDLE handle, HBA_WWN wwn, HBA_WWNTYPE wwn_type,
                                      void* response, HBA_UINT32* response_size);
typedef HBA_STATUS (*HBASendScsiInquiryFunc)(HBA_HANDLE handle, HBA_WWN port_wwn, HBA_UINT64 fc_lun,
                                             HBA_UINT8 evpd, HBA_UINT32 page_code, void* response,
                                             HBA_UINT32 response_size, void* sense,
                                             HBA_UINT32 sense_size);
typedef HBA_STATUS (*HBASendReportLUNsFunc)(HBA_HANDLE handle, HBA_WWN port_wwn, void* response,
                                            HBA_UINT32 response_size, void* sense,
                                            HBA_UINT32 sense_size);
typedef HBA_STATUS (*HBASendReadCapacityFunc)(HBA_HANDLE handle, HBA_WWN port_wwn,
                                              HBA_UINT64 fc_lun, void* response,
                                              HBA_UINT32 response_size, void* sense,
                                              HBA_UINT32 sense_size);

// The version 1 entry points, in the standard's order; a library registers them by filling this
// block in its HBA_RegisterLibrary. A null slot is an entry point the library does not offer.
struct HBA_ENTRYPOINTS {
  // The slot order is the binary layout libraries fill; inserting, removing or reordering a slot
  // shifts every later one.
  HBAGetVersionFunc GetVersionHandler;
  HBALoadLibraryFunc LoadLibraryHandler;
  HBAFreeLibraryFunc FreeLibraryHandler;
  HBAGetNumberOfAdaptersFunc GetNumberOfAdaptersHandler;
  HBAGetAdapterNameFunc GetAdapterNameHandler;
  HBAOpenAdapterFunc OpenAdapterHandler;
  HBACloseAdapterFunc CloseAdapterHandler;
  HBAGetAdapterAttributesFunc GetAdapterAttributesHandler;
  HBAGetAdapterPortAttributesFunc GetAdapterPortAttributesHandler;
  HBAGetPortStatisticsFunc GetPortStatisticsHandler;
  HBAGetDiscoveredPortAttributesFunc GetDiscoveredPortAttributesHandler;
  HBAGetPortAttributesByWWNFunc GetPortAttributesByWWNHandler;
  HBASendCTPassThruFunc SendCTPassThruHandler;
  HBARefreshInformationFunc RefreshInformationHandler;
  HBAResetStatisticsFunc ResetStatisticsHandler;
  HBAGetFcpTargetMappingFunc GetFcpTargetMappingHandler;
  HBAGetFcpPersistentBindingFunc GetFcpPersistentBindingHandler;
  HBAGetEventBufferFunc GetEventBufferHandler;
  HBASetRNIDMgmtInfoFunc SetRNIDMgmtInfoHandler;
  HBAGetRNIDMgmtInfoFunc GetRNIDMgmtInfoHandler;
  HBASendRNIDFunc SendRNIDHandler;
  HBASendScsiInquiryFunc ScsiInquiryHandler;
  HBASendReportLUNsFunc ReportLUNsHandler;
  // The 24th slot, at 23 * 8 = 184.
  HBASendReadCapacityFunc ReadCapacityHandler;
};

// What a vendor library exports under the name "HBA_RegisterLibrary".
typedef HBA_STATUS (*HBARegisterLibraryFunc)(HBA_ENTRYPOINTS* entry_points);

}  // extern "C"

// The pinned sizes and offsets below are checked at compile time on every build.
static_assert(sizeof(HBA_WWN) == 8);
static_assert(sizeof(HBA_ADAPTERATTRIBUTES) == 2192);
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, SerialNumber) == 64);
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, Model) == 128);
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, ModelDescription) == 384);
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, NodeWWN) == 640);
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, NodeSymbolicName) == 648);
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, HardwareVersion) == 904);
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, DriverVersion) == 1160);
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, OptionROMVersion) == 1416);
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, FirmwareVersion) == 1672);
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, VendorSpecificID) == 1928);
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, NumberOfPorts) == 1932);
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, DriverName) == 1936);
static_assert(sizeof(HBA_PORTATTRIBUTES) == 632);
static_assert(offsetof(HBA_PORTATTRIBUTES, PortWWN) == 8);
static_assert(offsetof(HBA_PORTATTRIBUTES, PortFcId) == 16);
static_assert(offsetof(HBA_PORTATTRIBUTES, PortSupportedFc4Types) == 32);
static_assert(offsetof(HBA_PORTATTRIBUTES, PortActiveFc4Types) == 64);
static_assert(offsetof(HBA_PORTATTRIBUTES, PortSymbolicName) == 96);
static_assert(offsetof(HBA_PORTATTRIBUTES, OSDeviceName) == 352);
static_assert(offsetof(HBA_PORTATTRIBUTES, PortSupportedSpeed) == 608);
static_assert(offsetof(HBA_PORTATTRIBUTES, PortSpeed) == 612);
static_assert(offsetof(HBA_PORTATTRIBUTES, PortMaxFrameSize) == 616);
static_assert(offsetof(HBA_PORTATTRIBUTES, FabricName) == 620);
static_assert(offsetof(HBA_PORTATTRIBUTES, NumberofDiscoveredPorts) == 628);
// Fifteen 8-byte counters with no padding between them.
static_assert(sizeof(HBA_PORTSTATISTICS) == 15 * 8);
static_assert(offsetof(HBA_PORTSTATISTICS, InvalidCRCCount) == 14 * 8);
// Exactly 24 slots, each a pointer.
static_assert(sizeof(HBA_ENTRYPOINTS) == 24 * sizeof(void*));
// Together with the check above this requires 8-byte function pointers, so the header only builds
// where pointers are 64-bit.
static_assert(sizeof(HBA_ENTRYPOINTS) == 192);
static_assert(offsetof(HBA_ENTRYPOINTS, GetVersionHandler) == 0);
// OpenAdapterHandler is the sixth slot, index 5, so 40 bytes in.
static_assert(offsetof(HBA_ENTRYPOINTS, OpenAdapterHandler) == 5 * 8);
static_assert(offsetof(HBA_ENTRYPOINTS, GetPortStatisticsHandler) == 9 * 8);
static_assert(offsetof(HBA_ENTRYPOINTS, ReadCapacityHandler) == 23 * 8);
