#pragma once
// What --anonymize changes in a capture: serial numbers, WWNs, node symbolic names and the
// server's host name become stand-ins. The same real value gets the same stand-in everywhere in
// the folder, so adapters still pair by WWN. Pure: texts in, texts out.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fcfw::capture {

using WwnBytes = std::array<std::uint8_t, 8>;

class Anonymizer {
 public:
  // Learns what to hide from every text of the folder, in the order given (stand-ins are
  // numbered in order of first appearance): scripts of the stand-in library, whose keys say which
  // values are serial numbers, WWNs and node symbolic names, and free texts (tool output), whose
  // WWNs are found by their shape. host_name is the server's name; its first label is hidden
  // too.
  Anonymizer(const std::vector<std::string>& scripts, const std::vector<std::string>& texts,
             const std::string& host_name);

  // A script with each hidden value replaced; its other lines as free text.
  std::string script(const std::string& text) const;
  // A free text with each hidden value replaced: the node symbolic names and serial numbers
  // learned (the short ones, which could be common words, only where they stand whole), WWNs
  // written as eight pairs of hexadecimal digits joined by ":" or "-" (the stand-in keeps the
  // separator and the case), learned WWNs written as 16 digits together, and the host name
  // wherever it stands as a word, in any case.
  std::string text(const std::string& text) const;

  // The stand-in of a WWN: its first byte (the name's format) kept, then zeros and a number;
  // never one of the WWNs learned. An all-zero WWN names nothing and stays.
  WwnBytes wwnStandIn(const WwnBytes& wwn) const;

  static constexpr const char* kHostStandIn = "anonymized-host";

 private:
  void learnScript(const std::string& script);
  // Every WWN written as eight pairs joined by ":" or "-" in text.
  void learnWwnsIn(const std::string& text);
  void learnWwn(const WwnBytes& wwn);
  void learnSerial(const std::string& serial);
  void learnNodeName(const std::string& name);
  void assignWwnStandIns();
  std::string hideWwns(const std::string& text) const;
  std::string hideHostName(const std::string& text) const;

  std::vector<WwnBytes> wwn_order_;
  std::map<WwnBytes, WwnBytes> wwns_;
  std::map<std::string, std::string> serials_;
  std::map<std::string, std::string> node_names_;
  std::vector<std::string> host_names_;
};

}  // namespace fcfw::capture
