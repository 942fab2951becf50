// What a discovery run (`fcfw-VENDOR /s /d discovery.xml`) costs on simulated machines: the
// sample machines, machines of 1, 16 and 64 adapters, and 16 adapters in sysfs trees of about
// 2.5 k, 20 k and 200 k entries; and what a capture of such a machine (`fcfw-capture --force
// FOLDER`, run in the vendor's package) costs. Every case reports the processes the run started,
// the instructions of the program's own process (cachegrind, children not followed), the CPU time
// of the program with all its children, and the wall time.
//
// Runs as root: the process takes a private mount namespace and lays each machine over /sys,
// /etc, /usr/lib, /usr/lib64 and /var there, as sim/run-in-sim does; nothing outside changes.
// FCFW_BENCH_PROGRAMS names another folder of programs (the build measured "before").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A set, non-empty FCFW_BENCH_PROGRAMS wins. An empty value counts as unset, which falls back to
// the FCFW_BIN_DIR compiled in.
std::string ProgramsFolder() {
  const char* programs = std::getenv("FCFW_BENCH_PROGRAMS");
  return programs != nullptr && *programs != '\0' ? programs : FCFW_BIN_DIR;
}

// Creates the parent folders first, so callers can write deep paths such as devices/pci0000:00/...
// without preparing them.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Returns the whole file as bytes. A missing or unreadable file gives an empty string.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Formats one value through a printf format into a 32-byte buffer; longer output is cut short.
std::string Hex(const char* format, unsigned value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// ---- the machines ----

struct Vendor {
  // Used for the package folder under packages/ and for the program name fcfw-<name>.
  const char* name;
  std::uint16_t vendor_id, device_id, subsystem_vendor, subsystem_device;
};
// Each vendor is later recognised by address (&vendor == &kQLogic), so callers must pass these
// constants themselves, never copies.
const Vendor kQLogic = {"qlogic", 0x1077, 0x2532, 0x1077, 0x015d};
const Vendor kBrocade = {"brocade", 0x1657, 0x0013, 0x1657, 0x0014};
const Vendor kEmulex = {"emulex", 0x10df, 0xf100, 0x10df, 0xf100};

// A PCI function with the attribute files a kernel gives it (about 55 entries) and its link in
// bus/pci/devices.
int WriteFunction(const fs::path& sys, const std::string& parent, const std::string& address,
                  const Vendor& ids) {
  const fs::path dir = sys / "devices/pci0000:00" / parent / address;
  fs::create_directories(dir / "power");
  // Starts at 2 for the function's folder and its power folder. Adding 5 id files, 35 attributes,
  // 12 power files and the bus link gives 55 per function.
  int entries = 2;
  const std::pair<const char*, unsigned> id_files[] = {{"vendor", ids.vendor_id},
                                                       {"device", ids.device_id},
                                                       {"subsystem_vendor", ids.subsystem_vendor},
                                                       {"subsystem_device", ids.subsystem_device},
                                                       {"class", 0x0c0400}};
  for (const auto& [file, value] : id_files) {
    Write(dir / file, Hex("0x%04x\n", value));
    ++entries;
  }
  for (int i = 0; i < 35; ++i, ++entries) Write(dir / ("attribute" + std::to_string(i)), "0\n");
  for (int i = 0; i < 12; ++i, ++entries) Write(dir / "power" / ("p" + std::to_string(i)), "on\n");
  fs::create_directories(sys / "bus/pci/devices");
  // The target is relative, climbing three levels out of bus/pci/devices. It therefore resolves
  // inside the tree wherever the tree is mounted.
  fs::create_directory_symlink(fs::path("../../../devices/pci0000:00") / parent / address,
                               sys / "bus/pci/devices" / address);
  return entries + 1;
}

// N adapters (two functions per card, bus 0x10 on), and network functions enough to make the
// tree about `entries` big.
void WriteSysfs(const fs::path& sys, const Vendor& vendor, int adapters, int entries) {
  // Adapter k sits under bridge 0000:00:(1+k/16).0 at bus 0x10+k/2, function k%2. For example,
  // k=17 gives parent 0000:00:02.0 and address 0000:18:00.1.
  int made = 0;
  for (int k = 0; k < adapters; ++k) {
    made += WriteFunction(sys, Hex("0000:00:%02x.0", 1 + k / 16),
                          Hex("0000:%02x:00.", 0x10 + k / 2) + std::to_string(k % 2), vendor);
  }
  // Network functions are added, 55 entries each, until the count reaches entries, so the tree can
  // overshoot by up to 54. No network function is added when the adapters alone reach it. Function
  // i gets bus 0x80+i/256, device (i/8)%32 and function i%8; for example, i=300 gives
  // 0000:81:05.4.
  const Vendor network = {"", 0x8086, 0x1521, 0x8086, 0x0001};
  for (int i = 0; made < entries; ++i) {
    made += WriteFunction(
        sys, "0000:00:1c.0",
        Hex("0000:%02x:", 0x80 + i / 256) + Hex("%02x.", (i / 8) % 32) + std::to_string(i % 8),
        network);
  }
}

// The first byte comes from first and the last three bytes from index. For example, Wwn(0x21, 5)
// gives "21:00:00:00:c9:00:00:05".
std::string Wwn(unsigned first, unsigned index) {
  return Hex("%02x:00:00:00:c9:", first) + Hex("%02x:", index >> 16 & 0xff) +
         Hex("%02x:", index >> 8 & 0xff) + Hex("%02x", index & 0xff);
}

// The stand-in libraries' scripts, the QLogic tool's query or the Emulex kit's ports.
void WriteAdapters(const fs::path& work, const Vendor& vendor, int adapters) {
  // Adapter k's pci_bus 0x10+k/2 and pci_function k%2 repeat the bus and function WriteSysfs gives
  // adapter k.
  const fs::path machine = work / "machine";
  std::ostringstream hba, management, query, ports;
  query << "QLogic Fibre Channel Adapter Firmware Update Utility v2.10\nCopyright\n\n"
        << "Flash Image Version : 9.99\nScanning for adapters...\n";
  ports << "elxflash: Emulex standalone flash utility, version 12.8.614.23\n";
  for (int k = 0; k < adapters; ++k) {
    // The subsystem device comes first, then the subsystem vendor; kQLogic gives "0x015d1077".
    const std::string ids =
        Hex("0x%04x", vendor.subsystem_device) + Hex("%04x", vendor.subsystem_vendor);
    const std::string location = "  pci_bus " + Hex("0x%02x", 0x10 + k / 2) + "\n  pci_function " +
                                 std::to_string(k % 2) + "\n";
    if (&vendor == &kQLogic) {
      hba << "adapter qlogic-" << k << "\n  model QLE2562\n  option_rom_version 3.40\n"
          << "  node_wwn " << Wwn(0x20, k) << "\n  subsystem_ids " << ids << "\n"
          << location << "  port\n    port_wwn " << Wwn(0x21, k) << "\n";
      // The query spells the port name in upper case with dashes, for example
      // 21-00-00-00-C9-00-00-00.
      std::string port = Wwn(0x21, k);
      for (char& c : port) c = c == ':' ? '-' : static_cast<char>(std::toupper(c));
      query << "HBA Instance : " << k << "\nHBA Model : QLE2562\nPort Name : " << port
            << "\nFlash Image Version : 3.40\n----------------------------------------\n";
    } else if (&vendor == &kBrocade) {
      hba << "adapter bfa-" << k << "\n  model Brocade-825\n  option_rom_version 3.2.0.0\n"
          << "  node_wwn " << Wwn(0x20, k) << "\n  port\n    port_wwn " << Wwn(0x10, k) << "\n";
      management << "adapter bfa" << k << "\n  node_wwn " << Wwn(0x20, k) << "\n  subsystem_ids "
                 << ids << "\n"
                 << location;
    } else {
      ports << "HBA=LPe12002-M8, Port WWN=" << Wwn(0x10, k) << ", PCI ID=F100, VID=10DF, "
            << "SSID=F100, SVID=10DF, Firmware=US2.01A12, Boot Code=UU5.03A6\n";
    }
  }
  // The one built library is copied under each file name hba.conf and the scripts refer to. Each
  // script is named after its library file plus .conf. Emulex gets only its ports text, with no
  // hba.conf, library or sysfs.
  const fs::path library = FCFW_SIM_HBA_LIBRARY;
  if (&vendor == &kQLogic) {
    Write(machine / "hba/libqlsdm-x86_64.so.conf", hba.str());
    Write(machine / "qlogic/query", query.str());
    Write(work / "root/etc/hba.conf", "qlogic\t/usr/lib64/libqlsdm-x86_64.so\n");
    fs::create_directories(work / "root/usr/lib64");
    fs::copy_file(library, work / "root/usr/lib64/libqlsdm-x86_64.so");
  } else if (&vendor == &kBrocade) {
    Write(machine / "hba/libbfahba.so.conf", hba.str());
    Write(machine / "hba/bfahbaapi.so.conf", management.str());
    Write(work / "root/etc/hba.conf", "brocade\t/usr/lib/libbfahba.so\n");
    fs::create_directories(work / "root/usr/lib");
    fs::copy_file(library, work / "root/usr/lib/libbfahba.so");
    fs::copy_file(library, work / "root/usr/lib/bfahbaapi.so");
  } else {
    Write(machine / "emulex/ports", ports.str());
  }
}

// Starts argv (a full path first) with its output thrown away; the child's process id.
pid_t StartQuietly(const std::vector<std::string>& argv) {
  // The child sends stdout and stderr to /dev/null. execv does no PATH search, so argv[0] must be
  // a full path. _exit(127) on a failed exec skips the parent's exit handlers and stream flushes.
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Returns the raw wait status, not the exit code: 0 means a normal exit with 0, and callers
// otherwise apply WEXITSTATUS.
int Run(const std::vector<std::string>& argv) {
  const pid_t pid = StartQuietly(argv);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// What is measured on a machine.
enum class Measured { kDiscovery, kCapture };

// A machine laid out in a folder of its own, and laid over the namespace's / while in use.
class Machine {
 public:
  // Copies the built package into work/package. It then lays out a named sample with the sim
  // script, or generates adapters and sysfs, and finally counts the sysfs entries actually
  // written.
  Machine(const Vendor& vendor, const std::string& sample, int adapters, int entries)
      : vendor_(vendor) {
    char pattern[] = "/tmp/fcfw-discovery-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
    work_ = pattern;
    fs::copy(fs::path(FCFW_SIM_BUILD_DIR) / "packages" / vendor.name, work_ / "package",
             fs::copy_options::recursive);
    fs::create_directories(work_ / "var");
    fs::create_directories(work_ / "machine");
    if (!sample.empty()) {
      const std::string command = std::string(FCFW_SOURCE_DIR) + "/sim/lay-out-machine";
      if (Run({command, sample, work_.string(), FCFW_BUILD_DIR}) != 0) {
        throw std::runtime_error("cannot lay out " + sample);
      }
    } else {
      WriteAdapters(work_, vendor, adapters);
      if (&vendor != &kEmulex) WriteSysfs(work_ / "root/sys", vendor, adapters, entries);
    }
    // Generated Emulex machines have no root/sys, so their entry count stays 0.
    if (!fs::is_directory(work_ / "root/sys")) return;
    for (const auto& entry : fs::recursive_directory_iterator(work_ / "root/sys")) {
      (void)entry;
      ++sysfs_entries_;
    }
  }
  // Removes the whole work folder, including any capture written into it.
  ~Machine() {
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  // /var is bound first, so /var/lib/fcfw-sim is created inside work/var rather than the real
  // /var. The overlays have only lower layers, with the machine's folder above the real one: its
  // files shadow the host's while the rest stays visible. The working folder becomes the package,
  // so discovery.xml resolves there.
  void layOver() {
    Mount((work_ / "var").c_str(), "/var", nullptr, MS_BIND | MS_REC, nullptr);
    fs::create_directories("/var/lib/fcfw-sim");
    Mount((work_ / "machine").c_str(), "/var/lib/fcfw-sim", nullptr, MS_BIND, nullptr);
    for (const char* dir : {"etc", "usr/lib", "usr/lib64"}) {
      if (!fs::is_directory(work_ / "root" / dir)) continue;
      const std::string options = "lowerdir=" + (work_ / "root" / dir).string() + ":/" + dir;
      Mount("fcfw-bench", ("/" + std::string(dir)).c_str(), "overlay", 0, options.c_str());
    }
    if (fs::is_directory(work_ / "root/sys")) {
      Mount((work_ / "root/sys").c_str(), "/sys", nullptr, MS_BIND, nullptr);
    }
    fs::current_path(work_ / "package");
  }
  // Leaves the working folder first, then detaches in reverse order, so /var/lib/fcfw-sim goes
  // before /var. Unmount errors are ignored.
  void takeAway() {
    fs::current_path("/");
    for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
    mounted_.clear();
  }

  // The capture folder lies in the work folder; --force lets each iteration replace it.
  std::vector<std::string> command(Measured what) const {
    if (what == Measured::kCapture) {
      return {ProgramsFolder() + "/fcfw-capture", "--force", (work_ / "capture").string()};
    }
    return {ProgramsFolder() + "/fcfw-" + vendor_.name, "/s", "/d", "discovery.xml"};
  }
  long sysfsEntries() const { return sysfs_entries_; }

 private:
  // A target is recorded only after its mount succeeds, so takeAway never unmounts what this
  // machine did not mount.
  void Mount(const char* source, const char* target, const char* type, unsigned long flags,
             const char* options) {
    if (mount(source, target, type, flags, options) != 0) {
      throw std::runtime_error(std::string("cannot mount over ") + target);
    }
    mounted_.push_back(target);
  }

  // A reference: the vendor must outlive the machine, which the global constants do.
  const Vendor& vendor_;
  fs::path work_;
  long sysfs_entries_ = 0;
  std::vector<std::string> mounted_;
};

// Processes the run started: the successful execs that strace sees, less the program's own.
long ProcessesStarted(const std::vector<std::string>& program) {
  // strace -f follows every child. Lines with "execve(" and " = 0" are successful execs, and the
  // program's own exec is subtracted. For example, four such lines give 3.
  const std::string trace = "/tmp/fcfw-discovery-bench.strace";
  std::vector<std::string> command = {"/usr/bin/strace", "-f", "-qq", "-e",
                                      "trace=execve",    "-o", trace};
  for (const std::string& arg : program) command.push_back(arg);
  Run(command);
  std::istringstream lines(Read(trace));
  long execs = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("execve(") != std::string::npos && line.find(" = 0") != std::string::npos) {
      ++execs;
    }
  }
  fs::remove(trace);
  return execs - 1;
}

// Instructions of the program's own process, as cachegrind counts them.
long OwnInstructions(const std::vector<std::string>& program) {
  // Children are not traced. Only the summary log is kept, and the digits after "I   refs:" are
  // joined so that separators drop out: "1,234,567" reads as 1234567. A missing line gives -1.
  const std::string log = "/tmp/fcfw-discovery-bench.cachegrind";
  std::vector<std::string> command = {"/usr/bin/valgrind", "--tool=cachegrind", "--cache-sim=no",
                                      "--cachegrind-out-file=/dev/null", "--log-file=" + log};
  for (const std::string& arg : program) command.push_back(arg);
  Run(command);
  const std::string text = Read(log);
  fs::remove(log);
  const std::size_t at = text.find("I   refs:");
  if (at == std::string::npos) return -1;
  std::string digits;
  for (std::size_t i = at + 9; i < text.size() && text[i] != '\n'; ++i) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) != 0) digits += text[i];
  }
  return std::atol(digits.c_str());
}

