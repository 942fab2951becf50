#pragma once
#include <libxml/tree.h>

#include <memory>

namespace fcfw {

// Initialises libxml2 on first use and cleans it up once, when the process ends; loading the
// catalogue and writing the document both run between the two.
void EnsureXmlLibrary();

struct XmlDocFreer {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
// A libxml2 document, freed when the owner goes away.
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFreer>;

}  // namespace fcfw
