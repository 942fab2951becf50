#pragma once
#include <cstdint>
#include <optional>

#include "regex/char_set.h"
#include "regex/pattern_cursor.h"

namespace fcfw {

template <class Ch>
bool isDecimalDigit(Ch c) {
  return c >= '0' && c <= '9';
}

// What an escape stands for, by kind:
// - kCharacter: the one character of code;
// - kClass: the characters of members, or when inverted every character but those;
// - kNothing: nothing, as the escape was refused with a syntax error report.
struct EscapeMeaning {
  enum class Kind { kCharacter, kClass, kNothing };
  Kind kind = Kind::kCharacter;
  uint32_t code = 0;
  CharSet members;
  bool inverted = false;
};

// Reads the character-level constructs of a pattern from a cursor: escapes that stand for
// characters or classes, bracket classes, and the {Name} classes of \p and \P. It builds
// characters and sets only; making nodes of them is the grammar's business. Syntax errors are
// reported through the cursor, and a reader may go on to the end of its construct after one,
// so that one bad construct can give more than one report.
template <class Ch>
class ClassReader {
 public:
  // Reads from cursor, under the pattern flags in force (FLAG_IGNORE_CASE matters: an inverted
  // set then excludes both cases of each ASCII letter).
  ClassReader(PatternCursor<Ch>& cursor, unsigned flags);

  // For the character c after a backslash, with the cursor after c: the escapes that mean the
  // same inside and outside brackets (class escapes, control characters, octal, hexadecimal and
  // a character standing for itself). Anchors, back-references and \Q are not among them.
  // Returns kCharacter or kClass; an octal escape or a {Name} in error is reported and still
  // gives a character (0) or an empty class.
  EscapeMeaning parseCommonEscape(Ch c);

  // With the cursor after '[': reads the class up to its closing ']' (consumed) and returns its
  // members, complemented when negated. Nested classes, intersections, escapes and ranges are
  // read as they come; an error among them is reported and the class goes on, so the members
  // are returned even then (the compilation has failed). A nested class refused for its depth
  // ends every enclosing class at once, each returning what it holds so far; the class itself
  // refused for its depth returns nothing. The cursor reports the refusal once.
  std::optional<CharSet> parseClass();

 private:
  // Reads one member into set: a nested class, an intersection, an escape, a character or a
  // range. Returns false when the class ends: at its ']', at the end of the text (reported) or
  // at a nested class refused for its depth.
  bool parseClassMember(CharSet& set);
  // With the cursor after "&&": intersects set with the class that must follow. Returns false
  // only when that class is refused for its depth.
  bool parseIntersection(CharSet& set);
  // With the cursor after a backslash inside brackets: kCharacter (back-reference digits and
  // the anchor letters stand for themselves there), kClass with the members already
  // complemented when the escape inverts them (inverted is then false), or kNothing after a
  // report (a backslash at the end, or \Q).
  EscapeMeaning parseClassEscape();
  // With the cursor after the '-' of a range from start: reads the range's end and adds the
  // range to set; a missing or unfit end is reported and adds nothing.
  void parseRangeEnd(CharSet& set, uint32_t start);
  void addRange(CharSet& set, uint32_t start, uint32_t end);
  // With the cursor after \p or \P: the members of the {Name} that follows, and the cursor
  // after it; an unknown name is reported and gives an empty set.
  CharSet parsePosixClass();
  // With the cursor after \0: the code of the two or three octal digits that follow, and the
  // cursor after them. Fewer than two digits are reported and give 0.
  uint32_t parseOctal();
  // With the cursor after \x: the code of the hexadecimal digits that follow (four in the wide
  // variant when there are four, else two), and the cursor after them. Without two digits the
  // escape is a space and the cursor stays: what follows is read as ordinary text.
  uint32_t parseHex();
  // The complement of set against the codes below 256. Under FLAG_IGNORE_CASE each ASCII
  // letter's other case joins set first, so that [^a] excludes A as well.
  CharSet complementOf(CharSet set) const;

  PatternCursor<Ch>& cursor_;
  const bool ignoreCase_;
};

}  // namespace fcfw
