#pragma once
#include <string>
#include <vector>

namespace fcfw {

// Action texts of a firmware item.
inline constexpr const wchar_t* kActionUpgrade = L"upgrade";
inline constexpr const wchar_t* kActionDowngrade = L"downgrade";
inline constexpr const wchar_t* kActionRewrite = L"rewrite";
// The shared text of an item that belongs to its device alone.
inline constexpr const wchar_t* kNotShared = L"no";

// One flashable image of a device.
struct FirmwareItem {
  std::wstring type;
  std::wstring firmware_id;
  std::wstring version;         // what the package carries
  std::wstring active_version;  // what the adapter runs now
  std::wstring action;          // "upgrade", "downgrade" or "rewrite"
  std::wstring duration;
  std::wstring message;
  std::wstring shared;
};

// One supported adapter (or adapter port) found by discovery.
struct DeviceEntry {
  std::wstring device_id;
  std::wstring product_id;
  std::wstring busnumber;
  std::wstring funcnumber;
  std::vector<FirmwareItem> firmware_items;
};

// What the discovery document reports.
struct DiscoveryData {
  std::wstring type;
  std::wstring alt_name;
  std::wstring version;
  std::wstring takes_effect;
  std::vector<DeviceEntry> devices;
};

}  // namespace fcfw
