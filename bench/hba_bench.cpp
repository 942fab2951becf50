// The cost of finding the adapters' PCI vendor and device ids in a large simulated sysfs: one
// walk of the tree, the sixteen walks that a walk per adapter would take, and a whole collection
// of adapter records for sixteen adapters through the stand-in vendor HBA library.
//
// The tree (about 200,000 files and directories) and the stand-in library's files are made once
// per process in a temporary directory and removed at exit.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "hba/adapter_record.h"
#include "hba/dispatcher.h"
#include "hba/library_loader.h"
#include "hba/pci_ids.h"
#include "shell/command.h"

namespace {

namespace fs = std::filesystem;

// ---- the shape of the simulated machine ----

// Four root complexes (root buses 0x00, 0x40, 0x80, 0xc0), each with 16 root ports on devices
// 01 to 08 (functions 0 and 1); root port p of a complex leads to bus root + 1 + p. Two ports
// per complex hold a dual-function Fibre Channel card, every other port a network card with two
// physical functions and 24 virtual functions (devices 02 to 04, functions 0 to 7).
constexpr std::uint8_t kRootBuses[] = {0x00, 0x40, 0x80, 0xc0};
constexpr int kRootPortsPerComplex = 16;
constexpr int kCardPorts[] = {3, 11};
constexpr int kVirtualFunctionDevices = 3;
constexpr int kQueuesPerPhysicalFunction = 16;
constexpr int kQueuesPerVirtualFunction = 2;

// Names of attribute files, separated by spaces. Those of every PCI function besides vendor,
// device, subsystem_vendor, subsystem_device and class:
constexpr const char* kFunctionAttributes =
    "revision config resource resource0 resource2 irq local_cpus local_cpulist numa_node "
    "enable modalias uevent msi_bus broken_parity_status dma_mask_bits "
    "consistent_dma_mask_bits driver_override d3cold_allowed current_link_speed "
    "current_link_width max_link_speed max_link_width ari_enabled remove rescan reset "
    "aer_dev_correctable aer_dev_fatal aer_dev_nonfatal label";
constexpr const char* kPowerAttributes =
    "control async runtime_active_kids runtime_enabled runtime_status runtime_usage "
    "runtime_active_time runtime_suspended_time wakeup autosuspend_delay_ms";
constexpr int kMsiVectors = 4;
constexpr const char* kNetAttributes =
    "addr_assign_type addr_len address broadcast carrier carrier_changes dev_id dev_port "
    "dormant duplex flags gro_flush_timeout ifalias ifindex iflink link_mode mtu "
    "name_assign_type napi_defer_hard_irqs netdev_group operstate phys_port_id "
    "phys_port_name phys_switch_id proto_down speed testing tx_queue_len type uevent";
constexpr const char* kNetStatistics =
    "collisions multicast rx_bytes rx_compressed rx_crc_errors rx_dropped rx_errors "
    "rx_fifo_errors rx_frame_errors rx_length_errors rx_missed_errors rx_nohandler "
    "rx_over_errors rx_packets tx_aborted_errors tx_bytes tx_carrier_errors "
    "tx_compressed tx_dropped tx_errors tx_fifo_errors tx_heartbeat_errors tx_packets";
constexpr const char* kRxQueueAttributes = "rps_cpus rps_flow_cnt";
constexpr const char* kTxQueueAttributes = "tx_maxrate tx_timeout traffic_class xps_cpus";
constexpr const char* kScsiHostAttributes =
    "active_mode can_queue cmd_per_lun eh_deadline host_busy host_reset nr_hw_queues "
    "proc_name prot_capabilities prot_guard_type scan sg_prot_tablesize sg_tablesize "
    "state supported_mode uevent unique_id use_blk_mq fw_version driver_version "
    "model_name model_desc serial_num optrom_bios_version optrom_fw_version";
constexpr const char* kFcHostAttributes =
    "dev_loss_tmo fabric_name issue_lip max_npiv_vports node_name npiv_vports_inuse "
    "port_id port_name port_state port_type speed supported_classes supported_speeds "
    "symbolic_name system_hostname tgtid_bind_type uevent vport_create vport_delete "
    "maxframe_size";

// One Fibre Channel adapter: a function of a dual-function card.
struct AdapterPlan {
  std::string name;
  std::uint8_t bus;
  std::uint8_t function;
  std::uint16_t vendor;
  std::uint16_t device;
  std::uint16_t subsystemVendor;
  std::uint16_t subsystemDevice;
  std::string expectedPciIds;  // "%.4x%.4x" of vendor and device
};

struct FunctionIds {
  std::uint16_t vendor;
  std::uint16_t device;
  std::uint16_t subsystemVendor;
  std::uint16_t subsystemDevice;
  std::uint32_t classCode;
};

// The card models: PCI device id and subsystem device id (vendor 0x1077 for both).
struct CardModel {
  const char* model;
  std::uint16_t device;
  std::uint16_t subsystemDevice;
};
constexpr CardModel kCardModels[] = {
    {"QLE2692", 0x2261, 0x029b}, {"QLE2772", 0x2281, 0x02e3}, {"QLE2672", 0x2031, 0x024d}};
constexpr std::uint16_t kCardVendor = 0x1077;

std::string Hex(const char* format, unsigned value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string PciAddress(std::uint8_t bus, unsigned device, unsigned function) {
  return "0000:" + Hex("%02x", bus) + ":" + Hex("%02x", device) + "." + Hex("%x", function);
}

std::string Wwn(unsigned first_byte, unsigned index) {
  return Hex("%02x", first_byte) + ":00:00:24:ff:5e:" + Hex("%02x", index / 256) + ":" +
         Hex("%02x", index % 256);
}

// ---- writing the tree ----

class TreeWriter {
 public:
  void directory(const fs::path& path) { fs::create_directory(path); }
  void file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
  // A file holding "0" for every name in the space-separated list names.
  void files(const fs::path& directory, const std::string& names) {
    std::istringstream words(names);
    std::string name;
    while (words >> name) file(directory / name, "0\n");
  }

  // A PCI function's directory with its attributes, power/ and msi_irqs/.
  // Functions made from now on are listed in sysfs's bus/pci/devices, as the kernel lists them.
  void listFunctionsIn(const fs::path& sysfs) {
    function_list_ = sysfs / "bus/pci/devices";
    fs::create_directories(function_list_);
  }

  fs::path function(const fs::path& parent, const std::string& address, const FunctionIds& ids) {
    const fs::path dir = parent / address;
    directory(dir);
    if (!function_list_.empty()) {
      fs::create_directory_symlink(fs::relative(dir, function_list_), function_list_ / address);
    }
    file(dir / "vendor", Hex("0x%04x\n", ids.vendor));
    file(dir / "device", Hex("0x%04x\n", ids.device));
    file(dir / "subsystem_vendor", Hex("0x%04x\n", ids.subsystemVendor));
    file(dir / "subsystem_device", Hex("0x%04x\n", ids.subsystemDevice));
    file(dir / "class", Hex("0x%06x\n", ids.classCode));
    files(dir, kFunctionAttributes);
    directory(dir / "power");
    files(dir / "power", kPowerAttributes);
    directory(dir / "msi_irqs");
    for (int vector = 0; vector < kMsiVectors; ++vector) {
      file(dir / "msi_irqs" / std::to_string(next_irq_++), "msix\n");
    }
    return dir;
  }

  // net/<name>/ of a network function with its statistics and queues.
  void netInterface(const fs::path& function_dir, const std::string& name, int queues) {
    const fs::path net = function_dir / "net";
    directory(net);
    const fs::path dir = net / name;
    directory(dir);
    files(dir, kNetAttributes);
    directory(dir / "statistics");
    files(dir / "statistics", kNetStatistics);
    directory(dir / "queues");
    for (int queue = 0; queue < queues; ++queue) {
      const fs::path rx = dir / "queues" / ("rx-" + std::to_string(queue));
      directory(rx);
      files(rx, kRxQueueAttributes);
      const fs::path tx = dir / "queues" / ("tx-" + std::to_string(queue));
      directory(tx);
      files(tx, kTxQueueAttributes);
    }
  }

  // host<N>/ of a Fibre Channel function with its scsi_host and fc_host attributes.
  void fcHost(const fs::path& function_dir) {
    const std::string host = "host" + std::to_string(next_host_++);
    const fs::path dir = function_dir / host;
    directory(dir);
    file(dir / "uevent", "DEVTYPE=scsi_host\n");
    directory(dir / "power");
    files(dir / "power", kPowerAttributes);
    directory(dir / "scsi_host");
    directory(dir / "scsi_host" / host);
    files(dir / "scsi_host" / host, kScsiHostAttributes);
    directory(dir / "fc_host");
    directory(dir / "fc_host" / host);
    files(dir / "fc_host" / host, kFcHostAttributes);
  }

 private:
  fs::path function_list_;
  int next_irq_ = 24;
  int next_host_ = 1;
};

// Writes the whole devices/ tree under sysfs and returns the adapters it holds.
std::vector<AdapterPlan> WriteSysfs(const fs::path& sysfs) {
  TreeWriter tree;
  tree.listFunctionsIn(sysfs);
  std::vector<AdapterPlan> adapters;
  tree.directory(sysfs);
  tree.directory(sysfs / "devices");
  const FunctionIds host_bridge{0x8086, 0x09a2, 0x8086, 0x0000, 0x060000};
  const FunctionIds root_port{0x8086, 0x347a, 0x8086, 0x0000, 0x060400};
  const FunctionIds nic{0x8086, 0x1593, 0x8086, 0x0005, 0x020000};
  const FunctionIds nic_vf{0x8086, 0x1889, 0x8086, 0x0000, 0x020000};
  int card = 0;
  int nic_index = 0;
  for (std::uint8_t root_bus : kRootBuses) {
    const fs::path complex = sysfs / "devices" / ("pci0000:" + Hex("%02x", root_bus));
    tree.directory(complex);
    tree.function(complex, PciAddress(root_bus, 0, 0), host_bridge);
    for (int port = 0; port < kRootPortsPerComplex; ++port) {
      const auto bus = static_cast<std::uint8_t>(root_bus + 1 + port);
      const fs::path bridge =
          tree.function(complex, PciAddress(root_bus, 1 + port / 2, port % 2), root_port);
      tree.file(bridge / "secondary_bus_number", std::to_string(bus) + "\n");
      tree.file(bridge / "subordinate_bus_number", std::to_string(bus) + "\n");
      const bool holds_card = port == kCardPorts[0] || port == kCardPorts[1];
      if (holds_card) {
        const CardModel& model = kCardModels[card % std::size(kCardModels)];
        for (std::uint8_t function = 0; function < 2; ++function) {
          AdapterPlan adapter{"qlogic-bench-" + std::to_string(adapters.size()),
                              bus,
                              function,
                              kCardVendor,
                              model.device,
                              kCardVendor,
                              model.subsystemDevice,
                              Hex("%04x", kCardVendor) + Hex("%04x", model.device)};
          const fs::path dir = tree.function(
              bridge, PciAddress(bus, 0, function),
              {kCardVendor, model.device, kCardVendor, model.subsystemDevice, 0x0c0400});
          tree.fcHost(dir);
          adapters.push_back(adapter);
        }
        ++card;
        continue;
      }
      const std::string interface = "ens" + std::to_string(++nic_index);
      for (unsigned function = 0; function < 2; ++function) {
        const fs::path dir = tree.function(bridge, PciAddress(bus, 0, function), nic);
        tree.netInterface(dir, interface + "f" + std::to_string(function),
                          kQueuesPerPhysicalFunction);
      }
      for (int device = 2; device < 2 + kVirtualFunctionDevices; ++device) {
        for (unsigned function = 0; function < 8; ++function) {
          const fs::path dir = tree.function(bridge, PciAddress(bus, device, function), nic_vf);
          tree.netInterface(dir, interface + "v" + std::to_string((device - 2) * 8 + function),
                            kQueuesPerVirtualFunction);
        }
      }
    }
  }
  return adapters;
}

// The stand-in library's script: the adapters, each with one port.
std::string LibraryScript(const std::vector<AdapterPlan>& adapters) {
  std::ostringstream script;
  for (std::size_t i = 0; i < adapters.size(); ++i) {
    const AdapterPlan& adapter = adapters[i];
    script << "adapter " << adapter.name << "\n"
           << "  manufacturer QLogic Corporation\n"
           << "  model " << kCardModels[(i / 2) % std::size(kCardModels)].model << "\n"
           << "  node_wwn " << Wwn(0x20, static_cast<unsigned>(i)) << "\n"
           << "  subsystem_ids "
           << Hex("0x%08x", (unsigned{adapter.subsystemDevice} << 16) | adapter.subsystemVendor)
           << "\n"
           << "  pci_bus " << Hex("0x%02x", adapter.bus) << "\n"
           << "  pci_function " << unsigned{adapter.function} << "\n"
           << "  port\n"
           << "    port_wwn " << Wwn(0x21, static_cast<unsigned>(i)) << "\n";
  }
  return script.str();
}

// ---- the fixture ----

class SimulatedMachine {
 public:
  // The machine of the process, made on first use and removed at exit.
  static SimulatedMachine& Get() {
    static SimulatedMachine machine;
    return machine;
  }
  SimulatedMachine(const SimulatedMachine&) = delete;
  SimulatedMachine& operator=(const SimulatedMachine&) = delete;

  // Empty when the machine is ready, else what went wrong.
  const std::string& setupError() const { return setup_error_; }
  const std::string& sysfsRoot() const { return sysfs_root_; }
  double entries() const { return static_cast<double>(entries_); }
  const std::vector<AdapterPlan>& adapters() const { return adapters_; }

  // Empty when one collection gives every adapter its record with the expected PCI ids, else
  // what differs. Collects once per process.
  const std::string& recordsProblem() {
    if (!records_checked_) {
      records_problem_ = CheckRecords();
      records_checked_ = true;
    }
    return records_problem_;
  }

 private:
  SimulatedMachine() {
    char pattern[] = "/tmp/fcfw-hba-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      setup_error_ = "cannot make a temporary directory";
      return;
    }
    top_ = pattern;
    try {
      const fs::path sysfs = top_ / "sys";
      adapters_ = WriteSysfs(sysfs);
      sysfs_root_ = sysfs.string();
      for (auto it = fs::recursive_directory_iterator(sysfs);
           it != fs::recursive_directory_iterator(); ++it) {
        ++entries_;
      }
      InstallLibrary();
    } catch (const std::exception& error) {
      setup_error_ = error.what();
    }
  }
  ~SimulatedMachine() {
    std::error_code ignored;
    if (!top_.empty()) fs::remove_all(top_, ignored);
  }

  // A copy of the stand-in library whose file name marks it as the vendor's management library,
  // its script, and a dispatcher configured with it alone.
  void InstallLibrary() {
    const fs::path library = top_ / "lib" / "libqlsdm.so";
    const fs::path scripts = top_ / "hba";
    fs::create_directory(top_ / "lib");
    fs::create_directory(scripts);
    fs::copy_file(FCFW_SIM_HBA_LIBRARY, library);
    std::ofstream(scripts / "libqlsdm.so.conf") << LibraryScript(adapters_);
    const fs::path config = top_ / "hba.conf";
    std::ofstream(config) << "qlogic\t" << library.string() << "\n";
    setenv("FCFW_SIM_HBA_DIR", scripts.c_str(), 1);
    fcfw::hba::ReplaceProcessDispatcher(std::make_unique<fcfw::hba::HbaDispatcher>(
        fcfw::hba::MakeDynamicLibraryLoader(), config.string()));
  }

  std::string CheckRecords() const {
    fcfw::hba::AdapterRecordList records(sysfs_root_);
    records.collectAdapterRecords();
    if (records.size() != adapters_.size()) {
      return std::to_string(records.size()) + " records for " + std::to_string(adapters_.size()) +
             " adapters";
    }
    for (std::size_t i = 0; i < adapters_.size(); ++i) {
      const std::string got = records.at(i).pciIdText;
      if (got != adapters_[i].expectedPciIds) {
        return adapters_[i].name + ": PCI ids " + got + ", expected " + adapters_[i].expectedPciIds;
      }
    }
    return "";
  }

  fs::path top_;
  std::string setup_error_;
  std::string sysfs_root_;
  std::size_t entries_ = 0;
  std::vector<AdapterPlan> adapters_;
  bool records_checked_ = false;
  std::string records_problem_;
};

// SimulatedMachine::Get(), or null after skipping the benchmark when the machine is not ready.
SimulatedMachine* ReadyMachine(benchmark::State& state) {
  SimulatedMachine& machine = SimulatedMachine::Get();
  if (!machine.setupError().empty()) {
    state.SkipWithError(machine.setupError().c_str());
    return nullptr;
  }
  state.counters["entries"] = machine.entries();
  return &machine;
}

// ---- the cases ----

// The PCI ids of the sixteen adapters through one finder: one reading of the kernel's list of
// functions, then each adapter's function's id files.
void FindPciIds16(benchmark::State& state) {
  SimulatedMachine* machine = ReadyMachine(state);
  if (machine == nullptr) return;
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    fcfw::hba::PciIdFinder finder(machine->sysfsRoot());
    for (const AdapterPlan& adapter : machine->adapters()) {
      found += finder.findPciIds(0, adapter.bus, adapter.function, adapter.subsystemVendor,
                                 adapter.subsystemDevice) != fcfw::hba::kPciIdsUnknown;
    }
  }
  state.counters["found"] = static_cast<double>(found);
}

// A whole collection of the adapters' records: enumeration through the dispatcher, one walk, and
// the id files of each adapter's function.
void CollectAdapterRecords16(benchmark::State& state) {
  SimulatedMachine* machine = ReadyMachine(state);
  if (machine == nullptr) return;
  const std::string& problem = machine->recordsProblem();
  if (!problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  std::size_t records = 0;
  for (auto _ : state) {
    fcfw::hba::AdapterRecordList list(machine->sysfsRoot());
    list.collectAdapterRecords();
    records = list.size();
  }
  state.counters["records"] = static_cast<double>(records);
}

BENCHMARK(FindPciIds16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CollectAdapterRecords16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
