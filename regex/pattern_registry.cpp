/*
 * Implements the per-character-type registry as a function-local static singleton holding three
 * stores: named entries, a compile cache keyed by text, and a bounded store for the class
 * operations keyed by flags and then text. Adding or replacing a name empties the class-operation
 * store, so the next call compiles those patterns again. Both stores hand out raw pointers that
 * stay owned here and stay valid until the store is cleared.
 */
#include "regex/pattern_registry.h"

namespace fcfw {

template <class Ch>
PatternRegistry<Ch>& PatternRegistry<Ch>::instance() {
  static PatternRegistry registry;
  return registry;
}

template <class Ch>
const RegisteredPattern<Ch>* PatternRegistry<Ch>::find(const Text& name) const {
  auto it = registered_.find(name);
  return it == registered_.end() ? nullptr : &it->second;
}

template <class Ch>
void PatternRegistry<Ch>::add(const Text& name, RegisteredPattern<Ch> entry) {
  registered_[name] = std::move(entry);
  keptForClassOperations_.clear();
}

template <class Ch>
BasicPattern<Ch>* PatternRegistry<Ch>::cached(const Text& text, unsigned flags) {
  auto it = cache_.find(text);
  // A failed compile is cached too, so the same text is not compiled again on later calls.
  if (it == cache_.end()) it = cache_.emplace(text, BasicPattern<Ch>::compile(text, flags)).first;
  return it->second.get();
}

template <class Ch>
BasicPattern<Ch>* PatternRegistry<Ch>::forClassOperation(const Text& text, unsigned flags) {
  auto kept = keptForClassOperations_.find(flags);
  if (kept != keptForClassOperations_.end()) {
    auto it = kept->second.find(text);
    if (it != kept->second.end()) return it->second.get();
  }
  std::unique_ptr<BasicPattern<Ch>> compiled = BasicPattern<Ch>::compile(text, flags);
  if (!compiled) return nullptr;
  // The limit is checked before inserting, so the store never holds more than
  // kMaxKeptForClassOperations. Once it is full, the next new text empties it and starts over with
  // that one entry.
  if (keptCount() == kMaxKeptForClassOperations) keptForClassOperations_.clear();
  BasicPattern<Ch>* pattern = compiled.get();
  keptForClassOperations_[flags].emplace(text, std::move(compiled));
  return pattern;
}

template class PatternRegistry<char>;
template class PatternRegistry<wchar_t>;

}  // namespace fcfw
