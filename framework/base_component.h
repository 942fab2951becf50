#pragma once
#include <functional>
#include <string>

#include "framework/catalogue.h"
#include "framework/discovery_data.h"
#include "framework/log.h"
#include "framework/paths.h"
#include "framework/tool_query.h"
#include "framework/versions.h"
#include "hba/adapter_record.h"
#include "hba/hba_paths.h"
#include "shell/command.h"

namespace fcfw {

// Where a component keeps its log and finds its catalogue. The shipped program uses the
// defaults; tests of the framework hand other places.
struct ComponentPaths {
  std::string log_directory = paths::kLogDirectory;
  std::string log_file = paths::kLogFile;
  std::string reference_catalogue = paths::kReferenceCatalogue;
  // Where the adapters' PCI functions are looked for.
  std::string sysfs_root = hba::paths::kSysfsRoot;
  // The HBA library configuration the HBA access layer reads (hba::SetProcessHbaConfig).
  std::string hba_config = hba::paths::kHbaConfig;
  // How long a vendor tool's query or unpack may run, and how much of its output is kept.
  CommandLimits tool_limits = ToolQueryLimits();
};

// Results of ParseOptions.
enum ParseResult : int {
  kCommandLineUnusable = 0,  // the usage text was shown; the run must not start
  kOptionsAccepted = 1,      // run the flow
  kUsageShown = 2,           // /h: end without running
};

// What LaunchFlashTool returns when it refused to run the tool.
inline constexpr int kToolRefused = -1;

// What Prepare returns: the vendor tools are ready, or they are not and the run stops.
inline constexpr int kToolsReady = 0;
inline constexpr int kToolsNotReady = 1;

// Base of every vendor component: owns everything one run needs and defines the hooks through
// which a vendor plugs its discovery, preparation and flashing into the run flow.
class CBaseCmp {
 public:
  // Constructing the log creates the log directory and touches the log file.
  explicit CBaseCmp(const ComponentPaths& paths = ComponentPaths());
  virtual ~CBaseCmp();
  CBaseCmp(const CBaseCmp&) = delete;
  CBaseCmp& operator=(const CBaseCmp&) = delete;

  // Hooks, in slot order.
  // Finds the adapters and fills the device list; false when none was found. The base finds
  // them through the HBA access layer, logs what the layer could not see whole (adapters of
  // the component's vendor that could not be identified or whose ports were cut, libraries and
  // adapters the tables had no room for), sets the document-level texts and hands the adapter
  // records to CollectDevices. It logs a warning and returns false when there is no adapter;
  // it returns false when CollectDevices failed the discovery, and, after saying so, when the
  // device list stayed empty while some adapter of the vendor could not be identified.
  virtual bool Discover();
  // The version text as the component compares it; the base returns it unchanged.
  virtual std::wstring NormalizeVersion(const std::wstring& version);
  // Turns adapter records into device entries; the base does nothing.
  virtual void CollectDevices();
  // Gets the vendor tools ready; kToolsReady (0) when ready. The base returns kToolsReady.
  virtual int Prepare();
  // Flashes the adapters; returns the exit status of the run. The base returns 0.
  virtual int Flash();
  // Writes the discovery document to the discovery path; false when it was not written.
  virtual bool WriteDiscoveryXml();
  // Index of the first catalogue entry whose device_id equals id ignoring case, or -1.
  virtual int FindReference(const std::wstring& id);

  // Reads the command line (argument 0 included) into the component. Returns kOptionsAccepted,
  // kUsageShown after /h, or kCommandLineUnusable when /d has no path (usage shown too).
  int ParseOptions(int argc, const char* const* argv);
  // Writes the usage text to standard output, whatever the silent switch says.
  static void PrintUsage();
  // Loads the catalogue, discovers, then writes the document or flashes; returns the exit
  // status of the run. Holds a lock on the log's folder meanwhile, so runs never overlap (a
  // rotation that renames the log does not let a second run in).
  int Run();

