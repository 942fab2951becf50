// The engine against std::regex, Boost.Regex and PCRE2 (interpreter) on the system's own
// patterns and texts. Each engine compiles once per benchmark and matches in the loop, reusing
// its matcher; the "Fresh" cases instead start a new match per subject, as the system calls
// the engine: a new matcher per subject, or the class operation matchesWhole.
#define PCRE2_CODE_UNIT_WIDTH 0
#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <boost/regex.hpp>
#include <memory>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

#include "allocation_count.h"
#include "regex/pattern.h"

namespace {

// ---- the engines, behind one small interface per character type ----

template <class Ch>
using Text = std::basic_string<Ch>;

// Compiles the pattern once and makes one matcher, with an empty subject, at construction. Each
// call points that same matcher at the new subject with setSubject, so the timed loop measures
// matching with a reused matcher.
template <class Ch>
class FcfwEngine {
 public:
  // CountsAllocations tests only that this member exists, not its value. The types without it (the
  // std, Boost and PCRE2 wrappers) get no "allocs" counter.
  static constexpr bool kCountsAllocations = true;
  FcfwEngine(const Text<Ch>& pattern, bool dotAll)
      : pattern_(fcfw::BasicPattern<Ch>::compile(pattern, dotAll ? fcfw::FLAG_DOT_ALL : 0)),
        matcher_(pattern_->newMatcher(Text<Ch>())) {}
  bool whole(const Text<Ch>& subject) {
    matcher_->setSubject(subject);
    return matcher_->matchWhole();
  }
  // Counts how many times findNext succeeds after the subject is reset.
  size_t countAll(const Text<Ch>& subject) {
    matcher_->setSubject(subject);
    size_t n = 0;
    while (matcher_->findNext()) ++n;
    return n;
  }

 private:
  // Declared before matcher_, so it is initialised first. The matcher_ initialiser can then call
  // newMatcher on the compiled pattern, and on destruction the matcher goes first.
  std::unique_ptr<fcfw::BasicPattern<Ch>> pattern_;
  std::unique_ptr<fcfw::BasicMatcher<Ch>> matcher_;
};

// A new matcher per subject, as the Brocade component makes one per version text.
template <class Ch>
class FcfwFreshMatcher {
 public:
  static constexpr bool kCountsAllocations = true;
  FcfwFreshMatcher(const Text<Ch>& pattern, bool dotAll)
      : pattern_(fcfw::BasicPattern<Ch>::compile(pattern, dotAll ? fcfw::FLAG_DOT_ALL : 0)) {}
  // Each call makes a matcher for this subject, asks matchesWhole, and drops the matcher when the
  // temporary unique_ptr dies at the end of the statement.
  bool whole(const Text<Ch>& subject) { return pattern_->newMatcher(subject)->matchWhole(); }

 private:
  std::unique_ptr<fcfw::BasicPattern<Ch>> pattern_;
};

// The class operation, as the version comparison tests a part with UPattern::matchesWhole.
template <class Ch>
class FcfwClassOperation {
 public:
  static constexpr bool kCountsAllocations = true;
  FcfwClassOperation(const Text<Ch>& pattern, bool dotAll)
      : pattern_(pattern), flags_(dotAll ? fcfw::FLAG_DOT_ALL : 0) {}
  // Keeps only the pattern text and flags, and hands both to the static matchesWhole on every
  // call.
  bool whole(const Text<Ch>& subject) {
    return fcfw::BasicPattern<Ch>::matchesWhole(pattern_, subject, flags_);
  }

 private:
  Text<Ch> pattern_;
  unsigned flags_;
};

template <class Ch>
class StdEngine {
 public:
  // The subjects hold no line ends, so "." needs no dot-all option.
  StdEngine(const Text<Ch>& pattern, bool) : regex_(pattern) {}
  // regex_match succeeds only when the whole subject matches, the same question whole asks of the
  // other engines.
  bool whole(const Text<Ch>& subject) { return std::regex_match(subject, regex_); }
  // Counts the matches by the distance from the first regex_iterator to the end iterator, stepping
  // through each non-overlapping match.
  size_t countAll(const Text<Ch>& subject) {
    using Iterator = std::regex_iterator<typename Text<Ch>::const_iterator>;
    return static_cast<size_t>(
        std::distance(Iterator(subject.begin(), subject.end(), regex_), Iterator()));
  }

