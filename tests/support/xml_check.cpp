/*
 * Asks libxml2 to parse the text from memory, with network access, errors and warnings off, and
 * reports whether a document came back.
 */
#include "tests/support/xml_check.h"

#include <libxml/parser.h>

namespace fcfw::testing {

bool IsWellFormedXml(const std::string& text) {
  xmlDocPtr document =
      xmlReadMemory(text.data(), static_cast<int>(text.size()), "document.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const bool well_formed = document != nullptr;
  xmlFreeDoc(document);
  return well_formed;
}

}  // namespace fcfw::testing
