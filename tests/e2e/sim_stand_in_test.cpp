// The simulated machine itself, as far as a captured server relies on it: the stand-in HBA
// library's port keys, adapter count and texts that fill their fields, the stand-in update
// tools' query exit code, and sim/lay-out-machine with a machine folder of its own whose
// libraries leave out an entry point.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "hba/hba_api.h"
#include "tests/e2e/sim_machine.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_search.h"

namespace fcfw::testing {
namespace {

namespace fs = std::filesystem;

// The HBA dump driver, which ProgramPath always takes from this build; its output lines are what
// the machine tests below compare.
constexpr const char* kDriver = "fcfw-hba-dump";
// Named after the library file: a library placed at usr/lib/libvendor.so reads
// hba/libvendor.so.conf and traces to hba/libvendor.so.trace.
constexpr const char* kScript = "hba/libvendor.so.conf";
constexpr const char* kTrace = "hba/libvendor.so.trace";
// The library builds; LoadedStandIn copies the full build from here, and LayOutMachineTest
// compares placed libraries byte for byte with these files.
const std::string kStandInFolder = std::string(FCFW_SIM_BUILD_DIR) + "/hba-lib";
const std::string kLayOutMachine = std::string(FCFW_SOURCE_DIR) + "/sim/lay-out-machine";
// 64 hex digits of zero, which is how fcfw-hba-dump prints an FC4 types bitmap with no bit set.
const std::string kZeroTypes(64, '0');

// A machine whose only HBA library is a stand-in at /usr/lib/libvendor.so playing script.
void UseOneLibrary(SimMachine& machine, const std::string& script) {
  // An /etc of its own keeps the host's hba.conf out, so the one line written next is the only
  // library the run loads.
  machine.UseOwnEtc();
  machine.WriteRootFile("etc/hba.conf", "vendor /usr/lib/libvendor.so\n");
  machine.InstallStandInHbaLibrary("usr/lib/libvendor.so");
  machine.WriteMachineFile(kScript, script);
}

TEST(StandInLibraryTest, PortFc4TypesComeBackThroughTheHbaLayer) {
  REQUIRE_SIMULATED_MACHINE();
  // fcp is 8 digits and 56 zeros, 64 in all; mixed is 32 + 31 + 1 = 64 digits with both letter
  // cases.
  const std::string fcp = "00000100" + std::string(56, '0');
  const std::string mixed = "0123456789abcdefFEDCBA9876543210" + std::string(31, '0') + "1";
  struct Row {
    const char* label;
    std::string port_lines;
    std::string supported;  // as fcfw-hba-dump prints them
    std::string active;
    bool problem;  // whether the trace reports a script line it could not use
  };
  // The digits are read without regard to case and printed lower-case, and blanks and a CR around
  // them are allowed. A length other than 64, such as 63 or 65, or a character that is not hex,
  // leaves both bitmaps zero and puts a ScriptProblem in the trace.
  const Row rows[] = {
      {"unset", "", kZeroTypes, kZeroTypes, false},
      {"both", "    supported_fc4_types " + mixed + "\n    active_fc4_types " + fcp + "\n",
       "0123456789abcdeffedcba9876543210" + std::string(31, '0') + "1", fcp, false},
      {"blanks around the digits", "    active_fc4_types  " + fcp + " \r\n", kZeroTypes, fcp,
       false},
      {"63 digits", "    supported_fc4_types " + fcp.substr(1) + "\n", kZeroTypes, kZeroTypes,
       true},
      {"65 digits", "    supported_fc4_types " + fcp + "0\n", kZeroTypes, kZeroTypes, true},
      {"a digit that is none", "    active_fc4_types " + fcp.substr(1) + "g\n", kZeroTypes,
       kZeroTypes, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SimMachine machine;
    // Indentation nests the lines: the port belongs to adapter vendor-0, and the port lines,
    // indented four, belong to the port.
    UseOneLibrary(machine, "adapter vendor-0\n  port\n" + row.port_lines);
    const SimRun run = machine.Run({"adapters"}, LogPlace::kWritable, kDriver);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HasLine(run.out, "  supportedFc4Types=" + row.supported)) << run.out;
    EXPECT_TRUE(HasLine(run.out, "  activeFc4Types=" + row.active)) << run.out;
    // ScriptProblem must appear exactly for the rejected rows, so the accepted rows must not warn
    // either.
    EXPECT_EQ(machine.MachineFile(kTrace).find("ScriptProblem") != std::string::npos, row.problem)
        << machine.MachineFile(kTrace);
  }
}

TEST(StandInLibraryTest, CountBeyondTheAdapterBlocksGivesAdaptersWithoutNames) {
  REQUIRE_SIMULATED_MACHINE();
  struct Row {
    const char* label;
    const char* library_lines;
    int count;                       // what the dispatcher reports
    std::vector<std::string> names;  // of the adapters fcfw-hba-dump prints
  };
  // A count line before the blocks overrides the number of blocks: "count 4" with two blocks gives
  // four adapters whose last two have no names, and "count 1" hides vendor-1.
  const Row rows[] = {
      {"as many as the blocks", "", 2, {"vendor-0", "vendor-1"}},
      {"two more", "count 4\n", 4, {"vendor-0", "vendor-1", "", ""}},
      {"fewer", "count 1\n", 1, {"vendor-0"}},
      {"none", "count 0\n", 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SimMachine machine;
    UseOneLibrary(machine, std::string(row.library_lines) +
                               "adapter vendor-0\n  port\nadapter vendor-1\n  port\n");
    const SimRun run = machine.Run({"adapters"}, LogPlace::kWritable, kDriver);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HasLine(run.out, "loaded 1 adapters " + std::to_string(row.count))) << run.out;
    // Counts the adapter headings in the output, one for each adapter the driver listed, so "none"
    // gives 0.
    EXPECT_EQ(CountOf(run.out, "\nadapter "), static_cast<int>(row.names.size())) << run.out;
    const std::string trace = machine.MachineFile(kTrace);
    EXPECT_TRUE(HasLine(trace, "GetNumberOfAdapters -> " + std::to_string(row.count))) << trace;
    // Each index the driver asks for is traced with its answer; "two more" gives "GetAdapterName 0
    // -> 0 vendor-0" up to "GetAdapterName 3 -> 6".
    for (std::size_t index = 0; index < row.names.size(); ++index) {
      const std::string& name = row.names[index];
      EXPECT_TRUE(HasLine(run.out, "  name=" + name)) << run.out;
      // The stand-in answers an index beyond its blocks with 6 (illegal index).
      const std::string answer = name.empty() ? "6" : "0 " + name;
      EXPECT_TRUE(HasLine(trace, "GetAdapterName " + std::to_string(index) + " -> " + answer))
          << trace;
    }
  }
}

// A copy of the stand-in library loaded into this process, answering from a script in a
// folder of the test's own; for what the HBA layer does not keep or tidies before anyone sees
// it.
class LoadedStandIn {
 public:
  // The full build is copied as libdirect.so into the test's folder, so dlopen loads a file of its
  // own, and Register writes its script beside it as libdirect.so.conf. RTLD_NOW resolves every
  // symbol at once, so a failure shows here rather than on a later call.
  LoadedStandIn() {
    const std::string path = folder_.File("libdirect.so");
    fs::copy_file(kStandInFolder + "/libfcfw-sim-hba.so", path);
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) throw std::runtime_error(dlerror());
  }
  // (The folder is named to the library until after it is closed.)
  ~LoadedStandIn() { dlclose(library_); }
  LoadedStandIn(const LoadedStandIn&) = delete;
  LoadedStandIn& operator=(const LoadedStandIn&) = delete;