 private:
  std::basic_regex<Ch> regex_;
};

template <class Ch>
class BoostEngine {
 public:
  // Perl syntax; mod_s lets "." match line ends when dotAll is set, and normal adds no option
  // otherwise.
  BoostEngine(const Text<Ch>& pattern, bool dotAll)
      : regex_(pattern, boost::regex_constants::perl | (dotAll ? boost::regex_constants::mod_s
                                                               : boost::regex_constants::normal)) {}
  // Passes the same match_ member on every call instead of making a match_results per call.
  bool whole(const Text<Ch>& subject) { return boost::regex_match(subject, match_, regex_); }
  size_t countAll(const Text<Ch>& subject) {
    using Iterator = boost::regex_iterator<typename Text<Ch>::const_iterator>;
    return static_cast<size_t>(
        std::distance(Iterator(subject.begin(), subject.end(), regex_), Iterator()));
  }

 private:
  boost::basic_regex<Ch> regex_;
  boost::match_results<typename Text<Ch>::const_iterator> match_;
};

// Compiles with the 8-bit PCRE2 library once and creates match data sized for the pattern once;
// both are reused by every call and freed in the destructor.
class Pcre2Narrow {
 public:
  Pcre2Narrow(const std::string& pattern, bool dotAll) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(pattern.c_str()), pattern.size(),
                            dotAll ? PCRE2_DOTALL : 0, &error, &offset, nullptr);
    data_ = pcre2_match_data_create_from_pattern_8(code_, nullptr);
  }
  ~Pcre2Narrow() {
    pcre2_match_data_free_8(data_);
    pcre2_code_free_8(code_);
  }
  bool whole(const std::string& subject) {
    // PCRE2_ANCHORED | PCRE2_ENDANCHORED makes the match start at offset 0 and end at the
    // subject's end, the same whole-subject test as regex_match.
    return run(subject, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED) >= 0;
  }
  size_t countAll(const std::string& subject) {
    size_t n = 0;
    // Using <= lets a search start at the very end of the subject, where an empty match can still
    // occur.
    for (size_t at = 0; at <= subject.size();) {
      // After an empty match the next search starts at the same offset, and PCRE2_NOTEMPTY_ATSTART
      // forbids another empty match there, so the loop moves on instead of repeating. For example,
      // a hex4 match over offsets 10..14 sets at to 14 and lastEmpty_ to false, so the next search
      // has no restriction.
      if (run(subject, at, at > 0 && lastEmpty_ ? PCRE2_NOTEMPTY_ATSTART : 0) < 0) break;
      PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_8(data_);
      ++n;
      // lastEmpty_ is a member, so it persists between calls, but a search at offset 0 ignores it.
      lastEmpty_ = ovector[0] == ovector[1];
      at = ovector[1];
    }
    return n;
  }

 private:
  int run(const std::string& subject, size_t start, uint32_t options) {
    return pcre2_match_8(code_, reinterpret_cast<PCRE2_SPTR8>(subject.data()), subject.size(),
                         start, options, data_, nullptr);
  }
  pcre2_code_8* code_;
  pcre2_match_data_8* data_;
  bool lastEmpty_ = false;
};

// Does the same as Pcre2Narrow with 32-bit code units, reading the wstring's wchar_t data as
// PCRE2_SPTR32. This needs wchar_t to be four bytes. It offers only whole, since only the narrow
// engine is used by the find-all cases.
class Pcre2Wide {
 public:
  Pcre2Wide(const std::wstring& pattern, bool dotAll) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile_32(reinterpret_cast<PCRE2_SPTR32>(pattern.c_str()), pattern.size(),
                             dotAll ? PCRE2_DOTALL : 0, &error, &offset, nullptr);
    data_ = pcre2_match_data_create_from_pattern_32(code_, nullptr);
  }
  ~Pcre2Wide() {
    pcre2_match_data_free_32(data_);
    pcre2_code_free_32(code_);
  }
  bool whole(const std::wstring& subject) {
    return pcre2_match_32(code_, reinterpret_cast<PCRE2_SPTR32>(subject.data()), subject.size(), 0,
                          PCRE2_ANCHORED | PCRE2_ENDANCHORED, data_, nullptr) >= 0;
  }

 private:
  pcre2_code_32* code_;
  pcre2_match_data_32* data_;
};

