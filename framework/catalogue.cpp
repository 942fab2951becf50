#include "framework/catalogue.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <wchar.h>

#include <cstring>

#include "framework/xml_library.h"
#include "text/text.h"

namespace fcfw {
namespace {

// Network access off; no entity substitution and no external DTD (neither option is set);
// malformed input is reported by the result, not on the console.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

bool IsElementNamed(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::wstring WidenXml(const xmlChar* text) {
  return text == nullptr ? std::wstring() : WidenBytes(reinterpret_cast<const char*>(text));
}

// The text of the element's first child when that child is a CDATA section, else empty;
// plain_text tells whether the element held text that is not read for that reason.
std::wstring CdataText(const xmlNode* element, bool& plain_text) {
  const xmlNode* first = element->children;
  if (first != nullptr && first->type == XML_CDATA_SECTION_NODE) {
    plain_text = false;
    return WidenXml(first->content);
  }
  xmlChar* content = xmlNodeGetContent(element);
  plain_text = content != nullptr && content[0] != '\0';
  xmlFree(content);
  return std::wstring();
}

// The text of an attribute. Entity references are left out rather than expanded: the
// catalogue's own entity definitions never reach a value (character references and the
// predefined entities are already plain text here).
std::wstring AttributeText(const xmlAttr* attribute) {
  std::wstring text;
  for (const xmlNode* part = attribute->children; part != nullptr; part = part->next) {
    if (part->type == XML_TEXT_NODE) text += WidenXml(part->content);
  }
  return text;
}

// The `value` attribute of element, empty when it has none.
std::wstring ValueAttribute(const xmlNode* element) {
  for (const xmlAttr* attribute = element->properties; attribute != nullptr;
       attribute = attribute->next) {
    if (std::strcmp(reinterpret_cast<const char*>(attribute->name), "value") == 0) {
      return AttributeText(attribute);
    }
  }
  return std::wstring();
}

ReferenceEntry ReadDevice(const xmlNode* device) {
  ReferenceEntry entry;
  struct Field {
    const char* name;
    std::wstring ReferenceEntry::*member;
  };
  static const Field kFields[] = {
      {"type", &ReferenceEntry::type},         {"device_id", &ReferenceEntry::device_id},
      {"model", &ReferenceEntry::model},       {"firmware", &ReferenceEntry::firmware},
      {"bios", &ReferenceEntry::bios},         {"boot", &ReferenceEntry::boot},
      {"duration", &ReferenceEntry::duration},
  };
  for (const xmlNode* child = device->children; child != nullptr; child = child->next) {
    for (const Field& field : kFields) {
      if (!IsElementNamed(child, field.name)) continue;
      entry.*field.member = ValueAttribute(child);
      if (field.member == &ReferenceEntry::bios && entry.bios.empty()) entry.bios_flag = 0;
    }
  }
  return entry;
}

void ReadDocument(const xmlDoc* doc, ReferenceCatalogue& catalogue) {
  const xmlNode* node = doc->children;
  while (node != nullptr) {
    if (IsElementNamed(node, "vantor_fchba_reference")) {
      node = node->children;  // the recognised elements are the root's children
      continue;
    }
    if (IsElementNamed(node, "discovery_app_path")) {
      catalogue.discovery_app_path = CdataText(node, catalogue.discovery_app_path_plain_text);
    } else if (IsElementNamed(node, "installer_app_path")) {
      catalogue.installer_app_path = CdataText(node, catalogue.installer_app_path_plain_text);
    } else if (IsElementNamed(node, "devices")) {
      for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (IsElementNamed(child, "device")) catalogue.entries.push_back(ReadDevice(child));
      }
    }
    node = node->next;
  }
}

}  // namespace

bool ReferenceCatalogue::LoadReferences() {
  struct stat status {};
  if (::stat(path_.c_str(), &status) != 0) return false;
  EnsureXmlLibrary();
  XmlDocPtr doc(xmlReadFile(path_.c_str(), nullptr, kParseOptions));
  if (!doc) return false;
  ReadDocument(doc.get(), *this);
  return true;
}

int ReferenceCatalogue::Find(const std::wstring& id) const {
  for (std::size_t index = 0; index < entries.size(); ++index) {
    if (wcscasecmp(entries[index].device_id.c_str(), id.c_str()) == 0) {
      return static_cast<int>(index);
    }
  }
  return -1;
}

bool ReferenceCatalogue::LoadFromText(const std::string& xml) {
  EnsureXmlLibrary();
  XmlDocPtr doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "reference.xml", nullptr,
                              kParseOptions));
  if (!doc) return false;
  ReadDocument(doc.get(), *this);
  return true;
}

}  // namespace fcfw
