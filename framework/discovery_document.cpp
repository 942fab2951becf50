#include "framework/discovery_document.h"

#include <libxml/tree.h>

#include <cstdio>
#include <memory>

#include "framework/text.h"
#include "framework/unique_file.h"
#include "framework/xml_library.h"

namespace fcfw {
namespace {

const xmlChar* Xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Adds <name value="..."/> to parent.
void AddValueElement(xmlNode* parent, const char* name, const std::wstring& value) {
  xmlNode* element = xmlNewChild(parent, nullptr, Xml(name), nullptr);
  const std::string bytes = NarrowBytes(value);
  xmlNewProp(element, Xml("value"), Xml(bytes.c_str()));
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
