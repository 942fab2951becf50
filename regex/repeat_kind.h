#pragma once

namespace fcfw {

// How a repetition gives characters back: greedy takes as many as it can first, reluctant as few,
// possessive as many and never gives any back. The values are those the graph dump shows.
enum class RepeatKind : int { kGreedy = 0, kReluctant = 1, kPossessive = 2 };

}  // namespace fcfw
