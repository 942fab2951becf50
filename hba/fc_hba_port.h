#pragma once
// One port of a Fibre Channel adapter: its attributes and counters, a plain value.
#include <array>
#include <string>

#include "hba/hba_api.h"

namespace fcfw::hba {

inline constexpr std::size_t kStatisticsCount = 15;

class FcHbaPort {
 public:
  FcHbaPort() = default;
  virtual ~FcHbaPort() = default;
  FcHbaPort(const FcHbaPort&) = default;
  FcHbaPort& operator=(const FcHbaPort&) = default;

  // Takes the port's attributes (the node WWN, classes of service and discovered-port count are
  // not kept) and the port index they were read with.
  void fromAttributes(const HBA_PORTATTRIBUTES& attributes, HBA_UINT32 port_index);
  // Takes every counter except those reported as -1 (not supported), which stay as they were.
  void setStatistics(const HBA_PORTSTATISTICS& statistics);

  const HBA_WWN& portWwn() const { return portWwn_; }
  HBA_UINT32 portFcId() const { return portFcId_; }
  HBA_PORTTYPE portType() const { return portType_; }
  HBA_PORTSTATE portState() const { return portState_; }
  std::string portSymbolicName() const { return portSymbolicName_; }
  std::string osDeviceName() const { return osDeviceName_; }
  HBA_PORTSPEED portSupportedSpeed() const { return portSupportedSpeed_; }
  HBA_PORTSPEED portSpeed() const { return portSpeed_; }
  HBA_UINT32 portMaxFrameSize() const { return portMaxFrameSize_; }
  const HBA_WWN& fabricName() const { return fabricName_; }
  HBA_UINT32 portIndex() const { return portIndex_; }
  const HBA_FC4TYPES& activeFc4Types() const { return activeFc4Types_; }
  const HBA_FC4TYPES& supportedFc4Types() const { return supportedFc4Types_; }
  // Counter number index (0 SecondsSinceLastReset .. 14 InvalidCRCCount).
  HBA_INT64 statistic(std::size_t index) const { return statistics_.at(index); }
  const std::array<HBA_INT64, kStatisticsCount>& statistics() const { return statistics_; }

  std::string portWwnText() const;
  std::string fabricNameText() const;

 private:
  HBA_WWN portWwn_{};
  HBA_UINT32 portFcId_ = 0;
  HBA_PORTTYPE portType_ = 1;
  HBA_PORTSTATE portState_ = 1;
  std::string portSymbolicName_ = "Undefined";
  std::string osDeviceName_ = "Undefined";
  HBA_PORTSPEED portSupportedSpeed_ = 0;
  HBA_PORTSPEED portSpeed_ = 0;
  HBA_UINT32 portMaxFrameSize_ = 0;
  HBA_WWN fabricName_{};
  HBA_UINT32 portIndex_ = 0;
  HBA_FC4TYPES activeFc4Types_{};
  HBA_FC4TYPES supportedFc4Types_{};
  std::array<HBA_INT64, kStatisticsCount> statistics_{};
};

// A text field of a library's structure, up to its first NUL or its end.
std::string FieldText(const char* field, std::size_t size);

}  // namespace fcfw::hba