// Builds and lays over one machine per case. One unmeasured check run must end with the expected
// status, and strace and cachegrind then run once each, outside the timed loop.
void Measure(benchmark::State& state, Measured what, const Vendor* vendor, const char* sample,
             int adapters, int entries) {
  try {
    Machine machine(*vendor, sample, adapters, entries);
    machine.layOver();
    const std::vector<std::string> command = machine.command(what);
    // A discovery ends with 3, a capture that read everything with 0.
    const int expected = what == Measured::kCapture ? 0 : 3;
    if (WEXITSTATUS(Run(command)) != expected) {
      machine.takeAway();
      state.SkipWithError(("the run did not end with " + std::to_string(expected)).c_str());
      return;
    }
    state.counters["processes"] = static_cast<double>(ProcessesStarted(command));
    state.counters["own_Minstr"] = static_cast<double>(OwnInstructions(command)) / 1e6;
    state.counters["sysfs_entries"] = static_cast<double>(machine.sysfsEntries());
    double cpu_ms = 0;
    // Each iteration's time is wall time from start to reaped child. The CPU time is the user plus
    // system time wait4 reports, for example 0.12 s + 0.03 s = 150 ms, averaged over the
    // iterations.
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      const pid_t pid = StartQuietly(command);
      int status = 0;
      rusage usage{};
      wait4(pid, &status, 0, &usage);
      const auto end = std::chrono::steady_clock::now();
      state.SetIterationTime(std::chrono::duration<double>(end - start).count());
      cpu_ms += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    state.counters["cpu_ms"] = cpu_ms / static_cast<double>(state.iterations());
    machine.takeAway();
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

// Runs exactly 10 iterations. Manual time makes the reported time the wall time set in Measure.
void Register(const std::string& name, const Vendor* vendor, const char* sample, int adapters,
              int entries, Measured what = Measured::kDiscovery) {
  benchmark::RegisterBenchmark(name.c_str(), Measure, what, vendor, sample, adapters, entries)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10);
}

}  // namespace

