#pragma once
#include <string>
#include <string_view>

#include "regex/syntax_error.h"

namespace fcfw {

// A read position in one pattern text, and the compilation's one record of failure. Every
// syntax error is reported through a cursor, against the cursor's own text and position, and
// whether a compilation failed is asked of a cursor and of nothing else.
//
// The cursor of a {name} expansion is a child: it reads the registered text, so that its
// reports show that text, but it shares the failure record and the nesting depth of the cursor
// it was made from, so that an error inside the expansion fails the whole compilation and the
// depth limit counts constructs across expansions.
//
// The text is borrowed and must outlive the cursor; so must a child's parent.
template <class Ch>
class PatternCursor {
 public:
  using TextView = std::basic_string_view<Ch>;

  // How deeply groups, bracket classes and expansions may nest: deeper constructs are refused
  // with one report rather than exhausting the stack.
  static constexpr int kMaxNesting = 400;

  // A cursor at the start of text with a failure record of its own.
  explicit PatternCursor(TextView text) : text_(text), channel_(&ownChannel_) {}
  // A cursor at the start of text that reports into parent's failure record.
  PatternCursor(TextView text, PatternCursor& parent) : text_(text), channel_(parent.channel_) {}
  PatternCursor(const PatternCursor&) = delete;
  PatternCursor& operator=(const PatternCursor&) = delete;

  // ---- reading ----
  bool atEnd() const { return position_ >= size(); }
  // Whether the character ahead characters after the next one exists.
  bool hasAhead(int ahead) const { return position_ + ahead < size(); }
  // The character ahead characters after the next one; it must exist.
  Ch peek(int ahead = 0) const { return text_[static_cast<size_t>(position_ + ahead)]; }
  // Whether the next character exists and is c.
  bool nextIs(char c) const { return !atEnd() && peek() == static_cast<Ch>(c); }
  // Reads the next character; it must exist.
  Ch read() { return text_[static_cast<size_t>(position_++)]; }
  // Reads the next character when it is c; returns whether it did.
  bool readIf(char c) {
    if (!nextIs(c)) return false;
    ++position_;
    return true;
  }
  // Gives the last character read back, to be read again.
  void unread() { --position_; }

  // ---- positions ----
  // The index of the next character to read; the number of characters read so far.
  int position() const { return position_; }
  void moveTo(int position) { position_ = position; }
  void moveToEnd() { position_ = size(); }
  int size() const { return static_cast<int>(text_.size()); }
  // The character at index at; it must exist.
  Ch charAt(int at) const { return text_[static_cast<size_t>(at)]; }
  // Whether the text holds the ASCII text ascii at index at.
  bool textAt(int at, const char* ascii) const {
    for (int i = 0; ascii[i] != '\0'; ++i) {
      if (at + i >= size() || charAt(at + i) != static_cast<Ch>(ascii[i])) return false;
    }
    return true;
  }
  // The index of the first c at index from or after it, or -1 when there is none.
  int find(char c, int from) const {
    const size_t at = text_.find(static_cast<Ch>(c), static_cast<size_t>(from));
    return at == TextView::npos ? -1 : static_cast<int>(at);
  }
  // The characters from index from up to index to (excluded).
  std::basic_string<Ch> textBetween(int from, int to) const {
    return std::basic_string<Ch>(
        text_.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
  }

  // ---- the failure record ----
  // Writes the syntax error report for this text with the caret under the last character read,
  // and marks the compilation failed.
  void reportSyntaxError() {
    writeSyntaxErrorReport(text_, position_);
    channel_->failed = true;
  }
  // Whether any cursor of this compilation has reported a syntax error.
  bool failed() const { return channel_->failed; }

  // Enters one more level of nesting. Returns true when that stays within kMaxNesting; the
  // caller then leaves the level with leaveNesting. Otherwise returns false, leaves the depth
  // as it was, and reports the first time only: one refusal stops every level at once.
  bool enterNesting() {
    if (channel_->nesting < kMaxNesting) {
      ++channel_->nesting;
      return true;
    }
    if (!channel_->nestingExceeded) reportSyntaxError();
    channel_->nestingExceeded = true;
    return false;
  }
  void leaveNesting() { --channel_->nesting; }
  // Whether a construct was refused for its depth (then reported once already).
  bool nestingExceeded() const { return channel_->nestingExceeded; }

 private:
  // Shared by a cursor and the children made from it.
  struct Channel {
    bool failed = false;
    bool nestingExceeded = false;
    int nesting = 0;
  };

  TextView text_;
  int position_ = 0;
  Channel ownChannel_;  // used only by a cursor made without a parent
  Channel* channel_;
};

// One level of nesting held for the scope's lifetime (see PatternCursor::enterNesting).
// entered() is false when the level was refused; nothing is held then.
template <class Ch>
class NestingScope {
 public:
  explicit NestingScope(PatternCursor<Ch>& cursor)
      : cursor_(cursor), entered_(cursor.enterNesting()) {}
  ~NestingScope() {
    if (entered_) cursor_.leaveNesting();
  }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;
  bool entered() const { return entered_; }

 private:
  PatternCursor<Ch>& cursor_;
  const bool entered_;
};

}  // namespace fcfw