// PCRE2 doing the work of a fresh match: new match data per subject, matched, freed.
class Pcre2FreshNarrow {
 public:
  // Compiles once; unlike Pcre2Narrow it keeps no match data between calls.
  Pcre2FreshNarrow(const std::string& pattern, bool dotAll) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(pattern.c_str()), pattern.size(),
                            dotAll ? PCRE2_DOTALL : 0, &error, &offset, nullptr);
  }
  ~Pcre2FreshNarrow() { pcre2_code_free_8(code_); }
  bool whole(const std::string& subject) {
    pcre2_match_data_8* data = pcre2_match_data_create_from_pattern_8(code_, nullptr);
    // The result is kept in r so the match data can be freed before it is returned.
    const int r =
        pcre2_match_8(code_, reinterpret_cast<PCRE2_SPTR8>(subject.data()), subject.size(), 0,
                      PCRE2_ANCHORED | PCRE2_ENDANCHORED, data, nullptr);
    pcre2_match_data_free_8(data);
    return r >= 0;
  }

 private:
  pcre2_code_8* code_;
};

// The 32-bit counterpart of Pcre2FreshNarrow, with the same per-call create, match and free.
class Pcre2FreshWide {
 public:
  Pcre2FreshWide(const std::wstring& pattern, bool dotAll) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile_32(reinterpret_cast<PCRE2_SPTR32>(pattern.c_str()), pattern.size(),
                             dotAll ? PCRE2_DOTALL : 0, &error, &offset, nullptr);
  }
  ~Pcre2FreshWide() { pcre2_code_free_32(code_); }
  bool whole(const std::wstring& subject) {
    pcre2_match_data_32* data = pcre2_match_data_create_from_pattern_32(code_, nullptr);
    const int r =
        pcre2_match_32(code_, reinterpret_cast<PCRE2_SPTR32>(subject.data()), subject.size(), 0,
                       PCRE2_ANCHORED | PCRE2_ENDANCHORED, data, nullptr);
    pcre2_match_data_free_32(data);
    return r >= 0;
  }

 private:
  pcre2_code_32* code_;
};

// ---- the system's patterns and texts ----

const char kEmulexPattern[] =
    "HBA=(.+),.*PCI ID=(\\w{1,4}),.*VID=(\\w{1,4}),.*SSID=(\\w{1,4}),.*SVID=(\\w{1,4}),"
    ".*Firmware=(.+),.*Boot Code=([\\w\\.]+).*";

// Builds a port line with every field the port-line pattern asks for, in order. Callers pass ports
// 0 to 9 (port < 4 or port % 10), so the single digit completes the last byte of each WWN.
std::string emulexLine(int port, const std::string& model, const std::string& firmware) {
  return "HBA=" + model + ", Port Type=FC, Port WWN=10:00:00:00:c9:aa:bb:0" + std::to_string(port) +
         ", Node WWN=20:00:00:00:c9:aa:bb:0" + std::to_string(port) +
         ", Link Status=Up, PCI ID=F100, VID=10DF, SSID=F100, SVID=10DF, Firmware=" + firmware +
         ", Boot Code=UU5.03A6";
}

// Makes 4 ports × 3 = 12 subjects. The second line is the same each time. The third has a model
// containing commas, which the (.+) group must absorb, and fields after the boot code that the
// final ".*" takes.
std::vector<std::string> emulexMatchingLines() {
  std::vector<std::string> lines;
  for (int port = 0; port < 4; ++port) {
    lines.push_back(emulexLine(port, "LPe12002-M8", "US2.01A12"));
    lines.push_back(
        "HBA=LPe16002B-M6, PCI ID=E200, VID=10DF, SSID=E20C, SVID=10DF, Firmware=11.2.154.0, Boot "
        "Code=11.2.154.0");
    lines.push_back(
        emulexLine(port, "LPe32002-M2 Dual Port 32Gb Fibre Channel Adapter, Rev B", "12.8.614.23") +
        ", Driver=12.8.0.5, Serial=FC12345678, Temperature=Normal");
  }
  return lines;
}

std::vector<std::string> emulexNonMatchingLines() {
  std::vector<std::string> lines;
  for (int port = 0; port < 4; ++port) {
    std::string line = emulexLine(port, "LPe12002-M8", "US2.01A12");
    // Cutting at ", Boot Code" removes the last field the pattern requires, so the line cannot
    // match.
    lines.push_back(line.substr(0, line.find(", Boot Code")));  // no boot code
    lines.push_back(
        "Emulex Standalone Flash Utility for Linux, version 12.8.614.23, Copyright (c) Broadcom, "
        "querying all adapters found on the PCI bus " +
        std::to_string(port));
    // Every field is present, but PCI ID=F1000 has five characters before its comma, more than
    // \w{1,4} allows, so the line fails.
    lines.push_back(
        "HBA=LPe12002-M8, Port Type=FC, Port WWN=10:00:00:00:c9:aa:bb:01, Link Status=Down, PCI "
        "ID=F1000, VID=10DF, SSID=F100, SVID=10DF, Firmware=US2.01A12, Boot Code=UU5.03A6");
  }
  return lines;
}

