#include "framework/adapter_device_id.h"

#include <strings.h>

#include "hba/pci_ids.h"
#include "text/text.h"

namespace fcfw {
namespace {

bool IsKnown(const std::string& text) { return strcasecmp(text.c_str(), hba::kPciIdsUnknown) != 0; }

}  // namespace

std::wstring AdapterDeviceIdOf(const std::string& pci_id_text,
                               const std::string& subsystem_id_text) {
  std::string id;
  if (IsKnown(pci_id_text)) id += pci_id_text;
  if (IsKnown(subsystem_id_text)) id += subsystem_id_text;
  // Each inserted stop counts, so the next goes five characters further on.
  for (std::size_t at = 4; at < id.size(); at += 5) id.insert(at, 1, '.');
  return WidenBytes(id);
}

}  // namespace fcfw
