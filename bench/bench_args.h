// What every benchmark shares: its command line (a goal option and up to two
// counts) and the median of its rounds' figures.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

struct Args {
  double goal = 0;
  std::vector<double> values;  // the positional values, in order
};

// Reads `goal_option` VALUE (a positive number; `goal` is the default) and up
// to `max_values` positive positional numbers. False, after printing `usage`,
// for anything else.
inline bool ParseArgs(int argc, char** argv, const char* goal_option, double goal, size_t max_values,
                      const char* usage, Args& out) {
  out.goal = goal;
  out.values.clear();
  bool ok = true;
  for (int i = 1; i < argc && ok; ++i) {
    if (std::strcmp(argv[i], goal_option) == 0 && i + 1 < argc) {
      out.goal = std::atof(argv[++i]);
      ok = out.goal > 0;
    } else if (argv[i][0] != '-' && std::atof(argv[i]) > 0 && out.values.size() < max_values) {
      out.values.push_back(std::atof(argv[i]));
    } else {
      ok = false;
    }
  }
  if (!ok) std::fprintf(stderr, "usage: %s\n", usage);
  return ok;
}

// The positional value `i` as a count (at least 1), or `fallback`.
inline int Count(const Args& a, size_t i, int fallback) {
  return i < a.values.size() ? std::max(1, static_cast<int>(a.values[i])) : fallback;
}

// Runs the two runs of round `round` in turn, the order changing from round
// to round, so that neither always runs on a machine the other has warmed.
template <class First, class Second>
void InTurn(int round, First&& first, Second&& second) {
  if (round % 2 == 0) {
    first();
    second();
  } else {
    second();
    first();
  }
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace bench
