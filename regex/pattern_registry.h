#pragma once
#include <map>
#include <memory>
#include <string>

#include "regex/pattern.h"

namespace fcfw {

template <class Ch>
struct RegisteredPattern {
  std::basic_string<Ch> text;
  unsigned flags = 0;
};

// The process-wide registry of named patterns ({name}) and cache of compiled patterns, one of
// each per character type. Not locked: the engine is used from one thread.
template <class Ch>
class PatternRegistry {
 public:
  using Text = std::basic_string<Ch>;

  static PatternRegistry& instance();

  // The entry registered under name, or null. The registry keeps ownership.
  const RegisteredPattern<Ch>* find(const Text& name) const;
  // Adds or replaces the entry of name. Patterns kept for the class operations are dropped,
  // as their {name} expansions may no longer hold.
  void add(const Text& name, RegisteredPattern<Ch> entry);

  // The cached pattern of text, compiling and caching it (null included) on first use.
  BasicPattern<Ch>* cached(const Text& text, unsigned flags);
  // The pattern that the class operations use for text and flags: compiled on first use and
  // kept, or null (nothing kept, so that every call with that text reports its syntax error). At
  // most kMaxKeptForClassOperations are kept; past that they are all dropped and compiled anew.
  BasicPattern<Ch>* forClassOperation(const Text& text, unsigned flags);
  static constexpr size_t kMaxKeptForClassOperations = 64;
  // Destroys every cached pattern, those kept for the class operations too.
  void clearCache() {
    cache_.clear();
    keptForClassOperations_.clear();
  }

 private:
  std::map<Text, RegisteredPattern<Ch>> registered_;
  std::map<Text, std::unique_ptr<BasicPattern<Ch>>> cache_;
  size_t keptCount() const {
    size_t count = 0;
    for (const auto& byFlags : keptForClassOperations_) count += byFlags.second.size();
    return count;
  }
  // Texts in the order of their character codes, compared one character at a time: the C
  // library's vectorised wide comparison reads past the end of short texts, which valgrind
  // reports in every run that compares versions. (The program's text library has this order
  // too; the engine keeps its own because it depends on nothing else of the program.)
  struct CodeOrder {
    bool operator()(const Text& a, const Text& b) const {
      const size_t n = a.size() < b.size() ? a.size() : b.size();
      for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return a[i] < b[i];
      }
      return a.size() < b.size();
    }
  };
  // By flags, then by text: a lookup compares the caller's text without copying it.
  std::map<unsigned, std::map<Text, std::unique_ptr<BasicPattern<Ch>>, CodeOrder>>
      keptForClassOperations_;
};

}  // namespace fcfw