// Lines that almost match the port-line pattern: every field but the last is there, many
// times over, so a backtracking search may try every way of spreading the pattern's runs over
// the copies before it finds the boot code missing.
std::string nearMissFields(int copies) {
  // Gives 6 characters plus 40 per copy, so 40 copies make 1606 characters with no boot code
  // anywhere.
  std::string line = "HBA=x,";
  for (int i = 0; i < copies; ++i) line += "PCI ID=1,VID=1,SSID=1,SVID=1,Firmware=1,";
  return line;
}

// A real port line (152 characters) with "Boot Code" misspelt, joined copies times.
std::string nearMissPorts(int copies) {
  // Each extra copy adds ", " and 152 characters, 154 in all. 32 copies give 152 + 31 × 154 = 4926
  // characters, and 6810 copies give 1,048,738, just over 1 MiB (1,048,576).
  const std::string port =
      "HBA=LPe12002-M8, Port Type=FC, Link Status=Up, PCI ID=F100, VID=10DF, SSID=F100, "
      "SVID=10DF, Firmware=US2.01A12, BootCode=UU5.03A6, Driver=lpfc 14.2.0.17";
  std::string line = port;
  for (int i = 1; i < copies; ++i) line += ", " + port;
  return line;
}

// Makes 16 adapters × 20 lines = 320 subjects. Only the lines that begin with "HBA Instance",
// "Flash Image" or "Port Name" can match qlogicLines' three anchored patterns, one of each per
// adapter.
std::vector<std::string> qlogicQueryLines() {
  std::vector<std::string> lines;
  for (int hba = 0; hba < 16; ++hba) {
    const std::string n = std::to_string(hba);
    for (const std::string& line : std::vector<std::string>{
             "HBA Instance            : " + n,
             "  HBA Model             : QLE2562",
             "  HBA Description       : QLE2562 PCI Express to 8Gb FC Dual Channel",
             "Flash Image Version     : 8.08.231",
             "  BIOS Version          : 3.43",
             "  FCode Version         : 4.12",
             "  EFI Version           : 6.56",
             "  Firmware Version      : 8.07.00",
             "Port Name               : 21-00-00-24-FF-3A-1B-" + n,
             "  Node Name             : 20-00-00-24-FF-3A-1B-" + n,
             "  Serial Number         : RFD1234K" + n,
             "  Driver Version        : 10.02.09.200-k",
             "",
             "-------------------------------------------",
             "  Status                : Online",
             "  PCI Bus/Device/Function: 0b:00." + n,
             "",
             "  Port ID               : 01-02-0" + n,
             "  Speed                 : 8 Gbps",
             "  Topology              : Fabric"}) {
      lines.push_back(line);
    }
  }
  return lines;
}

// "4a" and the empty text cannot match \d+ as a whole, so 8 of the 10 components match.
const wchar_t* const kVersionComponents[] = {L"11", L"2",  L"254", L"12", L"8",
                                             L"07", L"00", L"231", L"4a", L""};

// The last text has no four-part dotted number, so 4 of the 5 texts match.
const wchar_t* const kBrocadeTexts[] = {
    L"3.2.6.0", L"Brocade BIOS version 3.2.3.0 built on 2014-05-12", L"v12.0.1.0",
    L"boot code version: 3.2.7.1 (rev 11)", L"no version here"};

std::string sixtyFourKiBText() {
  std::string text;
  // Appends whole lines until the text reaches 64 KiB; port % 10 keeps the port a single digit.
  for (int port = 0; text.size() < 64 * 1024; ++port) {
    text += emulexLine(port % 10, "LPe12002-M8", "US2.01A12") + "\n";
  }
  // Cuts the text to exactly 65,536 bytes, which may leave the last line truncated.
  text.resize(64 * 1024);
  return text;
}

// ---- benchmark bodies ----
// Each body also reports, as the counter "found", how many matches one pass finds: the same
// number for every engine shows that they agree on the results being timed. Our engine's cases
// report "allocs", the allocations of one subject's match (after a first pass, so that what is
// made once and kept, such as a class operation's pattern, does not count).