  // Summary of every firmware item's action over the device list (SummariseActions).
  ActionSummary EvaluateActions() const;
  // -1, 0 or 1 as version a is lower than, equal to or higher than version b.
  int CompareVersions(const std::wstring& a, const std::wstring& b) const;
  std::size_t DeviceCount() const { return discovery_data_.devices.size(); }
  // The catalogue device id of adapter record index (below the number of records).
  std::wstring AdapterDeviceId(std::size_t index) const;
  const hba::AdapterRecordList& AdapterRecords() const { return adapter_records_; }

  CLog& Log() { return log_; }
  // The silent switch (/s): kept by the log, which is what it silences.
  bool Silent() const { return log_.Silent(); }
  bool DiscoveryMode() const { return discovery_mode_; }
  bool Force() const { return force_; }
  const std::string& DiscoveryPath() const { return discovery_path_; }
  const DiscoveryData& Discovery() const { return discovery_data_; }

 protected:
  // Runs a vendor's flash tool, tool_path: logs "Executing flash engine: " and command, makes
  // the tool executable (MakeToolExecutable), then runs command with its output appended to the
  // log, shielded from interruption and without a time limit, and logs "Flash Engine exit
  // code: " and the tool's exit code, which it returns (ShellExitCode of the status). When
  // tool_path is there but is not a regular file (a symbolic link, say), or is no longer one
  // when it is made executable, it logs "ERROR! : The flash tool is not a regular file.",
  // runs nothing and returns -1.
  int LaunchFlashTool(const std::string& command, const std::string& tool_path);

  // Which id a device made from an adapter record is written with.
  enum class DeviceIdFrom { kAdapter, kCatalogueEntry };
  // Adds one device per adapter record whose id FindReference finds in the catalogue, in
  // record order: its id (the adapter's or the entry's), the entry's model, and one image of
  // image_type with the entry's package_version, the installed version that installed_version
  // gives for the record's index, the action their comparison makes and the entry's duration.
  void AddAdapterDevices(const wchar_t* image_type, std::wstring ReferenceEntry::*package_version,
                         DeviceIdFrom id_from,
                         const std::function<std::wstring(std::size_t)>& installed_version);

  // Runs a vendor tool's command whose output the component reads within the component's tool
  // limits; the output is "ERROR" when the shell could not be started.
  BoundedCommandResult RunToolCommand(const std::string& command);
  // Logs how such a command (what names it: messages::kQuery or kUnpack) went wrong: "WARNING! :
  // The update tool's WHAT printed more than N bytes; the rest was dropped." when its output
  // was cut, "ERROR! : The update tool's WHAT did not finish within N seconds." when it was
  // ended at the time limit. False in that last case, when nothing it printed may be used;
  // the exit code is the caller's to judge.
  bool ReportToolCommand(const BoundedCommandResult& result, const char* what);
  // Logs "WARNING! : The update tool's query ended with exit code N." for a query that exited
  // with a code other than 0; true when it did.
  bool ReportFailedQuery(const BoundedCommandResult& query);

  CLog log_;
  // The adapter vendor the component serves (hba::VendorForAdapter's names), whose adapters'
  // problems Discover reports; empty (the base) for none.
  std::string adapter_vendor_;
  CommandLimits tool_limits_;
  // Set by CollectDevices when what it needed failed: the discovery then fails.
  bool discovery_failed_ = false;
  bool discovery_mode_ = false;
  bool force_ = false;
  ReferenceCatalogue catalogue_;
  hba::AdapterRecordList adapter_records_;
  DiscoveryData discovery_data_;
  std::string discovery_path_;

 private:
  int RunFlow();
  // Logs what the HBA access layer could not see whole; returns the number of adapters of the
  // component's vendor that could not be identified.
  std::size_t ReportAdapterProblems();
  bool OfThisVendor(const std::string& vendor) const;
};

// The process around one component: parses the command line, reports an unusable one, runs
// the flow, and returns the process exit status.
int ComponentMain(CBaseCmp& component, int argc, const char* const* argv);

}  // namespace fcfw
