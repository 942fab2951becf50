// libFuzzer target: the input is a catalogue text (reference.xml). It is loaded, loaded again,
// and each entry becomes a device of a discovery document whose values are the entry's texts;
// the document must read back as XML holding exactly those texts.
//
// Checks: loading is deterministic and appends; a text that does not load leaves the catalogue
// empty; every loaded text is well-formed UTF-8 of characters XML can hold; the BIOS flag is 0
// or kBiosFlagPresent; the document is not empty and, unless FCFW_FUZZ_DOCUMENT_MUST_PARSE=0,
// parses and gives back every value as it was.
#include <libxml/xmlerror.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/catalogue.h"
#include "framework/discovery_data.h"
#include "framework/discovery_document.h"
#include "framework/xml_library.h"
#include "tests/fuzz/fuzz_check.h"
#include "text/text.h"

namespace {

bool SameEntry(const fcfw::ReferenceEntry& a, const fcfw::ReferenceEntry& b) {
  return a.type == b.type && a.device_id == b.device_id && a.model == b.model &&
         a.firmware == b.firmware && a.bios == b.bios && a.boot == b.boot &&
         a.duration == b.duration && a.bios_flag == b.bios_flag;
}

void CheckLoadedText(const std::wstring& text) {
  for (const wchar_t ch : text) FUZZ_CHECK(ch >= 0 && ch <= 0xFF);  // one byte per character
  const std::string bytes = fcfw::NarrowBytes(text);
  FUZZ_CHECK_MSG(fcfw_fuzz::IsXmlText(bytes), fcfw_fuzz::Escaped(bytes));
}

// The entry as one device with one item, every text of the entry used.
fcfw::DeviceEntry DeviceOf(const fcfw::ReferenceEntry& entry) {
  fcfw::DeviceEntry device;
  device.device_id = entry.device_id;
  device.product_id = entry.model;
  device.busnumber = entry.type;
  device.funcnumber = entry.duration;
  fcfw::FirmwareItem item;
  item.type = entry.type;
  item.firmware_id = entry.device_id;
  item.version = entry.firmware;
  item.active_version = entry.bios;
  item.action = entry.boot;
  item.duration = entry.duration;
  item.message = entry.model;
  item.shared = entry.boot;
  device.firmware_items.push_back(item);
  return device;
}

void Quiet(void*, const char*, ...) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // libxml2 reports a text that does not decode in its declared encoding on the console even
  // with its errors turned off; thousands of such inputs would drown the fuzzer's own output.
  fcfw::EnsureXmlLibrary();
  xmlSetGenericErrorFunc(nullptr, Quiet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string xml(reinterpret_cast<const char*>(data), size);

  fcfw::ReferenceCatalogue catalogue("");
  const bool loaded = catalogue.LoadFromText(xml);
  if (!loaded) {
    FUZZ_CHECK(catalogue.entries.empty());
    FUZZ_CHECK(catalogue.discovery_app_path.empty() && catalogue.installer_app_path.empty());
    return 0;
  }

  // Loading the same text again appends the same entries.
  const std::size_t count = catalogue.entries.size();
  FUZZ_CHECK(catalogue.LoadFromText(xml));
  FUZZ_CHECK(catalogue.entries.size() == 2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    FUZZ_CHECK(SameEntry(catalogue.entries[i], catalogue.entries[count + i]));
  }
  catalogue.entries.resize(count);

  CheckLoadedText(catalogue.discovery_app_path);
  CheckLoadedText(catalogue.installer_app_path);
  fcfw::DiscoveryData discovery;
  discovery.type = catalogue.discovery_app_path;
  discovery.alt_name = catalogue.installer_app_path;
  discovery.version = L"1.0";
  discovery.takes_effect = L"immediate";
  for (const fcfw::ReferenceEntry& entry : catalogue.entries) {
    FUZZ_CHECK(entry.bios_flag == 0 || entry.bios_flag == fcfw::kBiosFlagPresent);
    for (const std::wstring* text : {&entry.type, &entry.device_id, &entry.model, &entry.firmware,
                                     &entry.bios, &entry.boot, &entry.duration}) {
      CheckLoadedText(*text);
    }
    discovery.devices.push_back(DeviceOf(entry));
  }

  // Values read from XML are XML text, so every one comes back as it was.
  fcfw_fuzz::CheckDocumentReadsBack(discovery, fcfw_fuzz::ValuesBack::kEvery);
  return 0;
}
