// The few recent looks a cache keeps, the latest first.
#pragma once

#include <algorithm>
#include <vector>

namespace kit {

/// Moves the first element of `v` that `match` takes to the front, keeping
/// the order of the rest: true when there was one.
template <class T, class Match>
bool bringToFront(std::vector<T>& v, Match match) {
  auto it = std::find_if(v.begin(), v.end(), match);
  if (it == v.end()) return false;
  std::rotate(v.begin(), it, it + 1);
  return true;
}

}  // namespace kit
