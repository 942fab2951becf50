#pragma once

namespace fcfw {

// Flags for Pattern::compile; inline flag groups change the first four inside a pattern.
constexpr unsigned FLAG_IGNORE_CASE = 0x01;  // inline letter i
constexpr unsigned FLAG_LITERAL = 0x02;      // the whole pattern is one literal text
constexpr unsigned FLAG_DOT_ALL = 0x04;      // inline letter s
constexpr unsigned FLAG_MULTILINE = 0x08;    // inline letter m
constexpr unsigned FLAG_UNIX_LINES = 0x10;   // inline letter d

// Maximum of an unbounded quantifier.
constexpr int kUnboundedRepeat = 0x7FFFFFFF;

}  // namespace fcfw
