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
  AddAdapterDevices(
      tool::kBootBiosRom, &fcfw::ReferenceEntry::bios, DeviceIdFrom::kAdapter,
      [this](std::size_t index) {
        return NormalizeVersion(fcfw::Widen(adapter_records_.at(index).optionRomVersion));
      });
}

int CComponent::Flash() {
  const int code = LaunchFlashTool(tool::kFlashCommand, tool::kToolPath);
  return code == 0 ? fcfw::kExitUpdated : fcfw::kExitFailure;
}

}  // namespace BrocadeComp
