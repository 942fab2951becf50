#pragma once
// Shared by the fuzz targets: checks that abort with a message (libFuzzer then keeps the input),
// switches read from the environment, and the discovery document read back with libxml2.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/discovery_data.h"
#include "framework/discovery_document.h"
#include "text/escaped_text.h"
#include "text/text.h"

#define FUZZ_CHECK(condition)                                              \
  do {                                                                     \
    if (!(condition)) fcfw_fuzz::Fail(__FILE__, __LINE__, #condition, ""); \
  } while (0)

#define FUZZ_CHECK_MSG(condition, detail)                                      \
  do {                                                                         \
    if (!(condition)) fcfw_fuzz::Fail(__FILE__, __LINE__, #condition, detail); \
  } while (0)

namespace fcfw_fuzz {

[[noreturn]] inline void Fail(const char* file, int line, const char* what,
                              const std::string& detail) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  if (!detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
  std::abort();
}

// A switch from the environment: on unless set to "0", off unless set to anything but "0".
inline bool Switch(const char* name, bool fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  return std::strcmp(value, "0") != 0;
}

// Whether a rendered discovery document must read back as XML; on by default, off with
// FCFW_FUZZ_DOCUMENT_MUST_PARSE=0.
inline bool DocumentMustParse() {
  static const bool on = Switch("FCFW_FUZZ_DOCUMENT_MUST_PARSE", true);
  return on;
}

// Bytes as printable text, for messages.
inline std::string Escaped(const std::string& bytes) { return fcfw::EscapeBytes(bytes); }

// Whether bytes are well-formed UTF-8 made only of characters XML 1.0 can hold (tab, line feed,
// carriage return, U+0020 to U+D7FF, U+E000 to U+FFFD, U+10000 to U+10FFFF).
inline bool IsXmlText(const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    unsigned long code = 0;
    if (lead < 0x80) {
      length = 1;
      code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    if (at + length > bytes.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(bytes[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const bool shortest = (length == 1) || (length == 2 && code >= 0x80) ||
                          (length == 3 && code >= 0x800) || (length == 4 && code >= 0x10000);
    const bool xml_char = code == 0x9 || code == 0xA || code == 0xD ||
                          (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                          (code >= 0x10000 && code <= 0x10FFFF);
    if (!shortest || !xml_char) return false;
    at += length;
  }
  return true;
}

// The values of a discovery document in the order it writes them: the document's own four, then
// each device's four followed by each of its items' eight.
inline std::vector<std::wstring> ValuesInOrder(const fcfw::DiscoveryData& data) {
  std::vector<std::wstring> values = {data.type, data.alt_name, data.version, data.takes_effect};
  for (const fcfw::DeviceEntry& device : data.devices) {
    values.insert(values.end(),
                  {device.device_id, device.product_id, device.busnumber, device.funcnumber});
    for (const fcfw::FirmwareItem& item : device.firmware_items) {
      values.insert(values.end(), {item.type, item.firmware_id, item.version, item.active_version,
                                   item.action, item.duration, item.message, item.shared});
    }
  }
  return values;
}

inline void CollectValues(const xmlNode* node, std::vector<std::string>& values) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    for (const xmlAttr* attribute = node->properties; attribute != nullptr;
         attribute = attribute->next) {
      if (std::strcmp(reinterpret_cast<const char*>(attribute->name), "value") != 0) continue;
      xmlChar* text = xmlNodeListGetString(node->doc, attribute->children, 1);
      values.emplace_back(text == nullptr ? "" : reinterpret_cast<const char*>(text));
      xmlFree(text);
    }
    CollectValues(node->children, values);
  }
}

// Reads a rendered discovery document back as XML, without network access and without entity
// substitution, and returns its `value` attributes in document order. Aborts, showing the
// document, when it does not parse.
inline std::vector<std::string> ReadBackValues(const std::string& document) {
  xmlDoc* doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "discovery.xml",
                              nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) {
    const xmlError* error = xmlGetLastError();
    std::string detail = "the discovery document does not parse: ";
    if (error != nullptr && error->message != nullptr) {
      detail += error->message;
      detail += " at line " + std::to_string(error->line) + "\n";
    }
    Fail(__FILE__, __LINE__, "xmlReadMemory(document)", detail + Escaped(document));
  }
  std::vector<std::string> values;
  CollectValues(doc->children, values);
  xmlFreeDoc(doc);
  return values;
}

// Which values a document read back must give as they were written.
enum class ValuesBack {
  kEvery,           // every value
  kXmlTextWritten,  // those written one byte a character that are XML text (the writer
                    // replaces what XML cannot hold)
};

// Renders discovery as a document and, when documents must parse, reads it back and checks
// that it holds one value per value written, each as it was written (those of `which`).
inline void CheckDocumentReadsBack(const fcfw::DiscoveryData& discovery, ValuesBack which) {
  const std::string document = fcfw::RenderDiscoveryDocument(discovery);
  FUZZ_CHECK(!document.empty());
  if (!DocumentMustParse()) return;
  const std::vector<std::string> values = ReadBackValues(document);
  const std::vector<std::wstring> written = ValuesInOrder(discovery);
  FUZZ_CHECK(values.size() == written.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string expected = fcfw::NarrowBytes(written[i]);
    if (which == ValuesBack::kXmlTextWritten) {
      bool narrow = true;
      for (const wchar_t ch : written[i]) narrow = narrow && ch >= 0 && ch <= 0xFF;
      if (!narrow || !IsXmlText(expected)) continue;
    }
    FUZZ_CHECK_MSG(values[i] == expected, Escaped(values[i]) + " != " + Escaped(expected));
  }
}

}  // namespace fcfw_fuzz
