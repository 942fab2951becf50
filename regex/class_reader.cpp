/*
 * Turns the escapes and bracket classes of a pattern into character codes and CharSets, for the
 * narrow (char) and wide (wchar_t) variants instantiated at the end. Fixed tables map class-escape
 * letters, control-escape letters and {Name} strings to functions that build a fresh CharSet on
 * each use. parseClass reads members one at a time through parseClassMember, which recurses into
 * nested classes and intersections and sends backslashes through parseClassEscape; that applies
 * the bracket-only rules and leaves the rest to parseCommonEscape. All reading and error reporting
 * goes through the shared cursor, and every complement taken here covers only the codes below 256.
 */
#include "regex/class_reader.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "regex/char_code.h"
#include "regex/flags.h"

namespace fcfw {
namespace {

// Each byte of the NUL-terminated string becomes a member; the cast to unsigned char keeps bytes
// above 0x7F from turning into huge codes.
CharSet setOf(const char* members) {
  CharSet set;
  for (const char* c = members; *c; ++c) set.add(static_cast<unsigned char>(*c));
  return set;
}

CharSet lowerLetters() { return setOf("abcdefghijklmnopqrstuvwxyz"); }
CharSet upperLetters() { return setOf("ABCDEFGHIJKLMNOPQRSTUVWXYZ"); }
CharSet digits() { return setOf("0123456789"); }
CharSet blanks() { return setOf(" \t"); }
CharSet hexDigits() { return setOf("abcdefABCDEF0123456789"); }
// \s leaves out the vertical tab that {Space} holds.
CharSet escapeSpaces() { return setOf(" \t\r\n\f"); }
CharSet spaces() { return setOf(" \t\n\x0B\f\r"); }
CharSet wordCharacters() {
  return setOf("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
}

CharSet unionOf(CharSet set, const CharSet& other) {
  set.unite(other);
  return set;
}

CharSet rangesOf(std::initializer_list<std::pair<uint32_t, uint32_t>> ranges) {
  CharSet set;
  for (const auto& [lo, hi] : ranges) set.addRange(lo, hi);
  return set;
}

CharSet letters() { return unionOf(lowerLetters(), upperLetters()); }
CharSet lettersAndDigits() { return unionOf(letters(), digits()); }
// The four ASCII gaps around digits and letters, from '!' (0x21) to '~' (0x7E), so space and
// controls stay out.
CharSet punctuation() { return rangesOf({{0x21, 0x2F}, {0x3A, 0x40}, {0x5B, 0x60}, {0x7B, 0x7E}}); }
// {Graph} and {Print} alike: the space is in neither.
CharSet visible() { return unionOf(lettersAndDigits(), punctuation()); }
CharSet controls() { return rangesOf({{0x00, 0x1F}, {0x7F, 0x7F}}); }
CharSet ascii() { return rangesOf({{0x00, 0x7F}}); }

// The {Name} classes of \p and \P; a name is matched with its braces.
struct NamedClass {
  const char* name;
  CharSet (*members)();
};

// Entries are tried in order against the text at the cursor and the first that matches wins;
// {Graph} and {Print} share one builder.
const NamedClass kNamedClasses[] = {
    {"{Lower}", lowerLetters}, {"{Upper}", upperLetters},     {"{Alpha}", letters},
    {"{Digit}", digits},       {"{Alnum}", lettersAndDigits}, {"{Punct}", punctuation},
    {"{Graph}", visible},      {"{Print}", visible},          {"{Blank}", blanks},
    {"{Space}", spaces},       {"{Cntrl}", controls},         {"{ASCII}", ascii},
    {"{XDigit}", hexDigits},
};

// The escapes that stand for a class, or with their upper-case letter for its complement.
struct ClassEscape {
  char letter;
  char invertedLetter;
  CharSet (*members)();
};

// Checked before the control and octal escapes, so \d, \s, \w and their upper-case forms never
// fall through to a character standing for itself.
const ClassEscape kClassEscapes[] = {
    {'d', 'D', digits},
    {'s', 'S', escapeSpaces},
    {'w', 'W', wordCharacters},
};

// The escapes that stand for a control character (\e is the carriage return, as \r is).
struct ControlEscape {
  char letter;
  uint32_t code;
};

const ControlEscape kControlEscapes[] = {
    {'t', '\t'}, {'r', '\r'}, {'e', '\r'}, {'n', '\n'}, {'f', '\f'}, {'a', 0x07},
};

// Where an unknown {Name} is reported: after as many characters as most names have.
constexpr int kUsualNameLength = 7;

template <class Ch>
bool isOctalDigit(Ch c) {
  return c >= '0' && c <= '7';
}

template <class Ch>
int hexValue(Ch c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Inside brackets a back-reference digit or an anchor letter after a backslash is just that
// character: a class holds characters, not positions.
template <class Ch>
bool standsForItselfInBrackets(Ch c) {
  // '0' is left out so that \0 still reaches the octal reader, while \1 to \9 mean the digit
  // itself.
  if (isDecimalDigit(c)) return c != '0';
  return c == 'A' || c == 'b' || c == 'B' || c == 'G' || c == 'Z' || c == 'z';
}

// Characters that cannot end a range: they belong to the class syntax.
template <class Ch>
bool isClassSyntax(Ch c) {
  return c == '[' || c == ']' || c == '-' || c == '&';
}

// The default kind of EscapeMeaning is kCharacter, so only the code needs setting.
EscapeMeaning characterMeaning(uint32_t code) {
  EscapeMeaning meaning;
  meaning.code = code;
  return meaning;
}

EscapeMeaning classMeaning(CharSet members, bool inverted) {
  EscapeMeaning meaning;
  meaning.kind = EscapeMeaning::Kind::kClass;
  meaning.members = std::move(members);
  meaning.inverted = inverted;
  return meaning;
}

EscapeMeaning noMeaning() {
  EscapeMeaning meaning;
  meaning.kind = EscapeMeaning::Kind::kNothing;
  return meaning;
}

}  // namespace

template <class Ch>
ClassReader<Ch>::ClassReader(PatternCursor<Ch>& cursor, unsigned flags)
    : cursor_(cursor), ignoreCase_((flags & FLAG_IGNORE_CASE) != 0) {}

// ---- escapes ----

template <class Ch>
EscapeMeaning ClassReader<Ch>::parseCommonEscape(Ch c) {
  for (const ClassEscape& escape : kClassEscapes) {
    if (c == escape.letter) return classMeaning(escape.members(), false);
    if (c == escape.invertedLetter) return classMeaning(escape.members(), true);
  }
  // \P only marks the class inverted; the caller complements it (parseClassEscape does so inside
  // brackets).
  if (c == 'p' || c == 'P') return classMeaning(parsePosixClass(), c == 'P');
  for (const ControlEscape& escape : kControlEscapes) {
    if (c == escape.letter) return characterMeaning(escape.code);
  }
  if (c == '0') return characterMeaning(parseOctal());
  if (c == 'x') return characterMeaning(parseHex());
  // Any other character stands for itself, e.g. \. gives '.'.
  return characterMeaning(codeOf(c));
}

template <class Ch>
CharSet ClassReader<Ch>::parsePosixClass() {
  // The start is kept so that every name is tried from the same place.
  const int at = cursor_.position();
  for (const NamedClass& named : kNamedClasses) {
    if (cursor_.textAt(at, named.name)) {
      cursor_.moveTo(at + static_cast<int>(std::strlen(named.name)));
      return named.members();
    }
  }
  // An unknown name skips kUsualNameLength characters, clamped to the text size, before the
  // report: at position 3 of a 6-character text the cursor moves to 6.
  cursor_.moveTo(std::min(at + kUsualNameLength, cursor_.size()));
  cursor_.reportSyntaxError();
  return CharSet();
}

template <class Ch>
uint32_t ClassReader<Ch>::parseOctal() {
  // A lone octal digit is still consumed before the report, so reading resumes after it.
  if (!cursor_.hasAhead(1) || !isOctalDigit(cursor_.peek()) || !isOctalDigit(cursor_.peek(1))) {
    if (!cursor_.atEnd() && isOctalDigit(cursor_.peek())) cursor_.read();
    cursor_.reportSyntaxError();
    return 0;
  }
  auto digit = [this] { return codeOf(cursor_.read()) - '0'; };
  const uint32_t high = digit();
  // For \0101: high = 1, code = 1 x 8 + 0 = 8, then the third digit gives 65. With high = 4, as in
  // \0477, the third digit is refused: 39 x 8 + 7 would pass 255, and high <= 3 caps the result at
  // 255.
  uint32_t code = high * 8 + digit();
  // A third digit is taken only while the code stays within one byte.
  if (high <= 3 && !cursor_.atEnd() && isOctalDigit(cursor_.peek())) code = code * 8 + digit();
  return code;
}

template <class Ch>
uint32_t ClassReader<Ch>::parseHex() {
  auto hexRun = [this](int count) {
    for (int i = 0; i < count; ++i) {
      if (!cursor_.hasAhead(i) || hexValue(cursor_.peek(i)) < 0) return false;
    }
    return true;
  };
  int digits = 0;
  // Only the wide variant tries four digits: \x0041 gives 0x41 there, while the narrow variant
  // reads 0x00 and leaves "41" as text.
  if (sizeof(Ch) > 1 && hexRun(4)) {
    digits = 4;
  } else if (hexRun(2)) {
    digits = 2;
  } else {
    return ' ';
  }
  uint32_t code = 0;
  for (int i = 0; i < digits; ++i) {
    code = code * 16 + static_cast<uint32_t>(hexValue(cursor_.read()));
  }
  return code;
}

// ---- bracket classes ----

template <class Ch>
std::optional<CharSet> ClassReader<Ch>::parseClass() {
  // The scope holds one nesting level for this class; when it is refused the class returns
  // nothing.
  NestingScope<Ch> level(cursor_);
  if (!level.entered()) return std::nullopt;
  const bool negated = cursor_.readIf('^');
  CharSet set;
  // The body is empty; the loop stops when a member ends the class, or at once when a deeper class
  // exceeded the nesting bound.
  while (!cursor_.nestingExceeded() && parseClassMember(set)) {
  }
  // Negation comes after every member, intersections included, so [^a-z&&[aeiou]] complements the
  // intersection.
  if (negated) return complementOf(std::move(set));
  return set;
}

template <class Ch>
bool ClassReader<Ch>::parseClassMember(CharSet& set) {
  if (cursor_.atEnd()) {  // unterminated class
    cursor_.reportSyntaxError();
    return false;
  }
  const Ch c = cursor_.read();
  if (c == ']') return false;
  if (c == '[') {
    std::optional<CharSet> nested = parseClass();
    if (!nested) return false;
    set.unite(*nested);
    return true;
  }
  // A single '&' is an ordinary member; "&&" intersects everything read so far with the class that
  // follows.
  if (c == '&' && cursor_.readIf('&')) return parseIntersection(set);
  uint32_t code = codeOf(c);
  if (c == '\\') {
    EscapeMeaning escape = parseClassEscape();
    if (escape.kind == EscapeMeaning::Kind::kClass) set.unite(escape.members);
    // A class escape cannot start a range, so in [\d-z] the '-' and 'z' are read next as plain
    // members.
    if (escape.kind != EscapeMeaning::Kind::kCharacter) return true;
    code = escape.code;
  }
  // A '-' right before ']' makes a range with no end: [a-] is reported by parseRangeEnd.
  if (cursor_.readIf('-')) {
    parseRangeEnd(set, code);
  } else {
    set.add(code);
  }
  return true;
}

template <class Ch>
bool ClassReader<Ch>::parseIntersection(CharSet& set) {
  // The report does not end the class; what follows is read as further members.
  if (!cursor_.readIf('[')) {
    cursor_.reportSyntaxError();
    return true;
  }
  std::optional<CharSet> other = parseClass();
  if (!other) return false;
  set.intersect(*other);
  return true;
}

template <class Ch>
EscapeMeaning ClassReader<Ch>::parseClassEscape() {
  if (cursor_.atEnd()) {
    cursor_.reportSyntaxError();
    return noMeaning();
  }
  const Ch c = cursor_.read();
  if (c == 'Q') {
    cursor_.reportSyntaxError();
    return noMeaning();
  }
  // Tested before parseCommonEscape, so inside brackets \1 is '1' and \b is 'b'.
  if (standsForItselfInBrackets(c)) return characterMeaning(codeOf(c));
  EscapeMeaning escape = parseCommonEscape(c);
  if (escape.inverted) {
    escape.members = complementOf(std::move(escape.members));
    escape.inverted = false;
  }
  return escape;
}

template <class Ch>
void ClassReader<Ch>::parseRangeEnd(CharSet& set, uint32_t start) {
  if (cursor_.atEnd()) {
    cursor_.reportSyntaxError();
    return;
  }
  const Ch c = cursor_.read();
  if (isClassSyntax(c)) {
    cursor_.reportSyntaxError();
    // The syntax character is put back, so a ']' still closes the class.
    cursor_.unread();  // the class goes on from that character
    return;
  }
  uint32_t end = codeOf(c);
  if (c == '\\') {
    const EscapeMeaning escape = parseClassEscape();
    if (escape.kind != EscapeMeaning::Kind::kCharacter) {
      // A class cannot end a range; an escape refused already, or any earlier error of the
      // compilation, makes this report unnecessary.
      if (!cursor_.failed()) cursor_.reportSyntaxError();
      return;
    }
    end = escape.code;
  }
  addRange(set, start, end);
}

template <class Ch>
void ClassReader<Ch>::addRange(CharSet& set, uint32_t start, uint32_t end) {
  if (start <= end) {
    set.addRange(start, end);
  } else if (sizeof(Ch) == 1) {
    // E.g. [z-a] holds 0x7A to 0xFF and 0x00 to 0x61.
    set.addRange(start, 0xFF);  // narrow ranges wrap around
    set.addRange(0x00, end);
  } else {
    cursor_.reportSyntaxError();  // a reversed wide range is refused
  }
}

template <class Ch>
CharSet ClassReader<Ch>::complementOf(CharSet set) const {
  // The other case joins first, so under ignore case {a} becomes {a, A} and the complement lacks
  // both.
  if (ignoreCase_) set.addAsciiOtherCase();
  set.complementLow();
  return set;
}

// Explicit instantiations give the templates defined here to both variants.
template class ClassReader<char>;
template class ClassReader<wchar_t>;

}  // namespace fcfw
