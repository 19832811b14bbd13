// The containers and String with the standard library: ranges, moves, views, hashing, streams.
#include <VornCore/VornCore.h>

#include <algorithm>
#include <iostream>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

using namespace VornCore;

int main() {
  // begin() and end() cover the live elements, so range-for and the algorithms work.
  Array<int> scores;
  scores.Add(30).Add(10).Add(20);
  std::sort(scores.begin(), scores.end());
  const int total = std::accumulate(scores.begin(), scores.end(), 0);

  // A moved-from array is empty; the block changes hands, no element is copied.
  Array<int> kept(std::move(scores));
  std::cout << "sorted";
  for (int score : kept) std::cout << ' ' << score;
  std::cout << ", total " << total << ", left behind " << scores.Size() << '\n';

  // Strings hash as they compare, ignoring the case of ASCII letters.
  std::unordered_map<String, int> uses;
  for (const char* name : {"Crate", "CRATE", "lamp", "crate"}) ++uses[String(name)];
  const String crate("crate");
  std::cout << crate << " used " << uses[crate] << " times, " << uses.size() << " names\n";

  // To and from the standard's text types; numbers append as += does.
  const std::string_view file = "level1.sav";
  const String name(file.substr(0, 6)); // explicit: a view is copied only when asked
  const String label = name + '#' + 2;
  std::cout << label << " (" << label.View().size() << " characters)\n";

  const bool ok = total == 60 && kept.Size() == 3 && scores.Size() == 0 && uses[crate] == 3 &&
                  label == "LEVEL1#2";
  std::cout << "containers: " << (ok ? "ok" : "FAILED") << '\n';
  return ok ? 0 : 1;
}
