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
  // Adds or replaces the entry of name.
  void add(const Text& name, RegisteredPattern<Ch> entry);

  // The cached pattern of text, compiling and caching it (null included) on first use.
  BasicPattern<Ch>* cached(const Text& text, unsigned flags);
  void clearCache() { cache_.clear(); }

 private:
  std::map<Text, RegisteredPattern<Ch>> registered_;
  std::map<Text, std::unique_ptr<BasicPattern<Ch>>> cache_;
};

}  // namespace fcfw
