/*
 * Copies one port's standard attributes and counters into FcHbaPort and formats its two WWNs as
 * text.
 */
#include "hba/fc_hba_port.h"

#include <cstring>

#include "hba/attribute_text.h"
#include "hba/fixed_text.h"

namespace fcfw::hba {

void FcHbaPort::fromAttributes(const HBA_PORTATTRIBUTES& attributes, HBA_UINT32 port_index) {
  portWwn_ = attributes.PortWWN;
  fabricName_ = attributes.FabricName;
  portFcId_ = attributes.PortFcId;
  portType_ = attributes.PortType;
  portState_ = attributes.PortState;
  // Unlike the adapter's text fields, the whole field size is passed here.
  portSymbolicName_ = FieldText(attributes.PortSymbolicName, sizeof attributes.PortSymbolicName);
  osDeviceName_ = FieldText(attributes.OSDeviceName, sizeof attributes.OSDeviceName);
  portSupportedSpeed_ = attributes.PortSupportedSpeed;
  portSpeed_ = attributes.PortSpeed;
  portMaxFrameSize_ = attributes.PortMaxFrameSize;
  activeFc4Types_ = attributes.PortActiveFc4Types;
  supportedFc4Types_ = attributes.PortSupportedFc4Types;
  portIndex_ = port_index;
}

void FcHbaPort::setStatistics(const HBA_PORTSTATISTICS& statistics) {
  // This order fixes each counter's index in statistics_, from SecondsSinceLastReset at 0 to
  // InvalidCRCCount at 14.
  const HBA_INT64 counters[kStatisticsCount] = {
      statistics.SecondsSinceLastReset,
      statistics.TxFrames,
      statistics.TxWords,
      statistics.RxFrames,
      statistics.RxWords,
      statistics.LIPCount,
      statistics.NOSCount,
      statistics.ErrorFrames,
      statistics.DumpedFrames,
      statistics.LinkFailureCount,
      statistics.LossOfSyncCount,
      statistics.LossOfSignalCount,
      statistics.PrimitiveSeqProtocolErrCount,
      statistics.InvalidTxWordCount,
      statistics.InvalidCRCCount,
  };
  for (std::size_t i = 0; i < kStatisticsCount; ++i) {
    // A value of -1 is skipped, so a counter the library reports as -1 keeps its earlier value.
    // For example, a LIPCount of -1 leaves statistics_[5] as it was.
    if (counters[i] != -1) statistics_[i] = counters[i];
  }
}

std::string FcHbaPort::portWwnText() const { return WwnText(portWwn_); }

std::string FcHbaPort::fabricNameText() const { return WwnText(fabricName_); }

}  // namespace fcfw::hba
