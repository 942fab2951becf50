/*
 * Tests the second component: its flash tool's exit code mapping, NormalizeVersion, FindReference
 * over a catalogue loaded by Run, and the flash command built from parsed options. The fixture
 * builds one component over a fresh temporary folder. The command test builds a new component for
 * each row, so each row starts with no earlier options.
 */
#include "components/qlogic/qlogic_component.h"

#include <gtest/gtest.h>

#include <string>

#include "components/qlogic/flash_result.h"
#include "framework/exit_codes.h"
#include "tests/support/component_paths.h"
#include "tests/support/temp_dir.h"

namespace QLogicComp {
namespace {

// All 256 codes are checked. 0 and 1 become the updated and nothing-done statuses, 2 to 10 plus
// 14, 16 and 17 become failure, and any other code, such as 11 or 200, is returned as is.
TEST(QLogicFlashResultTest, EveryToolCode) {
  for (int code = 0; code <= 255; ++code) {
    int expected = code;
    if (code == 0) expected = fcfw::kExitUpdated;
    if (code == 1) expected = fcfw::kExitNothingDone;
    if ((code >= 2 && code <= 10) || code == 14 || code == 16 || code == 17) {
      expected = fcfw::kExitFailure;
    }
    EXPECT_EQ(MapFlashToolCode(code), expected) << code;
  }
}

class QLogicComponentTest : public ::testing::Test {
 protected:
  QLogicComponentTest() : component_(fcfw::testing::PathsIn(dir_)) {}

  fcfw::testing::TempDir dir_;
  CComponent component_;
};

// The text is cut at the first space, then the first 'v.' is removed wherever it stands. So
// '2.02v.1' becomes 2.021, and 'v.v.1' keeps its second 'v.'.
TEST_F(QLogicComponentTest, NormalizeVersionCutsAtTheFirstSpaceAndDropsTheFirstVDot) {
  struct Row {
    const wchar_t* text;
    const wchar_t* normalized;
  };
  const Row rows[] = {
      {L"v.2.02 (x)", L"2.02"}, {L"3.43", L"3.43"}, {L"2.02v.1", L"2.021"},
      {L"v.v.1", L"v.1"},       {L" v.1", L""},     {L"", L""},
  };
  for (const Row& row : rows) EXPECT_EQ(component_.NormalizeVersion(row.text), row.normalized);
}

TEST_F(QLogicComponentTest, FindReferenceFallsBackToACatalogueIdContainingTheId) {
  // The catalogue must be in the component's folder as reference.xml before Run reads it.
  fcfw::testing::WriteFile(dir_.File("reference.xml"),
                           "<vantor_fchba_reference><devices>"
                           "<device><device_id value=\"1077.2532.1077.015D.EXTRA\"/></device>"
                           "<device><device_id value=\"1077.2532.1077.015d\"/></device>"
                           "<device><device_id value=\"1077.2031\"/></device>"
                           "</devices></vantor_fchba_reference>");
  ::testing::internal::CaptureStdout();
  component_.Run();  // loads the catalogue; discovery finds no adapter here
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(component_.FindReference(L"1077.2532.1077.015D"), 1);  // exact wins
  EXPECT_EQ(component_.FindReference(L"2532.1077"), 0);            // first containing
  EXPECT_EQ(component_.FindReference(L"1077.2031.1077.0001"), -1);
}

// /s comes before /f in the command whatever order the options arrive in, and the dash forms count
// like the slash forms. With no option the tool runs bare.
TEST_F(QLogicComponentTest, FlashCommandCarriesSilentThenForce) {
  struct Row {
    std::vector<const char*> args;
    const char* command;
  };
  const Row rows[] = {
      {{"fcfw-qlogic"}, "./zkqlafwupdate"},
      {{"fcfw-qlogic", "/s"}, "./zkqlafwupdate /s"},
      {{"fcfw-qlogic", "/f"}, "./zkqlafwupdate /f"},
      {{"fcfw-qlogic", "-f", "-s"}, "./zkqlafwupdate /s /f"},
  };
  for (const Row& row : rows) {
    CComponent component(fcfw::testing::PathsIn(dir_));
    // ParseOptions takes an argument count and vector like main, with the program name first.
    component.ParseOptions(static_cast<int>(row.args.size()), row.args.data());
    EXPECT_EQ(component.FlashCommand(), row.command);
  }
}

}  // namespace
}  // namespace QLogicComp