template <class Engine, class = void>
struct CountsAllocations : std::false_type {};
// This specialisation is chosen only when Engine::kCountsAllocations is a valid expression,
// through std::void_t substitution.
template <class Engine>
struct CountsAllocations<Engine, std::void_t<decltype(Engine::kCountsAllocations)>>
    : std::true_type {};

// Runs pass once and, for our engine, reports its allocations per subject.
template <class Engine, class Pass>
void countAllocations(benchmark::State& state, size_t subjects, Pass pass) {
  // For the other engines pass is not called at all, so they run no extra pass.
  if constexpr (CountsAllocations<Engine>::value) {
    const size_t before = bench::allocationCount;
    pass();
    // The difference in the global counter over one pass, divided by the number of match calls.
    // For example, 24 allocations over the 12 matching port lines gives 2.
    state.counters["allocs"] =
        static_cast<double>(bench::allocationCount - before) / static_cast<double>(subjects);
  }
}

// The first pass runs untimed, and its count becomes "found". After that, matched keeps growing
// across every pass, and DoNotOptimize on it stops the compiler from dropping the calls.
template <class Engine, class Ch>
void wholeOverLines(benchmark::State& state, const Text<Ch>& pattern, bool dotAll,
                    const std::vector<Text<Ch>>& lines) {
  Engine engine(pattern, dotAll);
  size_t matched = 0;
  for (const Text<Ch>& line : lines) matched += engine.whole(line);
  state.counters["found"] = static_cast<double>(matched);
  countAllocations<Engine>(state, lines.size(), [&] {
    for (const Text<Ch>& line : lines) matched += engine.whole(line);
  });
  for (auto _ : state) {
    for (const Text<Ch>& line : lines) matched += engine.whole(line);
  }
  benchmark::DoNotOptimize(matched);
  // Counts one item per subject per iteration.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
}

template <class Engine>
void qlogicLines(benchmark::State& state) {
  const std::vector<std::string> lines = qlogicQueryLines();
  // Three engines, each compiled once; every line is tried against all three.
  Engine instance("HBA Instance.*: (.+).*", true);
  Engine image("Flash Image.*: (.+).*", true);
  Engine port("Port Name.*: (.+).*", true);
  size_t matched = 0;
  for (const std::string& line : lines) {
    matched += instance.whole(line) + image.whole(line) + port.whole(line);
  }
  state.counters["found"] = static_cast<double>(matched);
  // One pass makes three match calls per line, so "allocs" is per match call.
  countAllocations<Engine>(state, 3 * lines.size(), [&] {
    for (const std::string& line : lines) {
      matched += instance.whole(line) + image.whole(line) + port.whole(line);
    }
  });
  for (auto _ : state) {
    for (const std::string& line : lines) {
      matched += instance.whole(line) + image.whole(line) + port.whole(line);
    }
  }
  benchmark::DoNotOptimize(matched);
  // Items are counted per line, not per match call, even though each line costs three calls.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
}

