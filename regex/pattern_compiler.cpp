#include "regex/pattern_compiler.h"

#include <vector>

#include "regex/char_code.h"
#include "regex/failure_memo_plan.h"
#include "regex/nfa_group_node.h"
#include "regex/nfa_quantifier_node.h"
#include "regex/pattern_registry.h"
#include "regex/syntax_error.h"

namespace fcfw {
namespace {

struct NamedClass {
  const char* name;
  const char* members;  // null: computed ranges below
};

const char kLower[] = "abcdefghijklmnopqrstuvwxyz";
const char kUpper[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char kDigits[] = "0123456789";
const char kWord[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";

CharSet setOf(const char* members) {
  CharSet set;
  for (const char* c = members; *c; ++c) set.add(static_cast<unsigned char>(*c));
  return set;
}

CharSet punctuation() {
  CharSet set;
  set.addRange(0x21, 0x2F);
  set.addRange(0x3A, 0x40);
  set.addRange(0x5B, 0x60);
  set.addRange(0x7B, 0x7E);
  return set;
}

// The {Name} classes; names include their braces.
bool namedClass(const std::string& name, CharSet& set) {
  CharSet letters = setOf(kLower);
  letters.unite(setOf(kUpper));
  CharSet alnum = letters;
  alnum.unite(setOf(kDigits));
  if (name == "{Lower}") {
    set = setOf(kLower);
  } else if (name == "{Upper}") {
    set = setOf(kUpper);
  } else if (name == "{Alpha}") {
    set = letters;
  } else if (name == "{Digit}") {
    set = setOf(kDigits);
  } else if (name == "{Alnum}") {
    set = alnum;
  } else if (name == "{Punct}") {
    set = punctuation();
  } else if (name == "{Graph}" || name == "{Print}") {
    set = alnum;
    set.unite(punctuation());
  } else if (name == "{Blank}") {
    set = setOf(" \t");
  } else if (name == "{Space}") {
    set = setOf(" \t\n\x0B\f\r");
  } else if (name == "{Cntrl}") {
    set = CharSet();
    set.addRange(0x00, 0x1F);
    set.add(0x7F);
  } else if (name == "{ASCII}") {
    set = CharSet();
    set.addRange(0x00, 0x7F);
  } else if (name == "{XDigit}") {
    set = setOf("abcdefABCDEF0123456789");
  } else {
    return false;
  }
  return true;
}

template <class Ch>
bool isDigit(Ch c) {
  return c >= '0' && c <= '9';
}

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

template <class Ch>
bool isNameStart(Ch c) {
  return isAsciiLetter(c) || c == '_';
}

template <class Ch>
bool isNameChar(Ch c) {
  return isNameStart(c) || isDigit(c);
}

template <class Ch>
bool isMultiline(unsigned flags) {
  return (flags & FLAG_MULTILINE) != 0;
}

}  // namespace

template <class Ch>
void PatternCompiler<Ch>::Chain::append(Node* node) {
  if (empty()) {
    first = node;
  } else {
    last->next = node;
  }
  last = node;
}

template <class Ch>
void PatternCompiler<Ch>::Chain::append(const Chain& chain) {
  if (chain.empty()) return;
  if (empty()) {
    *this = chain;
    return;
  }
  last->next = chain.first;
  last = chain.last;
}

template <class Ch>
template <class NodeT, class... Args>
NodeT* PatternCompiler<Ch>::make(Args&&... args) {
  auto node = std::make_unique<NodeT>(std::forward<Args>(args)...);
  NodeT* raw = node.get();
  p_.nodes_.push_back(std::move(node));
  return raw;
}

template <class Ch>
std::unique_ptr<BasicPattern<Ch>> PatternCompiler<Ch>::compile(const Text& text, unsigned flags) {
  std::unique_ptr<BasicPattern<Ch>> pattern(new BasicPattern<Ch>(text, flags));
  PatternCompiler compiler(*pattern);
  Chain graph;
  if (flags & FLAG_LITERAL) {
    if (flags & FLAG_IGNORE_CASE) {
      graph.append(compiler.template make<BasicNFACIQuoteNode<Ch>>(text));
    } else {
      graph.append(compiler.template make<BasicNFAQuoteNode<Ch>>(text));
    }
    pattern->groupCount_ = 1;
  } else {
    std::optional<Chain> top = compiler.parseTopLevel();
    if (!top || pattern->error_) return nullptr;
    graph = *top;
  }
  auto* start = compiler.template make<BasicNFAStartNode<Ch>>();
  start->next = graph.first;
  graph.last->next = compiler.template make<BasicNFAEndNode<Ch>>();
  pattern->head_ = start;
  for (auto& node : pattern->nodes_) node->prepare();
  const MemoPlan plan = planFailureMemo<Ch>(pattern->nodes_);
  pattern->memoRows_ = plan.rows;
  pattern->readsLastMatchEnd_ = plan.readsLastMatchEnd;
  pattern->matcher_ = std::make_unique<BasicMatcher<Ch>>(pattern.get(), Text());
  return pattern;
}

template <class Ch>
bool PatternCompiler<Ch>::textAt(int at, const char* ascii) const {
  const Text& text = p_.pattern_;
  for (int i = 0; ascii[i] != '\0'; ++i) {
    size_t index = static_cast<size_t>(at + i);
    if (index >= text.size() || text[index] != static_cast<Ch>(ascii[i])) return false;
  }
  return true;
}

template <class Ch>
void PatternCompiler<Ch>::reportSyntaxError() {
  writeSyntaxErrorReport(std::basic_string_view<Ch>(p_.pattern_), p_.parseIndex_);
  p_.error_ = true;
}

template <class Ch>
bool PatternCompiler<Ch>::enterNesting() {
  if (++nesting_ <= kMaxNesting) return true;
  --nesting_;
  if (!nestingExceeded_) reportSyntaxError();
  nestingExceeded_ = true;
  return false;
}

// ---- group levels ----

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseTopLevel() {
  const unsigned savedFlags = flags();
  ++p_.groupCount_;  // the top level takes number 0 (group 0, the whole match)
  Chain chain;
  chain.append(make<BasicNFASubStartNode<Ch>>());
  chain.append(parseAlternatives(false));
  flags() = savedFlags;
  if (p_.error_) return std::nullopt;
  return chain;
}

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseGroup() {
  if (!enterNesting()) return std::nullopt;
  struct Leave {
    PatternCompiler* compiler;
    ~Leave() { compiler->leaveNesting(); }
  } leave{this};

  const unsigned savedFlags = flags();
  if (atEnd() || peek() != '?') {
    return parseGroupBody(Construct::kCapturing, p_.groupCount_++, savedFlags);
  }
  read();  // '?'
  if (atEnd()) {
    reportSyntaxError();
    return std::nullopt;
  }
  const Ch c = read();
  switch (c) {
    case ':':
      return parseGroupBody(Construct::kNonCapturing, --p_.nonCapturingCount_, savedFlags);
    case '=':
      return parseGroupBody(Construct::kLookAhead, 0, savedFlags);
    case '!':
      return parseGroupBody(Construct::kNegativeLookAhead, 0, savedFlags);
    case '>':
      return parseGroupBody(Construct::kAtomic, 0, savedFlags);
    case '<':
      if (!atEnd() && (peek() == '=' || peek() == '!')) return parseLookBehind(read() == '=');
      reportSyntaxError();
      return std::nullopt;
    default:
      --p_.parseIndex_;  // the flag letters start here
      return parseInlineFlags(savedFlags);
  }
}

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseInlineFlags(
    unsigned savedFlags) {
  bool clearing = false;
  for (;;) {
    if (atEnd()) {
      reportSyntaxError();
      return std::nullopt;
    }
    const Ch c = read();
    unsigned flag = 0;
    if (c == 'i') {
      flag = FLAG_IGNORE_CASE;
    } else if (c == 'd') {
      flag = FLAG_UNIX_LINES;
    } else if (c == 'm') {
      flag = FLAG_MULTILINE;
    } else if (c == 's') {
      flag = FLAG_DOT_ALL;
    } else if (c == '-' && !clearing) {
      clearing = true;
      continue;
    } else if (c == ':') {
      return parseGroupBody(Construct::kNonCapturing, --p_.nonCapturingCount_, savedFlags);
    } else if (c == ')') {
      // The changed flags stay in force until the enclosing level ends.
      Chain chain;
      chain.append(make<BasicNFALookBehindNode<Ch>>(Text(), true));
      return chain;
    } else {
      reportSyntaxError();
      return std::nullopt;
    }
    if (clearing) {
      flags() &= ~flag;
    } else {
      flags() |= flag;
    }
  }
}

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseLookBehind(
    bool positive) {
  Text text;
  for (;;) {
    if (atEnd()) {
      reportSyntaxError();
      return std::nullopt;
    }
    Ch c = read();
    if (c == ')') break;
    if (c == '\\') {
      if (atEnd()) {
        reportSyntaxError();
        return std::nullopt;
      }
      c = read();
    }
    text.push_back(c);
  }
  Chain chain;
  chain.append(make<BasicNFALookBehindNode<Ch>>(std::move(text), positive));
  return chain;
}

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseGroupBody(
    Construct construct, int number, unsigned savedFlags) {
  Chain body = parseAlternatives(true);
  if (p_.error_) return std::nullopt;
  if (atEnd()) {  // unclosed group
    reportSyntaxError();
    return std::nullopt;
  }
  read();  // ')'
  flags() = savedFlags;
  Chain chain;
  if (construct == Construct::kCapturing || construct == Construct::kNonCapturing) {
    auto* head = make<BasicNFAGroupHeadNode<Ch>>(number);
    auto* tail = make<BasicNFAGroupTailNode<Ch>>(number);
    chain.append(head);
    chain.append(body);
    chain.append(tail);
    return parseGroupQuantifier(head, tail, number);
  }
  chain.append(make<BasicNFASubStartNode<Ch>>());
  chain.append(body);
  chain.append(make<BasicNFAAcceptNode<Ch>>());
  Chain result;
  if (construct == Construct::kAtomic) {
    result.append(make<BasicNFAPossessiveQuantifierNode<Ch>>(chain.first, 1, 1));
  } else {
    result.append(make<BasicNFALookAheadNode<Ch>>(chain.first, construct == Construct::kLookAhead));
  }
  return result;
}

// Alternatives each run from a sub-start node to their own accept node, which leads to one
// accept node shared by all of them; whatever follows the level is linked after that one, so
// every branch, however deeply nested, continues into the rest of the pattern.
template <class Ch>
typename PatternCompiler<Ch>::Chain PatternCompiler<Ch>::parseAlternatives(bool inParens) {
  Chain first = parseSequence(inParens);
  if (p_.error_ || atEnd() || peek() != '|') return first;
  std::vector<Chain> alternatives{first};
  while (!p_.error_ && !atEnd() && peek() == '|') {
    read();
    alternatives.push_back(parseSequence(inParens));
  }
  if (p_.error_) return Chain();
  auto* join = make<BasicNFAAcceptNode<Ch>>();
  for (Chain& alternative : alternatives) {
    Chain branch;
    branch.append(make<BasicNFASubStartNode<Ch>>());
    branch.append(alternative);
    branch.append(make<BasicNFAAcceptNode<Ch>>());
    branch.last->next = join;
    alternative = branch;
  }
  Node* choice = alternatives.back().first;
  for (size_t i = alternatives.size() - 1; i-- > 0;) {
    choice = make<BasicNFAOrNode<Ch>>(alternatives[i].first, choice);
  }
  return Chain{choice, join};
}

template <class Ch>
typename PatternCompiler<Ch>::Chain PatternCompiler<Ch>::parseSequence(bool inParens) {
  Chain sequence;
  while (!atEnd() && !p_.error_) {
    const Ch c = peek();
    if (c == '|' || (c == ')' && inParens)) break;
    read();
    if (c == ')') {  // at the top level
      reportSyntaxError();
      break;
    }
    if (c == '(') {
      std::optional<Chain> group = parseGroup();
      if (!group) {
        if (!nestingExceeded_) reportSyntaxError();
        break;
      }
      sequence.append(*group);
      continue;
    }
    std::optional<Chain> atom = parseAtom(c);
    if (!atom || p_.error_) break;
    sequence.append(parseQuantifier(*atom));
  }
  return sequence;
}

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseAtom(Ch c) {
  Chain atom;
  switch (c) {
    case '*':
    case '+':
    case '?':
    case ']':
    case '}':
      reportSyntaxError();
      return std::nullopt;
    case '.': {
      CharSet excluded;
      if (!(flags() & FLAG_DOT_ALL)) {
        excluded.add('\n');
        if (!(flags() & FLAG_UNIX_LINES)) excluded.add('\r');
      }
      atom.append(make<BasicNFAClassNode<Ch>>(true, excluded));
      return atom;
    }
    case '^':
      if (isMultiline<Ch>(flags())) {
        atom.append(make<BasicNFAStartOfLineNode<Ch>>());
      } else {
        atom.append(make<BasicNFAStartOfInputNode<Ch>>());
      }
      return atom;
    case '$':
      if (isMultiline<Ch>(flags())) {
        atom.append(make<BasicNFAEndOfLineNode<Ch>>());
      } else {
        atom.append(make<BasicNFAEndOfInputNode<Ch>>(false));
      }
      return atom;
    case '[': {
      if (!enterNesting()) return std::nullopt;
      CharSet set = parseClass();
      leaveNesting();
      atom.append(makeClassNode(false, set));
      return atom;
    }
    case '\\': {
      Node* node = parseEscape();
      if (node == nullptr) return std::nullopt;
      atom.append(node);
      return atom;
    }
    case '{':
      return parseNamedPattern();
    default:
      atom.append(makeCharNode(c));
      return atom;
  }
}

// ---- quantifiers ----

template <class Ch>
bool PatternCompiler<Ch>::parseBraces(int& min, int& max) {
  const Text& text = p_.pattern_;
  const int open = p_.parseIndex_;
  const size_t closeAt = text.find(static_cast<Ch>('}'), static_cast<size_t>(open) + 1);
  if (closeAt == Text::npos) {
    p_.parseIndex_ = static_cast<int>(text.size());
    reportSyntaxError();
    return false;
  }
  const int close = static_cast<int>(closeAt);
  int comma = -1;
  for (int i = open + 1; i < close && comma < 0; ++i) {
    if (text[static_cast<size_t>(i)] == ',') comma = i;
  }
  bool bad = false;
  for (int i = open + 1; i < close; ++i) {
    if (i == comma || isDigit(text[static_cast<size_t>(i)])) continue;
    if (comma < 0) return false;  // not a quantifier: the '{' starts a named pattern
    bad = true;
    p_.parseIndex_ = i + 1;
    reportSyntaxError();
  }
  p_.parseIndex_ = close + 1;
  if (bad) return false;
  auto number = [&](int from, int to) {
    long long value = 0;
    for (int i = from; i < to; ++i) {
      value = value * 10 + (text[static_cast<size_t>(i)] - '0');
      if (value > kUnboundedRepeat) value = kUnboundedRepeat;
    }
    return static_cast<int>(value);
  };
  if (comma < 0) {
    min = max = number(open + 1, close);
  } else {
    min = number(open + 1, comma);
    max = comma + 1 == close ? kUnboundedRepeat : number(comma + 1, close);
  }
  return true;
}

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Repeat> PatternCompiler<Ch>::parseRepeat() {
  if (atEnd()) return std::nullopt;
  Repeat repeat{0, 0, 0};
  const Ch c = peek();
  if (c == '*') {
    repeat.max = kUnboundedRepeat;
  } else if (c == '+') {
    repeat.min = 1;
    repeat.max = kUnboundedRepeat;
  } else if (c == '?') {
    repeat.max = 1;
  } else if (c != '{' || !parseBraces(repeat.min, repeat.max)) {
    return std::nullopt;
  }
  if (c != '{') read();
  if (!atEnd() && peek() == '?') {
    read();
    repeat.type = 1;
  } else if (!atEnd() && peek() == '+') {
    read();
    repeat.type = 2;
  }
  return repeat;
}

template <class Ch>
typename PatternCompiler<Ch>::Chain PatternCompiler<Ch>::parseQuantifier(Chain atom) {
  std::optional<Repeat> repeat = parseRepeat();
  if (!repeat) return atom;
  atom.last->next = make<BasicNFAAcceptNode<Ch>>();
  Chain quantified;
  if (repeat->type == 0) {
    quantified.append(make<BasicNFAGreedyQuantifierNode<Ch>>(atom.first, repeat->min, repeat->max));
  } else if (repeat->type == 1) {
    quantified.append(make<BasicNFALazyQuantifierNode<Ch>>(atom.first, repeat->min, repeat->max));
  } else {
    quantified.append(
        make<BasicNFAPossessiveQuantifierNode<Ch>>(atom.first, repeat->min, repeat->max));
  }
  return quantified;
}

template <class Ch>
typename PatternCompiler<Ch>::Chain PatternCompiler<Ch>::parseGroupQuantifier(Node* head,
                                                                              Node* tail,
                                                                              int number) {
  Chain chain{head, tail};
  std::optional<Repeat> repeat = parseRepeat();
  if (!repeat) return chain;
  auto* prologue = make<BasicNFAGroupLoopPrologueNode<Ch>>(number);
  auto* loop =
      make<BasicNFAGroupLoopNode<Ch>>(number, repeat->min, repeat->max, repeat->type, head);
  prologue->next = loop;
  tail->next = loop;
  return Chain{prologue, loop};
}

// ---- escapes ----

template <class Ch>
typename PatternCompiler<Ch>::Node* PatternCompiler<Ch>::parseEscape() {
  if (atEnd()) {
    reportSyntaxError();
    return nullptr;
  }
  const Ch c = read();
  if (c >= '1' && c <= '9') return make<BasicNFAReferenceNode<Ch>>(parseBackReference(c));
  switch (c) {
    case 'A':
      return make<BasicNFAStartOfInputNode<Ch>>();
    case 'z':
      return make<BasicNFAEndOfInputNode<Ch>>(false);
    case 'Z':
      return make<BasicNFAEndOfInputNode<Ch>>(true);
    case 'b':
      return make<BasicNFAWordBoundaryNode<Ch>>(true);
    case 'B':
      return make<BasicNFAWordBoundaryNode<Ch>>(false);
    case 'G':
      return make<BasicNFAEndOfMatchNode<Ch>>();
    case 'Q': {
      std::optional<Text> quoted = parseQuote();
      if (!quoted) return nullptr;
      if (flags() & FLAG_IGNORE_CASE) return make<BasicNFACIQuoteNode<Ch>>(std::move(*quoted));
      return make<BasicNFAQuoteNode<Ch>>(std::move(*quoted));
    }
    default:
      break;
  }
  Escape escape = parseCommonEscape(c);
  if (escape.isClass) return makeClassNode(escape.inverted, escape.members);
  return make<BasicNFACharNode<Ch>>(static_cast<Ch>(escape.code));
}

// The escapes that mean the same inside and outside brackets.
template <class Ch>
typename PatternCompiler<Ch>::Escape PatternCompiler<Ch>::parseCommonEscape(Ch c) {
  Escape escape;
  auto makeClass = [&](CharSet members, bool inverted) {
    escape.isClass = true;
    escape.members = std::move(members);
    escape.inverted = inverted;
  };
  switch (c) {
    case 'd':
    case 'D':
      makeClass(setOf(kDigits), c == 'D');
      break;
    case 's':
    case 'S':
      makeClass(setOf(" \t\r\n\f"), c == 'S');
      break;
    case 'w':
    case 'W':
      makeClass(setOf(kWord), c == 'W');
      break;
    case 'p':
    case 'P':
      makeClass(parsePosixClass(), c == 'P');
      break;
    case 't':
      escape.code = '\t';
      break;
    case 'r':
    case 'e':
      escape.code = '\r';
      break;
    case 'n':
      escape.code = '\n';
      break;
    case 'f':
      escape.code = '\f';
      break;
    case 'a':
      escape.code = 0x07;
      break;
    case '0':
      escape.code = parseOctal();
      break;
    case 'x':
      escape.code = parseHex();
      break;
    default:
      escape.code = codeOf(c);
      break;
  }
  return escape;
}

template <class Ch>
int PatternCompiler<Ch>::parseBackReference(Ch first) {
  int number = static_cast<int>(first - '0');
  while (!atEnd() && isDigit(peek()) && (number <= 9 || number < p_.groupCount_)) {
    number = number * 10 + static_cast<int>(read() - '0');
  }
  return number;
}

template <class Ch>
uint32_t PatternCompiler<Ch>::parseOctal() {
  if (!hasAhead(1) || !isOctalDigit(peek()) || !isOctalDigit(peek(1))) {
    if (!atEnd() && isOctalDigit(peek())) read();
    reportSyntaxError();
    return 0;
  }
  const uint32_t high = codeOf(read()) - '0';
  uint32_t code = high * 8 + (codeOf(read()) - '0');
  if (high <= 3 && !atEnd() && isOctalDigit(peek())) code = code * 8 + (codeOf(read()) - '0');
  return code;
}

template <class Ch>
uint32_t PatternCompiler<Ch>::parseHex() {
  auto hexRun = [this](int count) {
    for (int i = 0; i < count; ++i) {
      if (!hasAhead(i) || hexValue(peek(i)) < 0) return false;
    }
    return true;
  };
  int digits = 0;
  if (sizeof(Ch) > 1 && hexRun(4)) {
    digits = 4;
  } else if (hexRun(2)) {
    digits = 2;
  } else {
    return ' ';  // not a hexadecimal escape: a space, and the text after x is read as usual
  }
  uint32_t code = 0;
  for (int i = 0; i < digits; ++i) code = code * 16 + static_cast<uint32_t>(hexValue(read()));
  return code;
}

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Text> PatternCompiler<Ch>::parseQuote() {
  Text text;
  for (;;) {
    if (atEnd()) {
      reportSyntaxError();
      return std::nullopt;
    }
    Ch c = read();
    if (c == '\\') {
      if (atEnd()) continue;  // reported as the missing \E
      c = read();
      if (c == 'E') return text;
    }
    text.push_back(c);
  }
}

template <class Ch>
CharSet PatternCompiler<Ch>::parsePosixClass() {
  CharSet set;
  const int at = p_.parseIndex_;
  static const char* const kNames[] = {"{Lower}", "{Upper}", "{Alpha}", "{Digit}", "{Alnum}",
                                       "{Punct}", "{Graph}", "{Print}", "{Blank}", "{Space}",
                                       "{Cntrl}", "{ASCII}", "{XDigit}"};
  for (const char* name : kNames) {
    if (textAt(at, name)) {
      namedClass(name, set);
      p_.parseIndex_ = at + static_cast<int>(std::char_traits<char>::length(name));
      return set;
    }
  }
  p_.parseIndex_ = std::min(at + 7, static_cast<int>(p_.pattern_.size()));
  reportSyntaxError();
  return set;
}

// ---- bracket classes ----

// Reads one escape inside brackets. Returns true and sets code for a single character; a class
// escape is united with set (an inverted one complemented first) and gives false.
template <class Ch>
bool PatternCompiler<Ch>::parseClassEscape(CharSet& set, uint32_t& code) {
  if (atEnd()) {
    reportSyntaxError();
    return false;
  }
  const Ch c = read();
  if (c == 'Q') {
    reportSyntaxError();
    return false;
  }
  if (isDigit(c) && c != '0') {
    code = codeOf(c);
    return true;
  }
  switch (c) {
    case 'A':
    case 'b':
    case 'B':
    case 'G':
    case 'Z':
    case 'z':
      code = codeOf(c);
      return true;
    default:
      break;
  }
  Escape escape = parseCommonEscape(c);
  if (!escape.isClass) {
    code = escape.code;
    return true;
  }
  if (escape.inverted) {
    if (flags() & FLAG_IGNORE_CASE) escape.members.addAsciiOtherCase();
    escape.members.complementLow();
  }
  set.unite(escape.members);
  return false;
}

template <class Ch>
void PatternCompiler<Ch>::parseRangeEnd(CharSet& set, uint32_t start) {
  if (atEnd()) {
    reportSyntaxError();
    return;
  }
  Ch c = read();
  uint32_t end = codeOf(c);
  if (c == '[' || c == ']' || c == '-' || c == '&') {
    reportSyntaxError();
    --p_.parseIndex_;  // the class goes on from that character
    return;
  }
  if (c == '\\') {
    CharSet ignored;
    if (!parseClassEscape(ignored, end)) {
      if (!p_.error_) reportSyntaxError();  // a class escape cannot end a range
      return;
    }
  }
  if (start <= end) {
    set.addRange(start, end);
  } else if (sizeof(Ch) == 1) {
    set.addRange(start, 0xFF);  // narrow ranges wrap around
    set.addRange(0x00, end);
  } else {
    reportSyntaxError();  // a reversed wide range is refused
  }
}

template <class Ch>
CharSet PatternCompiler<Ch>::parseClass() {
  CharSet set;
  bool negated = false;
  if (!atEnd() && peek() == '^') {
    read();
    negated = true;
  }
  while (!nestingExceeded_) {
    if (atEnd()) {
      reportSyntaxError();  // unterminated class
      break;
    }
    const Ch c = read();
    if (c == ']') break;
    if (c == '[') {
      if (!enterNesting()) break;
      set.unite(parseClass());
      leaveNesting();
      continue;
    }
    if (c == '&' && !atEnd() && peek() == '&') {
      read();
      if (!atEnd() && peek() == '[') {
        read();
        if (!enterNesting()) break;
        set.intersect(parseClass());
        leaveNesting();
      } else {
        reportSyntaxError();
      }
      continue;
    }
    uint32_t code = codeOf(c);
    if (c == '\\' && !parseClassEscape(set, code)) continue;
    if (!atEnd() && peek() == '-') {
      read();
      parseRangeEnd(set, code);
    } else {
      set.add(code);
    }
  }
  if (negated) {
    if (flags() & FLAG_IGNORE_CASE) set.addAsciiOtherCase();
    set.complementLow();
  }
  return set;
}

// ---- named patterns ----

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseNamedPattern() {
  const Text& text = p_.pattern_;
  const size_t closeAt = text.find(static_cast<Ch>('}'), static_cast<size_t>(p_.parseIndex_));
  if (closeAt == Text::npos) {
    p_.parseIndex_ = static_cast<int>(text.size());
    reportSyntaxError();
    return std::nullopt;
  }
  const Text name = text.substr(static_cast<size_t>(p_.parseIndex_),
                                closeAt - static_cast<size_t>(p_.parseIndex_));
  const int after = static_cast<int>(closeAt) + 1;
  p_.parseIndex_ = after;
  bool valid = name.size() >= 2 && isNameStart(name[0]);
  for (Ch c : name) valid = valid && isNameChar(c);
  const RegisteredPattern<Ch>* entry = valid ? PatternRegistry<Ch>::instance().find(name) : nullptr;
  if (entry == nullptr) {
    reportSyntaxError();
    return std::nullopt;
  }
  if (!enterNesting()) return std::nullopt;
  // Parse the registered text in place of the pattern, so its errors are reported against it.
  Text outerText = std::move(p_.pattern_);
  const unsigned outerFlags = flags();
  p_.pattern_ = entry->text;
  p_.parseIndex_ = 0;
  flags() = entry->flags;
  --p_.groupCount_;
  std::optional<Chain> expansion = parseTopLevel();
  leaveNesting();
  p_.pattern_ = std::move(outerText);
  flags() = outerFlags;
  p_.parseIndex_ = after;
  return expansion;
}

template <class Ch>
typename PatternCompiler<Ch>::Node* PatternCompiler<Ch>::makeClassNode(bool inverted,
                                                                       const CharSet& members) {
  if (!(flags() & FLAG_IGNORE_CASE)) return make<BasicNFAClassNode<Ch>>(inverted, members);
  CharSet lowered = sizeof(Ch) == 1 ? members.lowerCasedNarrow() : members.lowerCasedWide();
  return make<BasicNFACIClassNode<Ch>>(inverted, std::move(lowered));
}

template <class Ch>
typename PatternCompiler<Ch>::Node* PatternCompiler<Ch>::makeCharNode(Ch c) {
  if (flags() & FLAG_IGNORE_CASE) return make<BasicNFACICharNode<Ch>>(c);
  return make<BasicNFACharNode<Ch>>(c);
}

template class PatternCompiler<char>;
template class PatternCompiler<wchar_t>;

}  // namespace fcfw
