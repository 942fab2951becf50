#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/paths.h"

namespace fcfw {

// The BIOS flag of an entry that has not been told it lacks a boot BIOS image.
inline constexpr std::uint32_t kBiosFlagPresent = 2;

// One adapter model the package supports.
struct ReferenceEntry {
  std::wstring type;
  std::wstring device_id;  // compared ignoring case by FindReference
  std::wstring model;
  std::wstring firmware;
  std::wstring bios;
  std::wstring boot;
  std::wstring duration;
  // Cleared when a `bios` element gives an empty value; any non-zero value means the entry
  // carries a boot BIOS image.
  std::uint32_t bios_flag = kBiosFlagPresent;
};

// The package's reference.xml.
class ReferenceCatalogue {
 public:
  explicit ReferenceCatalogue(std::string path = paths::kReferenceCatalogue)
      : path_(std::move(path)) {}

  // Reads the catalogue file and appends what it holds. Returns false when the file is missing
  // or not well-formed XML; a well-formed document without the recognised elements loads as
  // an empty catalogue (true).
  bool LoadReferences();

  // Reads a catalogue from XML text (same rules as LoadReferences, without the file).
  bool LoadFromText(const std::string& xml);

  // The first entry whose device id equals id ignoring case, or -1. An entry that an earlier
  // one with the same id precedes is never found: that earlier one shadows it.
  int Find(const std::wstring& id) const;

  std::wstring discovery_app_path;
  std::wstring installer_app_path;
  // Whether the command line read was written as plain text rather than in a CDATA section
  // that is the element's first child: its text is then not read, and the value is empty.
  bool discovery_app_path_plain_text = false;
  bool installer_app_path_plain_text = false;
  std::vector<ReferenceEntry> entries;

 private:
  std::string path_;
};

}  // namespace fcfw
