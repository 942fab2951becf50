/*
 * Builds a BasicPattern's node graph from its text in one recursive-descent pass, from the top
 * level down through alternatives, sequences, groups, atoms and quantifiers, then completes the
 * graph and readies it for matching. Every parse step shares one cursor, and a step that returns a
 * plain chain leaves its caller to ask the cursor whether the compilation has failed. Group
 * numbers live on the pattern: capturing groups count up from 1, and non-capturing groups count
 * down from -1. The flags in force change with inline flag groups and are restored at the ')' of
 * the enclosing group. A {name} expansion gets a compiler and cursor of its own, sharing the
 * pattern, the builder and the failure record.
 */
#include "regex/pattern_compiler.h"

#include <algorithm>
#include <vector>

#include "regex/char_code.h"
#include "regex/class_reader.h"
#include "regex/failure_memo_plan.h"
#include "regex/nfa_group_node.h"
#include "regex/nfa_quantifier_node.h"
#include "regex/pattern_registry.h"

namespace fcfw {
namespace {

template <class Ch>
bool isNameStart(Ch c) {
  return isAsciiLetter(c) || c == '_';
}

template <class Ch>
bool isNameChar(Ch c) {
  return isNameStart(c) || isDecimalDigit(c);
}

// What {name} may name: a letter or '_', then one or more letters, digits or '_'.
template <class Ch>
bool isPatternName(const std::basic_string<Ch>& name) {
  // A name needs at least two characters, and the first may not be a digit: "ab" and "_1" pass,
  // while "a" and "1a" fail.
  return name.size() >= 2 && isNameStart(name[0]) &&
         std::all_of(name.begin(), name.end(), isNameChar<Ch>);
}

// The flag an inline flag letter sets or clears, or 0 for any other character.
template <class Ch>
unsigned inlineFlag(Ch c) {
  // Returning 0 for any other character lets the caller test the result as a bool to tell flag
  // letters from everything else.
  switch (c) {
    case 'i':
      return FLAG_IGNORE_CASE;
    case 'd':
      return FLAG_UNIX_LINES;
    case 'm':
      return FLAG_MULTILINE;
    case 's':
      return FLAG_DOT_ALL;
    default:
      return 0;
  }
}

}  // namespace

template <class Ch>
std::unique_ptr<BasicPattern<Ch>> PatternCompiler<Ch>::compile(const Text& text, unsigned flags) {
  // The pattern exists before parsing so that groups can be numbered on it, and the builder is
  // handed its node list. Returning null therefore destroys the pattern along with any nodes made
  // so far.
  std::unique_ptr<BasicPattern<Ch>> pattern(new BasicPattern<Ch>(text, flags));
  GraphBuilder<Ch> graph(pattern->nodes_);
  pattern->groupCount_ = 1;  // group 0, the whole match
  std::optional<Chain> top;
  if (flags & FLAG_LITERAL) {
    top = graph.quote(text, flags);
  } else {
    top = parsePatternText(*pattern, graph);
  }
  if (!top) return nullptr;
  pattern->head_ = graph.completeGraph(*top);
  // Runs only once head_ is set, that is, only on a graph that has compiled.
  prepareForMatching(*pattern);
  return pattern;
}

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parsePatternText(
    BasicPattern<Ch>& pattern, GraphBuilder<Ch>& graph) {
  PatternCursor<Ch> cursor(pattern.pattern_);
  PatternCompiler compiler(pattern, graph, cursor, pattern.flags_);
  return compiler.parseTopLevel();
}

template <class Ch>
void PatternCompiler<Ch>::prepareForMatching(BasicPattern<Ch>& pattern) {
  // Every node is prepared before the failure memo is planned over the graph. The matcher is made
  // last, after memoRows_ and readsLastMatchEnd_ are set.
  for (auto& node : pattern.nodes_) node->prepare();
  const MemoPlan plan = planFailureMemo<Ch>(pattern.nodes_);
  pattern.memoRows_ = plan.rows;
  pattern.readsLastMatchEnd_ = plan.readsLastMatchEnd;
  pattern.matcher_ = std::make_unique<BasicMatcher<Ch>>(&pattern, Text());
}

template <class Ch>
std::nullopt_t PatternCompiler<Ch>::syntaxError() {
  cursor_.reportSyntaxError();
  return std::nullopt;
}

// ---- group levels ----

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseTopLevel() {
  // The sub-start node comes first. parseAlternatives returns a plain chain, so success is known
  // only from the cursor.
  Chain chain = graph_.subStart();
  chain.append(parseAlternatives(false));
  if (cursor_.failed()) return std::nullopt;
  return chain;
}

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseGroup() {
  // A refused level returns nothing without a report of its own, because enterNesting has already
  // written one. savedFlags is taken before any inline letters change flags_.
  NestingScope<Ch> level(cursor_);
  if (!level.entered()) return std::nullopt;
  const unsigned savedFlags = flags_;
  if (!cursor_.readIf('?')) {
    // The number is taken before the increment, so "(a)(b)" numbers its groups 1 and 2 and leaves
    // groupCount_ at 3.
    return parseGroupBody(Construct::kCapturing, pattern_.groupCount_++, savedFlags);
  }
  if (cursor_.atEnd()) return syntaxError();
  switch (cursor_.read()) {
    case ':':
      // The pre-decrement gives the first non-capturing group -1, the next -2, and so on.
      return parseGroupBody(Construct::kNonCapturing, --pattern_.nonCapturingCount_, savedFlags);
    case '=':
      return parseGroupBody(Construct::kLookAhead, 0, savedFlags);
    case '!':
      return parseGroupBody(Construct::kNegativeLookAhead, 0, savedFlags);
    case '>':
      return parseGroupBody(Construct::kAtomic, 0, savedFlags);
    case '<':
      // The '=' or '!' is consumed here, and the comparison tells a positive look-behind from a
      // negative one.
      if (cursor_.nextIs('=') || cursor_.nextIs('!')) return parseLookBehind(cursor_.read() == '=');
      return syntaxError();
    default:
      // The character is put back so that parseInlineFlags reads the first letter itself.
      cursor_.unread();  // the flag letters start here
      return parseInlineFlags(savedFlags);
  }
}

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseNestedGroup() {
  std::optional<Chain> group = parseGroup();
  if (!group && !cursor_.nestingExceeded()) cursor_.reportSyntaxError();
  return group;
}

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseInlineFlags(
    unsigned savedFlags) {
  // Only one '-' is allowed: a second one fails the '!clearing' test and is reported. "(?i-s:x)"
  // turns ignore-case on and dot-all off inside the group.
  bool clearing = false;
  for (;;) {
    if (cursor_.atEnd()) return syntaxError();
    const Ch c = cursor_.read();
    if (const unsigned flag = inlineFlag(c)) {
      flags_ = clearing ? flags_ & ~flag : flags_ | flag;
    } else if (c == '-' && !clearing) {
      clearing = true;
    } else if (c == ':') {
      return parseGroupBody(Construct::kNonCapturing, --pattern_.nonCapturingCount_, savedFlags);
    } else if (c == ')') {
      // Because flags_ is not restored here, the changed flags hold for the rest of the enclosing
      // level.
      return graph_.emptyMatch();
    } else {
      return syntaxError();
    }
  }
}

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseLookBehind(
    bool positive) {
  // The body is collected as literal text, not parsed. A backslash keeps the next character as it
  // is, so "(?<=a\))" gives the text "a)".
  Text text;
  for (;;) {
    if (cursor_.atEnd()) return syntaxError();
    Ch c = cursor_.read();
    if (c == ')') break;
    if (c == '\\') {
      if (cursor_.atEnd()) return syntaxError();
      c = cursor_.read();
    }
    text.push_back(c);
  }
  return graph_.lookBehind(std::move(text), positive);
}

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseGroupBody(
    Construct construct, int number, unsigned savedFlags) {
  // The body stops before ')' without reading it. A failed body may stop anywhere, so failure is
  // checked before treating the end of text as an unclosed group.
  const Chain body = parseAlternatives(true);
  if (cursor_.failed()) return std::nullopt;
  if (cursor_.atEnd()) return syntaxError();  // unclosed group
  cursor_.read();                             // ')'
  // Inline flags inside the body therefore affect the rest of the body but nothing after the
  // group.
  flags_ = savedFlags;
  switch (construct) {
    case Construct::kCapturing:
    case Construct::kNonCapturing:
      return parseGroupQuantifier(graph_.group(number, body), number);
    // Lookarounds and atomic groups read no quantifier. In a sequence, a following '*' is then
    // read as an atom and reported.
    case Construct::kLookAhead:
      return graph_.lookAhead(body, true);
    case Construct::kNegativeLookAhead:
      return graph_.lookAhead(body, false);
    case Construct::kAtomic:
      // Falls through to the atomic node built after the switch.
      break;
  }
  return graph_.atomic(body);
}

template <class Ch>
typename PatternCompiler<Ch>::Chain PatternCompiler<Ch>::parseAlternatives(bool inParens) {
  // With a single alternative the chain is returned unchanged, and no alternation node is made.
  Chain first = parseSequence(inParens);
  if (cursor_.failed() || !cursor_.nextIs('|')) return first;
  std::vector<Chain> alternatives{first};
  // Each '|' starts one more sequence, so "a|" gives a second, empty alternative.
  while (!cursor_.failed() && cursor_.readIf('|')) {
    alternatives.push_back(parseSequence(inParens));
  }
  if (cursor_.failed()) return Chain();
  return graph_.alternation(std::move(alternatives));
}

template <class Ch>
typename PatternCompiler<Ch>::Chain PatternCompiler<Ch>::parseSequence(bool inParens) {
  Chain sequence;
  while (!cursor_.atEnd() && !cursor_.failed()) {
    const Ch c = cursor_.peek();
    // Neither '|' nor a closing ')' inside parens is consumed; the callers read them.
    if (c == '|' || (c == ')' && inParens)) break;
    cursor_.read();
    // The stray ')' has just been read, so the caret falls under it.
    if (c == ')') {  // no group to close at the top level
      cursor_.reportSyntaxError();
      break;
    }
    if (c == '(') {
      std::optional<Chain> group = parseNestedGroup();
      // A failed group has already been reported; the cursor carries the failure up to the caller.
      if (!group) break;
      sequence.append(*group);
      continue;
    }
    std::optional<Chain> atom = parseAtom(c);
    if (!atom || cursor_.failed()) break;
    sequence.append(parseQuantifier(*atom));
  }
  return sequence;
}

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseAtom(Ch c) {
  // The flags are read at the point of the anchor, so an inline (?m) affects only the anchors that
  // come after it.
  const bool multiline = (flags_ & FLAG_MULTILINE) != 0;
  switch (c) {
    case '*':
    case '+':
    case '?':
    case ']':
    case '}':
      // A legal quantifier is consumed right after its atom, so one seen here has nothing to
      // quantify, as in "*a" or the second '*' of "a**".
      return syntaxError();  // a quantifier or a closing character where an atom is expected
    case '.':
      return anyCharacter();
    case '^':
      if (multiline) return graph_.template single<BasicNFAStartOfLineNode>();
      return graph_.template single<BasicNFAStartOfInputNode>();
    case '$':
      if (multiline) return graph_.template single<BasicNFAEndOfLineNode>();
      return graph_.template single<BasicNFAEndOfInputNode>(false);
    case '[': {
      std::optional<CharSet> members = ClassReader<Ch>(cursor_, flags_).parseClass();
      // Nothing means the class reader has already reported.
      if (!members) return std::nullopt;
      return graph_.characterClass(false, *members, flags_);
    }
    case '\\':
      return parseEscape();
    case '{':
      // A '{' reaches this point only when parseBraces refused it as a quantifier and left the
      // cursor on it, as in "a{name}".
      return parseNamedPattern();
    default:
      // Unlike an escaped character, a plain character is built under the flags in force.
      return graph_.character(c, flags_);
  }
}

template <class Ch>
typename PatternCompiler<Ch>::Chain PatternCompiler<Ch>::anyCharacter() {
  // The dot is an inverted class of excluded characters. By default both '\n' and '\r' are
  // excluded; under FLAG_UNIX_LINES only '\n' is; under FLAG_DOT_ALL nothing is.
  CharSet excluded;
  if (!(flags_ & FLAG_DOT_ALL)) {
    excluded.add('\n');
    if (!(flags_ & FLAG_UNIX_LINES)) excluded.add('\r');
  }
  // Not folded under FLAG_IGNORE_CASE: line ends have no case.
  return graph_.template single<BasicNFAClassNode>(true, excluded);
}

// ---- quantifiers ----

template <class Ch>
typename PatternCompiler<Ch>::Chain PatternCompiler<Ch>::parseQuantifier(Chain atom) {
  const std::optional<Repeat> repeat = parseRepeat();
  // This is also the path after a reported brace error; the caller's loop then stops on the failed
  // cursor.
  if (!repeat) return atom;
  return graph_.quantified(atom, *repeat);
}

template <class Ch>
typename PatternCompiler<Ch>::Chain PatternCompiler<Ch>::parseGroupQuantifier(Chain group,
                                                                              int number) {
  const std::optional<Repeat> repeat = parseRepeat();
  if (!repeat) return group;
  // A quantified group goes through groupLoop with its number, not through quantified.
  return graph_.groupLoop(group, number, *repeat);
}

template <class Ch>
std::optional<Repeat> PatternCompiler<Ch>::parseRepeat() {
  std::optional<Repeat> repeat = parseRepeatLimits();
  // The kind is read only after real limits, so "a{2,3}?" is reluctant and "a*+" is possessive.
  if (repeat) repeat->kind = parseRepeatKind();
  return repeat;
}

template <class Ch>
std::optional<Repeat> PatternCompiler<Ch>::parseRepeatLimits() {
  if (cursor_.readIf('*')) return Repeat{0, kUnboundedRepeat, RepeatKind::kGreedy};
  if (cursor_.readIf('+')) return Repeat{1, kUnboundedRepeat, RepeatKind::kGreedy};
  if (cursor_.readIf('?')) return Repeat{0, 1, RepeatKind::kGreedy};
  if (!cursor_.nextIs('{')) return std::nullopt;
  const Braces braces = parseBraces();
  // Both kNotQuantifier and kSyntaxError give nothing; only the cursor tells them apart.
  if (braces.outcome != Braces::Outcome::kQuantifier) return std::nullopt;
  return Repeat{braces.min, braces.max, RepeatKind::kGreedy};
}

template <class Ch>
RepeatKind PatternCompiler<Ch>::parseRepeatKind() {
  if (cursor_.readIf('?')) return RepeatKind::kReluctant;
  if (cursor_.readIf('+')) return RepeatKind::kPossessive;
  return RepeatKind::kGreedy;
}

template <class Ch>
typename PatternCompiler<Ch>::Braces PatternCompiler<Ch>::parseBraces() {
  using Outcome = typename Braces::Outcome;
  const int open = cursor_.position();
  const int close = cursor_.find('}', open + 1);
  // With no '}' anywhere, the cursor moves to the end so that the caret falls after the last
  // character.
  if (close < 0) {
    cursor_.moveToEnd();
    cursor_.reportSyntaxError();
    return Braces{Outcome::kSyntaxError, 0, 0};
  }
  const int firstComma = cursor_.find(',', open + 1);
  // Only a comma before the closing '}' counts: in "{2}x," the comma belongs to later text.
  const int comma = firstComma < close ? firstComma : -1;
  bool reported = false;
  // Every character between the braces must be a digit or that one comma, so in "{1,2,3}" the
  // second comma is stray.
  for (int i = open + 1; i < close; ++i) {
    if (i == comma || isDecimalDigit(cursor_.charAt(i))) continue;
    // Without a comma the braces may hold a name; with one they can only be a quantifier,
    // and each stray character is reported with the caret under it.
    if (comma < 0) return Braces{Outcome::kNotQuantifier, 0, 0};
    // Moving to i + 1 makes i the last character read, which puts the caret under it. The loop
    // goes on, so every stray character gets its own report.
    cursor_.moveTo(i + 1);
    cursor_.reportSyntaxError();
    reported = true;
  }
  cursor_.moveTo(close + 1);
  if (reported) return Braces{Outcome::kSyntaxError, 0, 0};
  // "{3}" gives {3,3} and "{}" gives {0,0}, because decimalBetween of no digits is 0.
  if (comma < 0) {
    const int count = decimalBetween(open + 1, close);
    return Braces{Outcome::kQuantifier, count, count};
  }
  // "{2,}" gives {2, kUnboundedRepeat} and "{,5}" gives {0,5}.
  const int max = comma + 1 == close ? kUnboundedRepeat : decimalBetween(comma + 1, close);
  return Braces{Outcome::kQuantifier, decimalBetween(open + 1, comma), max};
}

template <class Ch>
int PatternCompiler<Ch>::decimalBetween(int from, int to) const {
  // Clamping at each step keeps value small enough that the next value * 10 + 9 cannot overflow
  // long long. An over-large count therefore reads as kUnboundedRepeat.
  long long value = 0;
  for (int i = from; i < to; ++i) {
    value = value * 10 + (cursor_.charAt(i) - '0');
    if (value > kUnboundedRepeat) value = kUnboundedRepeat;
  }
  return static_cast<int>(value);
}

// ---- escapes ----

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseEscape() {
  // A trailing backslash is reported.
  if (cursor_.atEnd()) return syntaxError();
  const Ch c = cursor_.read();
  if (c >= '1' && c <= '9') {
    return graph_.template single<BasicNFAReferenceNode>(parseBackReference(c));
  }
  if (c == 'Q') return parseQuote();
  // Anchor letters are taken first; every other letter goes to the class reader's common escapes.
  const Chain anchor = anchorEscape(c);
  if (!anchor.empty()) return anchor;
  const EscapeMeaning escape = ClassReader<Ch>(cursor_, flags_).parseCommonEscape(c);
  if (escape.kind == EscapeMeaning::Kind::kClass) {
    return graph_.characterClass(escape.inverted, escape.members, flags_);
  }
  // A character given by an escape is compared exactly, whatever the flags.
  return graph_.template single<BasicNFACharNode>(static_cast<Ch>(escape.code));
}

template <class Ch>
typename PatternCompiler<Ch>::Chain PatternCompiler<Ch>::anchorEscape(Ch c) {
  switch (c) {
    case 'A':
      return graph_.template single<BasicNFAStartOfInputNode>();
    case 'z':
      return graph_.template single<BasicNFAEndOfInputNode>(false);
    case 'Z':
      return graph_.template single<BasicNFAEndOfInputNode>(true);
    case 'b':
      return graph_.template single<BasicNFAWordBoundaryNode>(true);
    case 'B':
      return graph_.template single<BasicNFAWordBoundaryNode>(false);
    case 'G':
      return graph_.template single<BasicNFAEndOfMatchNode>();
    default:
      // Every anchor chain holds a node, so an empty chain is a safe signal for "not an anchor".
      return Chain();
  }
}

template <class Ch>
int PatternCompiler<Ch>::parseBackReference(Ch first) {
  int number = static_cast<int>(first - '0');
  // A number of at most 9 always takes a second digit; a larger one takes more only while it is
  // below groupCount_, which includes groups still open. With groupCount_ 3, "\123" reads 12, and
  // the '3' is left as a literal.
  while (!cursor_.atEnd() && isDecimalDigit(cursor_.peek()) &&
         (number <= 9 || number < pattern_.groupCount_)) {
    number = number * 10 + static_cast<int>(cursor_.read() - '0');
  }
  return number;
}

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseQuote() {
  Text text;
  for (;;) {
    if (cursor_.atEnd()) return syntaxError();
    Ch c = cursor_.read();
    // The backslash itself is dropped and the character after it is kept, so "\Qa\.b\E" gives the
    // text "a.b".
    if (c == '\\') {
      if (cursor_.atEnd()) continue;  // reported as the missing \E
      c = cursor_.read();
      if (c == 'E') return graph_.quote(std::move(text), flags_);
    }
    text.push_back(c);
  }
}

// ---- named patterns ----

template <class Ch>
std::optional<typename PatternCompiler<Ch>::Chain> PatternCompiler<Ch>::parseNamedPattern() {
  const int nameStart = cursor_.position();
  // The cursor is just after '{', so the name runs from here up to the first '}'.
  const int close = cursor_.find('}', nameStart);
  if (close < 0) {
    cursor_.moveToEnd();
    return syntaxError();
  }
  const Text name = cursor_.textBetween(nameStart, close);
  cursor_.moveTo(close + 1);
  // An invalid name is never looked up, and an unknown name is reported the same way, with the
  // caret after its '}'.
  const RegisteredPattern<Ch>* entry =
      isPatternName(name) ? PatternRegistry<Ch>::instance().find(name) : nullptr;
  if (entry == nullptr) return syntaxError();
  // A registered pattern may name others, itself included: the depth limit ends the cycle.
  NestingScope<Ch> level(cursor_);
  if (!level.entered()) return std::nullopt;
  // The expansion is read under the entry's own flags, not the flags in force here. Because it is
  // an atom, a quantifier after "{name}" applies to it.
  PatternCursor<Ch> expansionCursor(entry->text, cursor_);
  PatternCompiler expansion(pattern_, graph_, expansionCursor, entry->flags);
  return expansion.parseTopLevel();
}

// The two instantiations match the Pattern and UPattern aliases.
template class PatternCompiler<char>;
template class PatternCompiler<wchar_t>;

}  // namespace fcfw
