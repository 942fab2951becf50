#pragma once
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace fcfw {

// A matcher's room for its group arrays and its copy of the subject, in one piece: inside the
// matcher while both fit in kInlineBytes, else one heap block, which later subjects reuse while
// they fit. So creating a matcher and running a match allocates at most once, and not at all
// for the short subjects of this system (tool output lines, version texts).
template <class Ch>
class MatcherStorage {
 public:
  static constexpr size_t kInlineBytes = 512;

  MatcherStorage() = default;
  MatcherStorage(const MatcherStorage&) = delete;
  MatcherStorage& operator=(const MatcherStorage&) = delete;

  // Sets the room up for groupInts ints, every one 0, and a copy of subject.
  void init(size_t groupInts, std::basic_string_view<Ch> subject) {
    groupInts_ = groupInts;
    place(subject.size());
    std::memset(base_, 0, groupInts_ * sizeof(int));
    copySubject(subject);
  }

  // Replaces the subject, keeping the group ints' values. Returns true when they moved to a
  // larger block, so that groups() must be asked again.
  bool setSubject(std::basic_string_view<Ch> subject) {
    const bool grows = bytesFor(subject.size()) > capacity_;
    if (grows) {
      std::unique_ptr<Block[]> old = std::move(heap_);
      const unsigned char* oldBase = base_;
      place(subject.size());
      std::memcpy(base_, oldBase, groupInts_ * sizeof(int));
    }
    copySubject(subject);
    return grows;
  }

  int* groups() { return reinterpret_cast<int*>(base_); }
  std::basic_string_view<Ch> subject() const { return {chars_, length_}; }

 private:
  static_assert(alignof(Ch) <= alignof(int), "the subject follows the ints without padding");

  size_t bytesFor(size_t length) const {
    return groupInts_ * sizeof(int) + (length + 1) * sizeof(Ch);
  }
  // Chooses the inline room or a new heap block large enough for length characters.
  void place(size_t length) {
    const size_t bytes = bytesFor(length);
    if (bytes <= kInlineBytes) {
      heap_.reset();
      base_ = inline_.bytes;
      capacity_ = kInlineBytes;
    } else {
      heap_.reset(new Block[(bytes + sizeof(Block) - 1) / sizeof(Block)]);
      base_ = reinterpret_cast<unsigned char*>(heap_.get());
      capacity_ = bytes;
    }
    chars_ = reinterpret_cast<Ch*>(base_ + groupInts_ * sizeof(int));
  }
  void copySubject(std::basic_string_view<Ch> subject) {
    length_ = subject.size();
    if (length_ != 0) std::memcpy(chars_, subject.data(), length_ * sizeof(Ch));
  }

  // Raw bytes aligned for both ints and characters, left uninitialised: init and setSubject
  // write everything that is read.
  struct alignas(alignof(int)) Block {
    unsigned char bytes[16];
  };
  struct alignas(alignof(int)) InlineRoom {
    unsigned char bytes[kInlineBytes];
  };
  InlineRoom inline_;
  std::unique_ptr<Block[]> heap_;
  unsigned char* base_ = inline_.bytes;  // inline_ or the heap block
  Ch* chars_ = nullptr;                  // the subject, after the ints
  size_t capacity_ = kInlineBytes;
  size_t groupInts_ = 0;
  size_t length_ = 0;
};

}  // namespace fcfw
