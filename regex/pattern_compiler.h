#pragma once
#include <memory>
#include <optional>
#include <string>

#include "regex/char_set.h"
#include "regex/pattern.h"

namespace fcfw {

template <class Ch>
class BasicNFANode;

// Turns a pattern text into the node graph of a new BasicPattern, reporting syntax errors on
// standard error. Used by BasicPattern::compile; one compiler per compilation.
template <class Ch>
class PatternCompiler {
 public:
  // Returns the compiled pattern, or null after one or more syntax error reports.
  static std::unique_ptr<BasicPattern<Ch>> compile(const std::basic_string<Ch>& text,
                                                   unsigned flags);

 private:
  using Node = BasicNFANode<Ch>;
  using Text = std::basic_string<Ch>;

  // A run of linked nodes; last->next is where whatever follows is linked.
  struct Chain {
    Node* first = nullptr;
    Node* last = nullptr;
    bool empty() const { return first == nullptr; }
    void append(Node* node);
    void append(const Chain& chain);
  };
  struct Repeat {
    int min;
    int max;
    int type;  // 0 greedy, 1 reluctant, 2 possessive
  };
  // What an escape stands for: one character, or a class (members and inversion).
  struct Escape {
    bool isClass = false;
    bool inverted = false;
    CharSet members;
    uint32_t code = 0;
  };
  enum class Construct { kCapturing, kNonCapturing, kLookAhead, kNegativeLookAhead, kAtomic };

  explicit PatternCompiler(BasicPattern<Ch>& pattern) : p_(pattern) {}

  template <class NodeT, class... Args>
  NodeT* make(Args&&... args);

  bool atEnd() const { return p_.parseIndex_ >= static_cast<int>(p_.pattern_.size()); }
  bool hasAhead(int ahead) const {
    return p_.parseIndex_ + ahead < static_cast<int>(p_.pattern_.size());
  }
  Ch peek(int ahead = 0) const { return p_.pattern_[static_cast<size_t>(p_.parseIndex_ + ahead)]; }
  Ch read() { return p_.pattern_[static_cast<size_t>(p_.parseIndex_++)]; }
  bool textAt(int at, const char* ascii) const;
  void reportSyntaxError();
  bool enterNesting();
  void leaveNesting() { --nesting_; }

  std::optional<Chain> parseTopLevel();
  std::optional<Chain> parseGroup();
  std::optional<Chain> parseGroupBody(Construct construct, int number, unsigned savedFlags);
  std::optional<Chain> parseInlineFlags(unsigned savedFlags);
  std::optional<Chain> parseLookBehind(bool positive);
  Chain parseAlternatives(bool inParens);
  Chain parseSequence(bool inParens);
  std::optional<Chain> parseAtom(Ch c);
  Chain parseQuantifier(Chain atom);
  Chain parseGroupQuantifier(Node* head, Node* tail, int number);
  std::optional<Repeat> parseRepeat();
  bool parseBraces(int& min, int& max);
  Node* parseEscape();
  Escape parseCommonEscape(Ch c);
  int parseBackReference(Ch first);
  uint32_t parseOctal();
  uint32_t parseHex();
  std::optional<Text> parseQuote();
  CharSet parsePosixClass();
  CharSet parseClass();
  bool parseClassEscape(CharSet& set, uint32_t& code);
  void parseRangeEnd(CharSet& set, uint32_t start);
  std::optional<Chain> parseNamedPattern();

  Node* makeClassNode(bool inverted, const CharSet& members);
  Node* makeCharNode(Ch c);
  unsigned& flags() { return p_.flags_; }

  static constexpr int kMaxNesting = 400;
  BasicPattern<Ch>& p_;
  int nesting_ = 0;
  bool nestingExceeded_ = false;  // stops every level at once, with a single report
};

}  // namespace fcfw