  // The entry points of the library registered with script as its script.
  HBA_ENTRYPOINTS Register(const std::string& script) {
    if (!WriteFile(folder_.File("libdirect.so.conf"), script)) {
      throw std::runtime_error("cannot write the script");
    }
    using RegisterFunction = HBA_STATUS (*)(HBA_ENTRYPOINTS*);
    auto register_library =
        reinterpret_cast<RegisterFunction>(dlsym(library_, "HBA_RegisterLibrary"));
    if (register_library == nullptr) throw std::runtime_error("no HBA_RegisterLibrary");
    HBA_ENTRYPOINTS calls{};
    if (register_library(&calls) != HBA_STATUS_OK) throw std::runtime_error("not registered");
    return calls;
  }

 private:
  // Members are built in this order and destroyed in reverse. The folder exists before
  // FCFW_SIM_HBA_DIR names it, and the variable is set before dlopen; after the destructor's
  // dlclose, the variable is restored and then the folder is removed.
  TempDir folder_;
  ScopedVariable folder_named_{"FCFW_SIM_HBA_DIR", folder_.path()};
  void* library_ = nullptr;
};

// HBA_WWN holds eight raw bytes, so they are compared as a string of bytes, zeros included, and
// not as text.
std::string WwnText(const HBA_WWN& wwn) { return std::string(wwn.wwn, wwn.wwn + sizeof wwn.wwn); }

// Each int becomes one char, so 0x20 and 0xff come out as those byte values, and 0 as a NUL inside
// the string.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int byte : bytes) text += static_cast<char>(byte);
  return text;
}

