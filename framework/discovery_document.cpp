#include "framework/discovery_document.h"

#include <fcntl.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "framework/xml_library.h"
#include "text/text.h"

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

// The replacement character, written for a character that XML 1.0 cannot hold.
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";

// Whether XML 1.0 can hold the one-byte character byte: not the C0 controls besides tab, line
// feed and carriage return.
bool XmlHoldsByte(unsigned char byte) {
  return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r';
}

// Whether XML 1.0 can hold the well-formed UTF-8 sequence at text[at] of that length: not
// U+FFFE and U+FFFF (well-formed UTF-8 holds no surrogates).
bool XmlHoldsSequence(const std::string& text, std::size_t at, std::size_t length) {
  return !(length == 3 && text.compare(at, 2, "\xEF\xBF") == 0 &&
           (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xBE);
}

// A value as the UTF-8 text the document holds: each character narrowed to one byte, so that
// catalogue text (UTF-8 widened byte by byte) comes back as it was. A byte that starts no
// well-formed sequence (a tool printed it, say) stands for the character of its value; handed
// over as it is, the writer would swallow the characters after it. A character that XML 1.0
// cannot hold becomes U+FFFD, so the document always parses.
std::string DocumentText(const std::wstring& value) {
  const std::string bytes = NarrowBytes(value);
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes, at);
    if (length > 1) {
      if (XmlHoldsSequence(bytes, at, length)) {
        text.append(bytes, at, length);
      } else {
        text += kReplacementCharacter;
      }
      at += length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[at++]);
    if (!XmlHoldsByte(byte)) {
      text += kReplacementCharacter;
    } else if (byte < 0x80) {
      text.push_back(static_cast<char>(byte));
    } else {
      text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return text;
}

// Adds <name value="..."/> to parent.
void AddValueElement(xmlNode* parent, const char* name, const std::wstring& value) {
  xmlNode* element = xmlNewChild(parent, nullptr, Xml(name), nullptr);
  const std::string text = DocumentText(value);
  xmlNewProp(element, Xml("value"), Xml(text.c_str()));
}

// A field of a record of the document, written as <name value="..."/>.
template <class Record>
struct ValueField {
  const char* name;
  std::wstring Record::*member;
};

constexpr ValueField<DiscoveryData> kDocumentFields[] = {
    {"type", &DiscoveryData::type},
    {"alt_name", &DiscoveryData::alt_name},
    {"version", &DiscoveryData::version},
    {"takes_effect", &DiscoveryData::takes_effect},
};

constexpr ValueField<DeviceEntry> kDeviceFields[] = {
    {"device_id", &DeviceEntry::device_id},
    {"product_id", &DeviceEntry::product_id},
    {"busnumber", &DeviceEntry::busnumber},
    {"funcnumber", &DeviceEntry::funcnumber},
};

constexpr ValueField<FirmwareItem> kFirmwareItemFields[] = {
    {"type", &FirmwareItem::type},       {"firmware_id", &FirmwareItem::firmware_id},
    {"version", &FirmwareItem::version}, {"active_version", &FirmwareItem::active_version},
    {"action", &FirmwareItem::action},   {"duration", &FirmwareItem::duration},
    {"message", &FirmwareItem::message}, {"shared", &FirmwareItem::shared},
};

// Adds one value element of record to parent for each field, in the fields' order.
template <class Record, std::size_t N>
void AddValueElements(xmlNode* parent, const Record& record,
                      const ValueField<Record> (&fields)[N]) {
  for (const ValueField<Record>& field : fields) {
    AddValueElement(parent, field.name, record.*field.member);
  }
}

void AddDevice(xmlNode* devices, const DeviceEntry& entry) {
  xmlNode* device = xmlNewChild(devices, nullptr, Xml("device"), nullptr);
  AddValueElements(device, entry, kDeviceFields);
  for (const FirmwareItem& item : entry.firmware_items) {
    AddValueElements(xmlNewChild(device, nullptr, Xml("fw_item"), nullptr), item,
                     kFirmwareItemFields);
  }
}

XmlDocPtr BuildDocument(const DiscoveryData& data) {
  EnsureXmlLibrary();
  XmlDocPtr doc(xmlNewDoc(Xml("1.0")));
  if (!doc) return nullptr;
  xmlNode* root = xmlNewNode(nullptr, Xml("zk_rom_discovery"));
  xmlNewProp(root, Xml("version"), Xml("2.0.0.0"));
  xmlDocSetRootElement(doc.get(), root);
  AddValueElements(root, data, kDocumentFields);
  xmlNode* devices = xmlNewChild(root, nullptr, Xml("devices"), nullptr);
  for (const DeviceEntry& entry : data.devices) AddDevice(devices, entry);
  return doc;
}

// The folder that holds path ("." for a bare file name) and the file's own name.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Writes all of bytes to fd; false on any failure.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// The permissions a newly created file gets: read and write for all, less the umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Replaces the file at path with bytes so that path always names either the old file or the
// complete new one: the bytes go to a temporary file in the same folder, reach the disk, and
// the temporary file is then renamed over path (a symbolic link there is replaced, not
// followed). False, with path untouched and no temporary file left, when any step fails or
// path names something other than a file or a link.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes) {
  const auto [folder, name] = SplitPath(path);
  if (name.empty()) return false;
  // Only a file or a link is replaced: never a device, a pipe or a folder someone named.
  struct stat existing;
  if (lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
      !S_ISLNK(existing.st_mode)) {
    return false;
  }
  std::string temporary = folder + "/." + name + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  bool written = fchmod(fd, NewFileMode()) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    fsync(folder_fd);
    close(folder_fd);
  }
  return true;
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
  return ReplaceFileAtomically(path, document);
}

}  // namespace fcfw
