#pragma once
#include <memory>
#include <optional>
#include <string>

#include "regex/graph_builder.h"
#include "regex/pattern.h"
#include "regex/pattern_cursor.h"

namespace fcfw {

// The grammar of the pattern language: turns a pattern text into the node graph of a new
// BasicPattern in one pass, text to nodes. It reads through a PatternCursor (which also carries
// every syntax error report and the record of failure), leaves characters, escapes and bracket
// classes to a ClassReader, and wires nodes through a GraphBuilder. Used by
// BasicPattern::compile.
//
// One compiler reads one text: the pattern's, or a registered pattern's for a {name}
// expansion, which gets a compiler and cursor of its own that share the pattern, the builder
// and the record of failure.
template <class Ch>
class PatternCompiler {
 public:
  // Returns the compiled pattern, or null after one or more syntax error reports on standard
  // error.
  static std::unique_ptr<BasicPattern<Ch>> compile(const std::basic_string<Ch>& text,
                                                   unsigned flags);

 private:
  using Text = std::basic_string<Ch>;
  using Chain = typename GraphBuilder<Ch>::Chain;

  // What parseBraces found at a '{', by outcome:
  // - kQuantifier: a quantifier from min to max, the cursor after its '}';
  // - kNotQuantifier: no report, the cursor still on the '{' (a named pattern follows);
  // - kSyntaxError: reported, the pattern has failed.
  struct Braces {
    enum class Outcome { kQuantifier, kNotQuantifier, kSyntaxError };
    Outcome outcome = Outcome::kNotQuantifier;
    int min = 0;
    int max = 0;
  };
  enum class Construct { kCapturing, kNonCapturing, kLookAhead, kNegativeLookAhead, kAtomic };

  // Reads text through cursor under flags, numbering groups in pattern and making nodes with
  // graph; all three must outlive the compiler.
  PatternCompiler(BasicPattern<Ch>& pattern, GraphBuilder<Ch>& graph, PatternCursor<Ch>& cursor,
                  unsigned flags)
      : pattern_(pattern), graph_(graph), cursor_(cursor), flags_(flags) {}

  // The graph of pattern's text read as the language, or nothing after one or more reports.
  static std::optional<Chain> parsePatternText(BasicPattern<Ch>& pattern, GraphBuilder<Ch>& graph);
  // Readies pattern's complete graph for matching: node preparation, the failure memo's plan
  // and the pattern's own matcher.
  static void prepareForMatching(BasicPattern<Ch>& pattern);

  // A function below that yields an optional chain yields the chain it read, or nothing when
  // the compilation has failed (the report is written by then). One that yields a plain chain
  // may have failed too; its caller asks the cursor.

  // ---- group levels ----
  // The whole text as a top level: a sub-start node and the alternatives.
  std::optional<Chain> parseTopLevel();
  // After '(': the construct up to its ')' and, for a capturing or non-capturing group, its
  // quantifier.
  std::optional<Chain> parseGroup();
  // After '(' in a sequence: parseGroup, reporting once more when the group fails (unless it
  // was refused for its depth, which is reported once in all).
  std::optional<Chain> parseNestedGroup();
  // The body of a construct after its opening, its ')', and the node the construct makes;
  // number is the group number of a capturing or non-capturing group. The flags in force
  // return to savedFlags at the ')'.
  std::optional<Chain> parseGroupBody(Construct construct, int number, unsigned savedFlags);
  // After "(?" and before a flag letter: the letters, then ':' (a non-capturing group with the
  // flags in force inside it) or ')' (the flags stay changed up to the end of the enclosing
  // level, and the construct matches the empty string).
  std::optional<Chain> parseInlineFlags(unsigned savedFlags);
  // After "(?<=" or "(?<!": the literal text up to ')'.
  std::optional<Chain> parseLookBehind(bool positive);
  // Sequences separated by '|', up to the end of the text or (inParens) the ')' that closes
  // the construct, which is left to read.
  Chain parseAlternatives(bool inParens);
  Chain parseSequence(bool inParens);
  // The atom that starts with c (read already).
  std::optional<Chain> parseAtom(Ch c);
  // The '.' under the flags in force.
  Chain anyCharacter();

  // ---- quantifiers ----
  // atom with the quantifier that follows it, or atom itself when none follows.
  Chain parseQuantifier(Chain atom);
  // group, made by GraphBuilder::group for group number, looped by the quantifier that
  // follows it, or group itself when none follows.
  Chain parseGroupQuantifier(Chain group, int number);
  // The quantifier at the cursor and the cursor after it; nothing when none is there (the
  // cursor stays) or when its braces were reported (the compilation has failed).
  std::optional<Repeat> parseRepeat();
  std::optional<Repeat> parseRepeatLimits();
  // After the limits: '?' makes a quantifier reluctant, '+' possessive, else it is greedy.
  RepeatKind parseRepeatKind();
  // With the cursor on a '{' after an atom: see Braces.
  Braces parseBraces();
  // The decimal number of the digits from index from up to to, no more than kUnboundedRepeat.
  int decimalBetween(int from, int to) const;

  // ---- escapes ----
  // After a backslash outside brackets.
  std::optional<Chain> parseEscape();
  // The node of an anchor escape letter, or an empty chain when c is not one.
  Chain anchorEscape(Ch c);
  // After a backslash and first, a digit 1 to 9: the group number of the back-reference. A
  // second digit is always taken, a further one while the number names a group opened so far.
  int parseBackReference(Ch first);
  // After \Q: the literal text up to \E (consumed).
  std::optional<Chain> parseQuote();

  // ---- named patterns ----
  // After '{' where an atom is expected: the registered pattern {name} read as a top level
  // through a cursor of its own, so that its errors are reported against its text. Its groups
  // continue this pattern's numbering.
  std::optional<Chain> parseNamedPattern();

  // Reports a syntax error at the cursor; for constructs that then yield nothing.
  std::nullopt_t syntaxError();

  BasicPattern<Ch>& pattern_;  // group numbering
  GraphBuilder<Ch>& graph_;
  PatternCursor<Ch>& cursor_;
  unsigned flags_;  // the flags in force; inline flag groups change them
};

}  // namespace fcfw
