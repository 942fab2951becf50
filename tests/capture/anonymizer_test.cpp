#include "capture/anonymizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fcfw::capture {
namespace {

constexpr const char* kScript =
    "adapter qlogic-a\n"
    "  serial_number RFC0925K12345\n"
    "  node_symbolic_name QLE2562 FW:v8.07.00 HN:db-server-7 OS:Linux\n"
    "  node_wwn 20:00:00:1b:32:9a:10:01\n"
    "  port\n"
    "    port_wwn 21:00:00:1b:32:9a:10:01\n"
    "    symbolic_name QLE2562 FW:v8.07.00 HN:db-server-7 OS:Linux\n"
    "    fabric_name 00:00:00:00:00:00:00:00\n";

constexpr const char* kQuery =
    "HBA Instance : 0\n"
    "Port Name : 21-00-00-1B-32-9A-10-01\n"
    "Port WWN=10:00:00:00:c9:a1:b2:01, Node WWN=20:00:00:00:c9:a1:b2:01\n";

Anonymizer Sample() { return Anonymizer({kScript}, {kQuery}, "db-server-7.example.net"); }

TEST(AnonymizerTest, HidesEveryWwnSerialAndNameOfTheScriptAndTheToolOutput) {
  const Anonymizer anonymizer = Sample();
  const std::string script = anonymizer.script(kScript);
  const std::string query = anonymizer.text(kQuery);
  for (const char* original :
       {"RFC0925K12345", "db-server-7", "20:00:00:1b:32:9a:10:01", "21:00:00:1b:32:9a:10:01",
        "21-00-00-1B-32-9A-10-01", "10:00:00:00:c9:a1:b2:01", "20:00:00:00:c9:a1:b2:01",
        "FW:v8.07.00 HN"}) {
    EXPECT_EQ(script.find(original), std::string::npos) << original << " in\n" << script;
    EXPECT_EQ(query.find(original), std::string::npos) << original << " in\n" << query;
  }
}

TEST(AnonymizerTest, TheSameValueGetsTheSameStandInInEveryText) {
  const Anonymizer anonymizer = Sample();
  const std::string script = anonymizer.script(kScript);
  const std::string query = anonymizer.text(kQuery);
  // The port WWN as the library gave it and as the tool printed it, separator and case kept.
  EXPECT_NE(script.find("port_wwn 21:00:00:00:00:00:00:02\n"), std::string::npos) << script;
  EXPECT_NE(query.find("Port Name : 21-00-00-00-00-00-00-02\n"), std::string::npos) << query;
  // The node symbolic name and the port's equal symbolic name.
  EXPECT_NE(script.find("node_symbolic_name anonymized node 1\n"), std::string::npos) << script;
  EXPECT_NE(script.find("symbolic_name anonymized node 1\n"), std::string::npos) << script;
  EXPECT_NE(script.find("serial_number ANONSERIAL0001\n"), std::string::npos) << script;
  // A zero WWN names nothing.
  EXPECT_NE(script.find("fabric_name 00:00:00:00:00:00:00:00\n"), std::string::npos) << script;
}

TEST(AnonymizerTest, FreeTexts) {
  const Anonymizer anonymizer({"  node_wwn 20:00:00:1b:32:9a:10:01\n  serial_number A1\n"}, {},
                              "vm");
  struct Row {
    const char* text;
    const char* expected;
  } rows[] = {
      {"wwn 20:00:00:1b:32:9a:10:01.", "wwn 20:00:00:00:00:00:00:01."},
      {"WWPN:20:00:00:1B:32:9A:10:01", "WWPN:20:00:00:00:00:00:00:01"},
      // Written together only when known; another run of 16 digits is left alone.
      {"0x2000001b329a1001", "0x2000000000000001"},
      {"0x2000001b329a1002", "0x2000001b329a1002"},
      // Nine pairs are no WWN.
      {"20:00:00:1b:32:9a:10:01:ff", "20:00:00:1b:32:9a:10:01:ff"},
      // Short serial numbers only where they stand whole; the host name as a word in any case.
      {"A1", "ANONSERIAL0001"},
      {"A1B2", "A1B2"},
      {"on VM today", "on anonymized-host today"},
      {"vmware", "vmware"},
  };
  for (const Row& row : rows) EXPECT_EQ(anonymizer.text(row.text), row.expected) << row.text;
}

TEST(AnonymizerTest, AStandInIsNeverARealWwn) {
  // The first stand-in would be 20:00:00:00:00:00:00:01, which is itself one of the WWNs.
  const Anonymizer anonymizer(
      {"node_wwn 20:00:00:00:00:00:00:01\nport_wwn 20:00:00:00:00:00:00:02\n"}, {}, "");
  const WwnBytes first = anonymizer.wwnStandIn({0x20, 0, 0, 0, 0, 0, 0, 1});
  const WwnBytes second = anonymizer.wwnStandIn({0x20, 0, 0, 0, 0, 0, 0, 2});
  EXPECT_EQ(first, (WwnBytes{0x20, 0, 0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(second, (WwnBytes{0x20, 0, 0, 0, 0, 0, 0, 4}));
}

TEST(AnonymizerTest, EscapedTextsStayEscaped) {
  const Anonymizer anonymizer({"  serial_number SN\\x7f12345\n"}, {}, "");
  EXPECT_EQ(anonymizer.script("  serial_number SN\\x7f12345\n  model Q\\\\E\n"),
            "  serial_number ANONSERIAL0001\n  model Q\\\\E\n");
}

}  // namespace
}  // namespace fcfw::capture