TEST(StandInLibraryTest, PortAttributesAsScripted) {
  // The adapter's node WWN 20:00:00:1b:32:9a:10:01 from the script, as bytes.
  const std::string adapter_wwn = Bytes({0x20, 0, 0, 0x1b, 0x32, 0x9a, 0x10, 1});
  struct Row {
    const char* label;
    const char* port_lines;
    std::string node_wwn;
    HBA_UINT32 class_of_service;
    HBA_UINT32 discovered_ports;
    std::string supported_types;  // the first four bytes
  };
  // A port without node_wwn takes the adapter's. Hex and decimal numbers are both read, and
  // "discovered_ports -1" wraps to 0xFFFFFFFF in the 32-bit field. The types digits go two to a
  // byte, so "00000120" makes the first four bytes 0x00, 0x00, 0x01 and 0x20.
  const Row rows[] = {
      {"defaults", "", adapter_wwn, 0, 0, Bytes({0, 0, 0, 0})},
      {"own node WWN", "node_wwn 20:00:00:1b:32:9a:10:ff\n",
       Bytes({0x20, 0, 0, 0x1b, 0x32, 0x9a, 0x10, 0xff}), 0, 0, Bytes({0, 0, 0, 0})},
      {"classes, discovered ports, types",
       "supported_class_of_service 0x8\ndiscovered_ports 12\n"
       "supported_fc4_types 00000120000000000000000000000000000000000000000000000000000000ff\n",
       adapter_wwn, 8, 12, Bytes({0, 0, 1, 0x20})},
      {"largest values", "supported_class_of_service 0xFFFFFFFF\ndiscovered_ports -1\n",
       adapter_wwn, 0xFFFFFFFF, 0xFFFFFFFF, Bytes({0, 0, 0, 0})},
  };
  // One loaded copy serves every row, each registering again with its own script.
  LoadedStandIn stand_in;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const HBA_ENTRYPOINTS calls = stand_in.Register(
        "adapter a\n  node_wwn 20:00:00:1b:32:9a:10:01\n  port\n" + std::string(row.port_lines));
    HBA_PORTATTRIBUTES port{};
    // Port index 0 is the only port the script gives the adapter.
    ASSERT_EQ(calls.GetAdapterPortAttributesHandler(1, 0, &port), HBA_STATUS_OK);
    EXPECT_EQ(WwnText(port.NodeWWN), row.node_wwn);
    EXPECT_EQ(port.PortSupportedClassofService, row.class_of_service);
    EXPECT_EQ(port.NumberofDiscoveredPorts, row.discovered_ports);
    // The first four bytes of the bitmap are enough to tell the rows apart.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(port.PortSupportedFc4Types.bits), 4),
              row.supported_types);
    // The adapter keeps its own node WWN whatever its ports say.
    HBA_ADAPTERATTRIBUTES adapter{};
    ASSERT_EQ(calls.GetAdapterAttributesHandler(1, &adapter), HBA_STATUS_OK);
    EXPECT_EQ(WwnText(adapter.NodeWWN), adapter_wwn);
  }
}