template <class Engine>
void findAllIn64KiB(benchmark::State& state, const std::string& pattern) {
  const std::string text = sixtyFourKiBText();
  Engine engine(pattern, false);
  // The first countAll runs untimed and supplies "found".
  size_t found = engine.countAll(text);
  state.counters["found"] = static_cast<double>(found);
  for (auto _ : state) found += engine.countAll(text);
  benchmark::DoNotOptimize(found);
  // Each iteration counts the 65,536 bytes of the text.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Copies the C strings in [first, last) into wide strings.
std::vector<std::wstring> wideTexts(const wchar_t* const* first, const wchar_t* const* last) {
  return std::vector<std::wstring>(first, last);
}

// Registers the seven common cases for one engine pair, each named case + "/" + engine so that
// results group by case. Narrow must provide whole and countAll; Wide needs only whole.
template <class Narrow, class Wide>
void registerEngine(const char* name) {
  const std::string suffix = std::string("/") + name;
  benchmark::RegisterBenchmark(("EmulexLine/matching" + suffix).c_str(), [](benchmark::State& s) {
    wholeOverLines<Narrow, char>(s, kEmulexPattern, true, emulexMatchingLines());
  });
  benchmark::RegisterBenchmark(
      ("EmulexLine/nonmatching" + suffix).c_str(), [](benchmark::State& s) {
        wholeOverLines<Narrow, char>(s, kEmulexPattern, true, emulexNonMatchingLines());
      });
  // qlogicLines<Narrow> already has the signature a benchmark needs, so it is registered directly.
  benchmark::RegisterBenchmark(("QLogicLines" + suffix).c_str(), qlogicLines<Narrow>);
  benchmark::RegisterBenchmark(("VersionDigitsWide" + suffix).c_str(), [](benchmark::State& s) {
    wholeOverLines<Wide, wchar_t>(
        s, L"\\d+", false, wideTexts(std::begin(kVersionComponents), std::end(kVersionComponents)));
  });
  benchmark::RegisterBenchmark(("BrocadeVersionWide" + suffix).c_str(), [](benchmark::State& s) {
    wholeOverLines<Wide, wchar_t>(s, L".*(\\d+\\.\\d+\\.\\d+\\.\\d+).*", true,
                                  wideTexts(std::begin(kBrocadeTexts), std::end(kBrocadeTexts)));
  });
  benchmark::RegisterBenchmark(("FindAll64KiB/literal" + suffix).c_str(),
                               [](benchmark::State& s) { findAllIn64KiB<Narrow>(s, "Boot Code"); });
  benchmark::RegisterBenchmark(("FindAll64KiB/hex4" + suffix).c_str(), [](benchmark::State& s) {
    findAllIn64KiB<Narrow>(s, "[0-9A-F]{4}");
  });
}

// The cases the system runs with a fresh match per subject, for the calling patterns above.
template <class Narrow, class Wide>
void registerFreshPerSubject(const char* name) {
  // Registers the same bodies as registerEngine under names ending in "Fresh". Whether a match is
  // fresh depends only on the engine types passed in.
  const std::string suffix = std::string("/") + name;
  benchmark::RegisterBenchmark(("QLogicLinesFresh" + suffix).c_str(), qlogicLines<Narrow>);
  benchmark::RegisterBenchmark(
      ("VersionDigitsWideFresh" + suffix).c_str(), [](benchmark::State& s) {
        wholeOverLines<Wide, wchar_t>(
            s, L"\\d+", false,
            wideTexts(std::begin(kVersionComponents), std::end(kVersionComponents)));
      });
  benchmark::RegisterBenchmark(
      ("EmulexLineFresh/matching" + suffix).c_str(), [](benchmark::State& s) {
        wholeOverLines<Narrow, char>(s, kEmulexPattern, true, emulexMatchingLines());
      });
}

// The near-miss lines, ours only: none of the peers gives an answer on them (see README.md).
void registerNearMissLines() {
  // Each case has a single subject and runs only the fcfw engine; "found" is 0 if it reports no
  // match.
  benchmark::RegisterBenchmark("NearMissLine/fields40/fcfw", [](benchmark::State& s) {
    wholeOverLines<FcfwEngine<char>, char>(s, kEmulexPattern, true, {nearMissFields(40)});
  });
  benchmark::RegisterBenchmark("NearMissLine/ports32/fcfw", [](benchmark::State& s) {
    wholeOverLines<FcfwEngine<char>, char>(s, kEmulexPattern, true, {nearMissPorts(32)});
  });
  benchmark::RegisterBenchmark("NearMissLine/ports1MiB/fcfw", [](benchmark::State& s) {
    wholeOverLines<FcfwEngine<char>, char>(s, kEmulexPattern, true, {nearMissPorts(6810)});
  });
}

}  // namespace

// Registration order sets the order in which the cases are listed and run. Initialize runs only
// after every case is registered, and it takes the benchmark's own flags from the command line;
// any argument left over makes the program exit with 1.
int main(int argc, char** argv) {
  registerEngine<FcfwEngine<char>, FcfwEngine<wchar_t>>("fcfw");
  registerNearMissLines();
  registerFreshPerSubject<FcfwFreshMatcher<char>, FcfwFreshMatcher<wchar_t>>("fcfw");
  registerFreshPerSubject<FcfwClassOperation<char>, FcfwClassOperation<wchar_t>>("fcfw_class_op");
  registerFreshPerSubject<Pcre2FreshNarrow, Pcre2FreshWide>("pcre2_interp");
  registerEngine<StdEngine<char>, StdEngine<wchar_t>>("std_regex");
  registerEngine<BoostEngine<char>, BoostEngine<wchar_t>>("boost_regex");
  registerEngine<Pcre2Narrow, Pcre2Wide>("pcre2_interp");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
