#include "components/brocade/brocade_component.h"

#include <memory>

#include "components/brocade/brocade_tool.h"
#include "framework/exit_codes.h"
#include "framework/versions.h"
#include "hba/vendor_extension_texts.h"
#include "regex/pattern.h"
#include "text/text.h"

namespace BrocadeComp {
namespace {

// Four dot-separated numbers; the head, when there is one, ends in a non-digit, so the group
// takes its first number whole, and being greedy it leaves the group the last such version.
constexpr const wchar_t* kVersionText = L"(.*\\D)?(\\d+\\.\\d+\\.\\d+\\.\\d+).*";
constexpr int kVersionGroup = 2;

// The version pattern, compiled at its first use and kept for the rest of the run; null when it
// does not compile.
const fcfw::UPattern* VersionPattern() {
  static const std::unique_ptr<fcfw::UPattern> pattern =
      fcfw::UPattern::compile(kVersionText, fcfw::FLAG_DOT_ALL);
  return pattern.get();
}

}  // namespace

CComponent::CComponent(const fcfw::ComponentPaths& paths) : CBaseCmp(paths) {
  adapter_vendor_ = fcfw::hba::extension_texts::kBrocadeVendor;
}

std::wstring CComponent::NormalizeVersion(const std::wstring& version) {
  const fcfw::UPattern* pattern = VersionPattern();
  if (pattern == nullptr) return version;
  const std::unique_ptr<fcfw::UMatcher> matcher = pattern->newMatcher(version);
  if (!matcher->matchWhole()) return version;
  return matcher->groupText(kVersionGroup);
}

void CComponent::CollectDevices() {
  for (std::size_t index = 0; index < adapter_records_.size(); ++index) {
    const std::wstring id = AdapterDeviceId(index);
    const int reference = FindReference(id);
    if (reference < 0) continue;
    const fcfw::ReferenceEntry& entry = catalogue_.entries[static_cast<std::size_t>(reference)];
    fcfw::DeviceEntry device;
    device.device_id = id;
    device.product_id = entry.model;
    fcfw::FirmwareItem item;
    item.type = tool::kBootBiosRom;
    item.version = entry.bios;
    item.active_version =
        NormalizeVersion(fcfw::Widen(adapter_records_.at(index).optionRomVersion));
    item.action = fcfw::ActionFor(CompareVersions(item.version, item.active_version));
    item.duration = entry.duration;
    item.shared = fcfw::kNotShared;
    device.firmware_items.push_back(item);
    discovery_data_.devices.push_back(device);
  }
}

int CComponent::Flash() {
  const int code = LaunchFlashTool(tool::kFlashCommand, tool::kToolPath);
  return code == 0 ? fcfw::kExitUpdated : fcfw::kExitFailure;
}

}  // namespace BrocadeComp