TEST(StandInLibraryTest, ATextAsLongAsItsFieldFillsItWithoutANul) {
  // The structures are filled with '#' first, so that a byte the library left unwritten shows.
  struct Field {
    const char* key;
    bool port;
    std::size_t size;
    std::size_t offset;
  };
  // Offsets come from offsetof, so each field is found in the raw bytes of the whole structure;
  // the port flag picks both the structure and how the key is nested in the script.
  const Field fields[] = {
      {"manufacturer", false, 64, offsetof(HBA_ADAPTERATTRIBUTES, Manufacturer)},
      {"serial_number", false, 64, offsetof(HBA_ADAPTERATTRIBUTES, SerialNumber)},
      {"firmware_version", false, 256, offsetof(HBA_ADAPTERATTRIBUTES, FirmwareVersion)},
      {"driver_name", false, 256, offsetof(HBA_ADAPTERATTRIBUTES, DriverName)},
      {"symbolic_name", true, 256, offsetof(HBA_PORTATTRIBUTES, PortSymbolicName)},
      {"os_device_name", true, 256, offsetof(HBA_PORTATTRIBUTES, OSDeviceName)},
  };
  struct Length {
    int beyond_field;  // the text's length less the field's
    int kept;          // how many of its bytes the field holds, less the field's size
    bool nul;          // whether a NUL follows them
  };
  // Traced for manufacturer, 64 bytes: a 62-byte text fills 62 bytes and a NUL, and a 63-byte text
  // fills 63 and a NUL. A 64-byte text fills all 64 with no NUL, and a 65- or 264-byte text is cut
  // to 63 and a NUL.
  const Length lengths[] = {
      {-2, -2, true}, {-1, -1, true}, {0, 0, false}, {1, -1, true}, {200, -1, true}};
  LoadedStandIn stand_in;
  for (const Field& field : fields) {
    for (const Length& length : lengths) {
      SCOPED_TRACE(std::string(field.key) + " of " + std::to_string(length.beyond_field) +
                   " bytes beyond the field");
      // field.size is unsigned, so a negative beyond_field wraps around in the addition and still
      // gives size - 2 for -2.
      const std::string text(field.size + length.beyond_field, 'x');
      const std::string line = std::string(field.key) + " " + text + "\n";
      const HBA_ENTRYPOINTS calls =
          stand_in.Register("adapter a\n" + (field.port ? "  port\n    " + line : "  " + line));
      std::string written;
      if (field.port) {
        HBA_PORTATTRIBUTES port;
        std::memset(&port, '#', sizeof port);
        ASSERT_EQ(calls.GetAdapterPortAttributesHandler(1, 0, &port), HBA_STATUS_OK);
        written.assign(reinterpret_cast<const char*>(&port), sizeof port);
      } else {
        HBA_ADAPTERATTRIBUTES adapter;
        std::memset(&adapter, '#', sizeof adapter);
        ASSERT_EQ(calls.GetAdapterAttributesHandler(1, &adapter), HBA_STATUS_OK);
        written.assign(reinterpret_cast<const char*>(&adapter), sizeof adapter);
      }
      // Only kept bytes, plus one when a NUL is expected, are compared from the field's offset, so
      // for a 64-byte text the byte after the field is not checked.
      const std::size_t kept = field.size + length.kept;
      std::string expected(kept, 'x');
      if (length.nul) expected += '\0';
      EXPECT_EQ(written.substr(field.offset, expected.size()), expected);
    }
  }
}

