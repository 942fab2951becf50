#include "framework/discovery_document.h"

#include <libxml/tree.h>

#include <cstdio>
#include <memory>

#include "framework/text.h"
#include "framework/xml_library.h"
#include "shell/unique_file.h"

namespace fcfw {
namespace {

const xmlChar* Xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Length of the well-formed UTF-8 sequence that starts at text[at], or 0 when none does.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t at) {
  const auto byte = [&text](std::size_t index) {
    return index < text.size() ? static_cast<unsigned char>(text[index]) : 0u;
  };
  const unsigned lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned low = 0x80;  // range of the byte after the lead; later ones are always 80 to BF
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t index = 1; index < length; ++index) {
    const unsigned next = byte(at + index);
    if (next < low || next > high) return 0;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

// A value as the UTF-8 text the document holds: each character narrowed to one byte, so that
// catalogue text (UTF-8 widened byte by byte) comes back as it was. A byte that starts no
// well-formed sequence (a tool printed it, say) stands for the character of its value; handed
// over as it is, the writer would swallow the characters after it.
std::string DocumentText(const std::wstring& value) {
  const std::string bytes = NarrowBytes(value);
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes, at);
    if (length > 0) {
      text.append(bytes, at, length);
      at += length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[at++]);
    text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
    text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
  }
  return text;
}

// Adds <name value="..."/> to parent.
void AddValueElement(xmlNode* parent, const char* name, const std::wstring& value) {
  xmlNode* element = xmlNewChild(parent, nullptr, Xml(name), nullptr);
  const std::string text = DocumentText(value);
  xmlNewProp(element, Xml("value"), Xml(text.c_str()));
}

void AddFirmwareItem(xmlNode* device, const FirmwareItem& item) {
  xmlNode* element = xmlNewChild(device, nullptr, Xml("fw_item"), nullptr);
  AddValueElement(element, "type", item.type);
  AddValueElement(element, "firmware_id", item.firmware_id);
  AddValueElement(element, "version", item.version);
  AddValueElement(element, "active_version", item.active_version);
  AddValueElement(element, "action", item.action);
  AddValueElement(element, "duration", item.duration);
  AddValueElement(element, "message", item.message);
  AddValueElement(element, "shared", item.shared);
}

void AddDevice(xmlNode* devices, const DeviceEntry& entry) {
  xmlNode* device = xmlNewChild(devices, nullptr, Xml("device"), nullptr);
  AddValueElement(device, "device_id", entry.device_id);
  AddValueElement(device, "product_id", entry.product_id);
  AddValueElement(device, "busnumber", entry.busnumber);
  AddValueElement(device, "funcnumber", entry.funcnumber);
  for (const FirmwareItem& item : entry.firmware_items) AddFirmwareItem(device, item);
}

XmlDocPtr BuildDocument(const DiscoveryData& data) {
  EnsureXmlLibrary();
  XmlDocPtr doc(xmlNewDoc(Xml("1.0")));
  if (!doc) return nullptr;
  xmlNode* root = xmlNewNode(nullptr, Xml("zk_rom_discovery"));
  xmlNewProp(root, Xml("version"), Xml("2.0.0.0"));
  xmlDocSetRootElement(doc.get(), root);
  AddValueElement(root, "type", data.type);
  AddValueElement(root, "alt_name", data.alt_name);
  AddValueElement(root, "version", data.version);
  AddValueElement(root, "takes_effect", data.takes_effect);
  xmlNode* devices = xmlNewChild(root, nullptr, Xml("devices"), nullptr);
  for (const DeviceEntry& entry : data.devices) AddDevice(devices, entry);
  return doc;
}

struct XmlBufferFreer {
  void operator()(xmlChar* buffer) const { xmlFree(buffer); }
};

}  // namespace

std::string RenderDiscoveryDocument(const DiscoveryData& data) {
  XmlDocPtr doc = BuildDocument(data);
  if (!doc) return std::string();
  xmlChar* raw = nullptr;
  int size = 0;
  xmlDocDumpFormatMemory(doc.get(), &raw, &size, 1);
  std::unique_ptr<xmlChar, XmlBufferFreer> buffer(raw);
  if (!buffer || size < 0) return std::string();
  return std::string(reinterpret_cast<const char*>(buffer.get()), static_cast<std::size_t>(size));
}

bool SaveDiscoveryDocument(const DiscoveryData& data, const std::string& path) {
  if (path.empty()) return false;
  const std::string document = RenderDiscoveryDocument(data);
  if (document.empty()) return false;
  UniqueFile file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  const bool complete =
      std::fwrite(document.data(), 1, document.size(), file.get()) == document.size();
  // Closing flushes the stream's buffer, so a full disk shows up only here.
  return (std::fclose(file.release()) == 0) && complete;
}

}  // namespace fcfw
