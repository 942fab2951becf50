#pragma once
// Texts that several tests expect the programs to write. They are written out here, not taken
// from the code under test, so that a changed message fails the tests.
#include <string>

namespace fcfw::testing {

inline const std::string kExpectedRunSeparator =
    "---------------------------------------------------\n";

// What the Emulex component logs from the start of a run up to the end of its discovery.
inline const std::string kExpectedEmulexRunHead = kExpectedRunSeparator +
                                                  "Loading references...done.\n"
                                                  "Performing discovery...\n"
                                                  "Preparing the Emulex Kit...done\n";

// What the components that find their adapters through the HBA access layer log from the start
// of a run up to the end of their discovery.
inline const std::string kExpectedHbaRunHead = kExpectedRunSeparator +
                                               "Loading references...done.\n"
                                               "Performing discovery...\n";

inline const std::string kExpectedNoAdapters = "WARNING! : No supported adapters found.\n";
inline const std::string kExpectedLoadFailure = "MRA get returned failed status!\n";

// What a program says, on standard output, for each line the log did not take.
inline const std::string kExpectedLogUnwritable = "ERROR : Unable to write to log file\n";

inline const std::string kExpectedNoOperation = "NOTICE : No operation was done.\n";
inline const std::string kExpectedNoHardware = "ERROR! : No supported hardware was found.\n";

inline const std::string kExpectedCnaAdvice =
    "For ZQ771VR or WX9200J CNAs, please use the \"Firmware image for offline update\" "
    "(OneConnect ISO) tool available on https://www.broadcom.com/support/download-search\n";

// The discovery document of a run that found no supported device.
inline const std::string kExpectedEmptyDocument =
    "<?xml version=\"1.0\"?>\n"
    "<zk_rom_discovery version=\"2.0.0.0\">\n"
    "  <type value=\"\"/>\n"
    "  <alt_name value=\"\"/>\n"
    "  <version value=\"\"/>\n"
    "  <takes_effect value=\"\"/>\n"
    "  <devices/>\n"
    "</zk_rom_discovery>\n";

}  // namespace fcfw::testing