TEST(StandInToolTest, AQueryEndsWithTheMachinesExitCode) {
  REQUIRE_SIMULATED_MACHINE();
  struct Row {
    const char* package;
    const char* program;
    const char* machine;
    bool hba_machine;  // laid out with lay-out-machine
    const char* code_file;
  };
  // The emulex machine is copied from sim/machines with UseMachine, the qlogic one laid out with
  // lay-out-machine, and each has its own exit-code file.
  const Row rows[] = {
      {"emulex", "fcfw-emulex", "emulex-server", false, "emulex/query-exit-code"},
      {"qlogic", "fcfw-qlogic", "qlogic-server", true, "qlogic/query-exit-code"},
  };
  const std::string warning = "WARNING! : The update tool's query ended with exit code ";
  for (const Row& row : rows) {
    // "" writes no exit-code file and, like "0", must give no warning; only "5" must give one.
    for (const char* code : {"", "5", "0"}) {
      SCOPED_TRACE(std::string(row.program) + " with exit code \"" + code + "\"");
      SimMachine machine(row.package);
      if (row.hba_machine) {
        machine.UseHbaMachine(row.machine);
      } else {
        machine.UseMachine(row.machine);
      }
      if (*code != '\0') machine.WriteMachineFile(row.code_file, code);
      const SimRun run = machine.Run({"/d", "x.xml"}, LogPlace::kWritable, row.program);
      const bool failed = std::string(code) == "5";
      // "5" must give exactly one warning, ending "5.\n", and the other codes none.
      EXPECT_EQ(CountOf(run.log, warning), failed ? 1 : 0) << run.log;
      if (failed) {
        EXPECT_NE(run.log.find(warning + "5.\n"), std::string::npos) << run.log;
      }
      // The query printed its report all the same.
      EXPECT_TRUE(machine.PackageFileExists("x.xml")) << run.log;
    }
  }
}

// A machine folder outside sim/machines, as a capture writes one.
class LayOutMachineTest : public ::testing::Test {
 protected:
  // The qlogic-server folder is copied to <parent>/captured-server, and a README.md written over
  // it gives the copy content of the test's own.
  LayOutMachineTest() : folder_(parent_.File("captured-server")) {
    fs::copy(std::string(FCFW_SOURCE_DIR) + "/sim/machines/qlogic-server", folder_,
             fs::copy_options::recursive);
    WriteFile(folder_ + "/README.md", "# captured-server\n\nCaptured for a test.\n");
  }
  // Replaces the folder's libraries file, which lay-out-machine reads to learn which libraries to
  // place.
  void WriteLibraries(const std::string& lines) { WriteFile(folder_ + "/libraries", lines); }
  // Runs lay-out-machine from the folder's parent with name; its exit status, and its standard
  // output and error in output.
  int LayOut(const std::string& name, const std::string& work, std::string& output) {
    const std::string output_file = parent_.File("output");
    // sh gets "sh" as $0 and the parent, script, name, work folder and build root as $1 to $5, so
    // relative names resolve from the parent and paths with blanks stay whole; exec makes the
    // script's exit status the one returned.
    const int status = RunProgram(
        {"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" \"$3\" \"$4\" \"$5\"", "sh", parent_.path(),
         kLayOutMachine, name, work, std::string(FCFW_SIM_BUILD_DIR) + "/.."},
        output_file);
    output = ReadFile(output_file);
    return status;
  }

  TempDir parent_;
  const std::string folder_;
};

TEST_F(LayOutMachineTest, LibrariesLinesChooseTheStandInBuild) {
  const std::string full = ReadFile(kStandInFolder + "/libfcfw-sim-hba.so");
  struct Row {
    const char* label;
    std::string name;  // as given to lay-out-machine, run from the folder's parent
    std::string libraries;
    std::string build;  // the stand-in build found at /usr/lib64/libqlsdm-x86_64.so
    std::string other;  // another library the file names, or ""
  };
  // An absolute path, a bare folder name and a ./ path all name the same folder. Comments, empty
  // lines and lines of blanks are skipped, tabs separate fields like spaces, and a last line
  // without a line feed is still read. "without <symbol>" picks libfcfw-sim-hba-no-<symbol>.so,
  // and a path may hold a blank, in which case that library gets the full build.
  const Row rows[] = {
      {"absolute path", folder_, "usr/lib64/libqlsdm-x86_64.so\n", "libfcfw-sim-hba.so", ""},
      {"a folder of the current directory", "captured-server",
       "# the management library\n\n   \n  usr/lib64/libqlsdm-x86_64.so without "
       "QRVFC_GetAdapterAttributes2\n",
       "libfcfw-sim-hba-no-QRVFC_GetAdapterAttributes2.so", ""},
      {"relative path, tab-separated, no last line feed", "./captured-server",
       "usr/lib64/libqlsdm-x86_64.so\twithout\tHBA_RegisterLibrary",
       "libfcfw-sim-hba-no-HBA_RegisterLibrary.so", ""},
      {"a path with a blank", folder_,
       "usr/lib/a library.so\nusr/lib64/libqlsdm-x86_64.so without QRVFC_FreeLibrary\n",
       "libfcfw-sim-hba-no-QRVFC_FreeLibrary.so", "usr/lib/a library.so"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TempDir work;
    WriteLibraries(row.libraries);
    std::string output;
    // A successful layout prints nothing at all.
    ASSERT_EQ(LayOut(row.name, work.path(), output), 0) << output;
    EXPECT_EQ(output, "");
    const std::string placed = ReadFile(work.File("root/usr/lib64/libqlsdm-x86_64.so"));
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed, ReadFile(kStandInFolder + "/" + row.build));
    // Each variant's bytes differ from the full build's, so the placed file equals the full build
    // only in the first row.
    EXPECT_EQ(placed == full, row.build == "libfcfw-sim-hba.so");
    if (!row.other.empty()) {
      EXPECT_EQ(ReadFile(work.File("root/" + row.other)), full);
    }
    // The folder's files, the ones no stand-in reads too, are the machine's.
    EXPECT_EQ(ReadFile(work.File("machine/README.md")), ReadFile(folder_ + "/README.md"));
    // libraries is copied to machine/ as written, while hba.conf goes to root/etc.
    EXPECT_EQ(ReadFile(work.File("machine/libraries")), row.libraries);
    EXPECT_EQ(ReadFile(work.File("root/etc/hba.conf")), ReadFile(folder_ + "/hba.conf"));
  }
}