int main(int argc, char** argv) {
  // A private copy of the mount namespace, made recursively private, keeps every later mount from
  // reaching the host. Both steps need root.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr)) {
    std::fprintf(stderr, "discovery_bench: needs root for a private mount namespace\n");
    return 1;
  }
  struct Sample {
    const Vendor* vendor;
    const char* machine;
  };
  // Samples are laid out by the sim script, so their adapter and entry counts are unused.
  for (const Sample& sample : {Sample{&kEmulex, "emulex-server"}, Sample{&kQLogic, "qlogic-server"},
                               Sample{&kBrocade, "brocade-server"}}) {
    Register(std::string("Sample/") + sample.vendor->name, sample.vendor, sample.machine, 0, 0);
  }
  // Each vendor runs with 1, 16 and 64 adapters in a sysfs of about 2500 entries; Emulex writes no
  // sysfs.
  for (const Vendor* vendor : {&kEmulex, &kQLogic, &kBrocade}) {
    for (int adapters : {1, 16, 64}) {
      Register(std::string("Adapters/") + vendor->name + "/" + std::to_string(adapters), vendor, "",
               adapters, 2500);
    }
  }
  for (const Vendor* vendor : {&kQLogic, &kBrocade}) {
    for (int entries : {2500, 20000, 200000}) {
      Register(std::string("Sysfs16/") + vendor->name + "/" + std::to_string(entries), vendor, "",
               16, entries);
    }
  }
  // The hba-server sample is captured with the QLogic package as the working folder.
  Register("Capture/hba-server", &kQLogic, "hba-server", 0, 0, Measured::kCapture);
  for (const Vendor* vendor : {&kQLogic, &kBrocade}) {
    for (int adapters : {1, 64}) {
      Register(std::string("Capture/") + vendor->name + "/" + std::to_string(adapters), vendor, "",
               adapters, 2500, Measured::kCapture);
    }
  }
  // Benchmark flags such as a filter are parsed only after every case is registered.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
