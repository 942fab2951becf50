/*
 * Table test of the component's NormalizeVersion, which picks the last four-number dotted version
 * found in the text and otherwise returns the text unchanged.
 */
#include "components/brocade/brocade_component.h"

#include <gtest/gtest.h>

#include "tests/support/component_paths.h"
#include "tests/support/temp_dir.h"

namespace BrocadeComp {
namespace {

TEST(BrocadeComponentTest, NormalizeVersionTakesTheLastFourNumberVersionWhole) {
  fcfw::testing::TempDir dir;
  CComponent component(fcfw::testing::PathsIn(dir));
  struct Row {
    const wchar_t* text;
    const wchar_t* normalized;
  };
  const Row rows[] = {
      {L"3.2.0.0", L"3.2.0.0"},
      {L"BIOS 3.2.0.0 (x)", L"3.2.0.0"},
      {L"12.1.0.0", L"12.1.0.0"},
      {L"v12.1.0.0", L"12.1.0.0"},
      {L"boot 3.1.0.0, fw 3.2.6.10", L"3.2.6.10"},
      {L"3.2.0", L"3.2.0"},
      {L"3.2.0.", L"3.2.0."},
      {L"1.2.3.4.5", L"2.3.4.5"},
      {L"3.2.0.0\nbuilt", L"3.2.0.0"},
      {L"", L""},
      {L"Undefined", L"Undefined"},
  };
  for (const Row& row : rows) EXPECT_EQ(component.NormalizeVersion(row.text), row.normalized);
}

}  // namespace
}  // namespace BrocadeComp