TEST_F(LayOutMachineTest, UnusableLinesLayOutNothing) {
  struct Row {
    const char* label;
    std::string libraries;
    std::string message;
  };
  const Row rows[] = {
      {"unknown symbol", "usr/lib64/libqlsdm-x86_64.so\nusr/lib/b.so without HBA_OpenAdapter\n",
       "lay-out-machine: " + folder_ +
           "/libraries line 2: no stand-in library leaves out \"HBA_OpenAdapter\"\n"},
      {"symbol missing", "usr/lib/b.so without\n",
       "lay-out-machine: " + folder_ + "/libraries line 1: \"without\" takes a symbol\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TempDir work;
    WriteLibraries(row.libraries);
    std::string output;
    // Exit status 1, and the work folder "w" is never created, so no partial machine is left.
    EXPECT_EQ(LayOut(folder_, work.File("w"), output), 1);
    EXPECT_EQ(output, row.message);
    EXPECT_FALSE(fs::exists(work.File("w")));
  }
  TempDir work;
  std::string output;
  // For an unknown name, the message gives the path under sim/machines where it was looked for.
  EXPECT_EQ(LayOut("no-such-server", work.File("w"), output), 1);
  EXPECT_EQ(output, "lay-out-machine: no machine folder " + std::string(FCFW_SOURCE_DIR) +
                        "/sim/machines/no-such-server\n");
}

TEST_F(LayOutMachineTest, AManagementLibraryWithoutItsExtensionLeavesAdaptersUnidentified) {
  REQUIRE_SIMULATED_MACHINE();
  WriteLibraries("usr/lib64/libqlsdm-x86_64.so without QRVFC_GetAdapterAttributes2\n");
  SimMachine machine("qlogic");
  // The captured folder is given by its absolute path, which UseHbaMachine passes on to
  // lay-out-machine.
  machine.UseHbaMachine(folder_);
  const SimRun run = machine.Run({"/d", "x.xml"}, LogPlace::kWritable, "fcfw-qlogic");
  // Each of these three adapters must warn that it could not be identified and name the symbol
  // that was left out.
  for (const char* adapter : {"qlogic-qle2562-0", "qlogic-qle2692-0", "qlogic-qle8362-0"}) {
    EXPECT_NE(run.log.find("WARNING! : Adapter " + std::string(adapter) +
                           " could not be identified: unable to dlsym for "
                           "QRVFC_GetAdapterAttributes2.\n"),
              std::string::npos)
        << run.log;
  }
  // Nothing else of the machine changed: its adapters are still read through its library.
  EXPECT_TRUE(
      HasLine(machine.MachineFile("hba/libqlsdm-x86_64.so.trace"), "GetNumberOfAdapters -> 6"));
}

}  // namespace
}  // namespace fcfw::testing
