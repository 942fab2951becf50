/*
 * Tests the component's flash command line and version normalizing. Each test builds its component
 * from paths inside a fresh temporary folder held by the fixture.
 */
#include "components/emulex/emulex_component.h"

#include <gtest/gtest.h>

#include "tests/support/component_paths.h"
#include "tests/support/temp_dir.h"

namespace EmulexComp {
namespace {

class EmulexComponentTest : public ::testing::Test {
 protected:
  fcfw::ComponentPaths Paths() const { return fcfw::testing::PathsIn(dir_); }
  fcfw::testing::TempDir dir_;
};

// /s becomes the tool's /update switch and /f stays /f. Each LOG placeholder in the expected text
// is replaced by the component's own log path before comparing, because that path lies in the
// temporary folder.
TEST_F(EmulexComponentTest, FlashCommandCarriesTheSwitchAndRedirectsIntoTheLog) {
  struct Case {
    const char* option;
    const char* command;
  } const cases[] = {
      {"/s", "./elxflashStandalone*/lx/elxflash.sh /fc  /update 1>> LOG 2>> LOG 3>> LOG"},
      {"/f", "./elxflashStandalone*/lx/elxflash.sh /fc  /f 1>> LOG 2>> LOG 3>> LOG"},
  };
  for (const Case& c : cases) {
    CComponent component(Paths());
    const char* argv[] = {"fcfw-emulex", c.option};
    component.ParseOptions(2, argv);
    std::string expected = c.command;
    for (std::size_t at = expected.find("LOG"); at != std::string::npos;
         at = expected.find("LOG")) {
      expected.replace(at, 3, component.Log().FilePath());
    }
    EXPECT_EQ(component.FlashCommand(), expected);
  }
}

// A log path with a blank must reach the shell as one word, so the redirection is expected to
// carry it in single quotes.
TEST_F(EmulexComponentTest, FlashCommandQuotesALogPathWithBlanks) {
  fcfw::ComponentPaths paths = Paths();
  paths.log_directory = dir_.File("log dir");
  paths.log_file = dir_.File("log dir/Component.log");
  CComponent component(paths);
  EXPECT_NE(component.FlashCommand().find("1>> '" + paths.log_file + "'"), std::string::npos);
}

// The result is everything before the first space, so a leading space gives an empty version.
TEST_F(EmulexComponentTest, NormalizeVersionCutsAtTheFirstSpace) {
  CComponent component(Paths());
  EXPECT_EQ(component.NormalizeVersion(L"2.01A12 (beta) x"), L"2.01A12");
  EXPECT_EQ(component.NormalizeVersion(L"2.01A12"), L"2.01A12");
  EXPECT_EQ(component.NormalizeVersion(L" lead"), L"");
  EXPECT_EQ(component.NormalizeVersion(L""), L"");
}

}  // namespace
}  // namespace EmulexComp
