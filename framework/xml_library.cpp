/*
 * Ties libxml2's global setup and cleanup to a function-local static, so the first call
 * initialises the parser and cleanup runs at process exit.
 */
#include "framework/xml_library.h"

#include <libxml/parser.h>

namespace fcfw {
namespace {

class XmlLibraryLifetime {
 public:
  XmlLibraryLifetime() { xmlInitParser(); }
  ~XmlLibraryLifetime() { xmlCleanupParser(); }
  XmlLibraryLifetime(const XmlLibraryLifetime&) = delete;
  XmlLibraryLifetime& operator=(const XmlLibraryLifetime&) = delete;
};

}  // namespace

void EnsureXmlLibrary() { static XmlLibraryLifetime lifetime; }

}  // namespace fcfw
