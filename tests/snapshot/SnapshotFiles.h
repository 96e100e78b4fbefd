#pragma once
// The snapshot files of the results snapshot: texts escaped to one line, and a run's lines compared
// with the committed file of the same name (or written over it when VEXILO_UPDATE_SNAPSHOTS=1, unless
// the run is CI's).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "support/EscapedText.h"

namespace Vexilo::Testing {

inline const std::filesystem::path& SnapshotFolder() {
  static const std::filesystem::path folder = std::filesystem::path(VEXILO_SOURCE_DIR) / "tests" / "snapshot";
  return folder;
}

// Where the committed snapshots are: one file per workbook under workbooks/, and the grid and the
// function results beside them.
inline std::filesystem::path ResultsFolder() { return SnapshotFolder() / "results"; }

// Where the lists of formulas and format codes are: gathered from the tests' sources by the build
// (tools/collect_snapshot_lists.py) into the build tree.
inline std::filesystem::path ListsFolder() { return std::filesystem::path(VEXILO_SNAPSHOT_LISTS_DIR); }

// What a run does with the committed files: compares them, or (VEXILO_UPDATE_SNAPSHOTS=1) writes over
// them. A rewrite is refused where the environment says it is a CI run (CI set to anything but empty,
// "0" or "false"), so that no CI run passes by rewriting what it should compare.
enum class TSnapshotMode { Compare, Rewrite, RewriteRefused };

inline TSnapshotMode SnapshotModeOf(const char* update, const char* ci) {
  if (update == nullptr || std::string(update) != "1") return TSnapshotMode::Compare;
  const std::string onCi = ci == nullptr ? "" : ci;
  if (onCi.empty() || onCi == "0" || onCi == "false") return TSnapshotMode::Rewrite;
  return TSnapshotMode::RewriteRefused;
}

inline TSnapshotMode SnapshotMode() {
  return SnapshotModeOf(std::getenv("VEXILO_UPDATE_SNAPSHOTS"), std::getenv("CI"));
}

inline bool RewritingSnapshots() { return SnapshotMode() == TSnapshotMode::Rewrite; }

// The lines of a list file the build gathered, unescaped; empty lines are skipped.
inline std::vector<std::u16string> ReadListFile(const std::string& name) {
  std::ifstream in(ListsFolder() / name);
  EXPECT_TRUE(in.good()) << "cannot read " << (ListsFolder() / name).string()
                         << ": the build gathers it (build the target test_snapshot)";
  std::vector<std::u16string> items;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) items.push_back(UnescapeText(line));
  return items;
}

inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of one side that the other lacks, in their order, as "- " (the snapshot) and "+ " (now)
// lines: the lines name their cell, so a changed cell reads as its two lines.
inline std::string LineDiff(const std::vector<std::string>& expected, const std::vector<std::string>& now,
                            size_t shown) {
  const std::multiset<std::string> inExpected(expected.begin(), expected.end());
  const std::multiset<std::string> inNow(now.begin(), now.end());
  std::vector<std::string> removed, added;
  std::multiset<std::string> left = inNow;
  for (const std::string& line : expected) {
    auto it = left.find(line);
    if (it == left.end()) removed.push_back(line); else left.erase(it);
  }
  left = inExpected;
  for (const std::string& line : now) {
    auto it = left.find(line);
    if (it == left.end()) added.push_back(line); else left.erase(it);
  }
  std::string text;
  size_t count = 0;
  for (size_t i = 0; i < std::max(removed.size(), added.size()) && count < shown; ++i) {
    if (i < removed.size()) text += "- " + removed[i] + "\n", ++count;
    if (i < added.size()) text += "+ " + added[i] + "\n", ++count;
  }
  const size_t all = removed.size() + added.size();
  if (all > count) text += "... and " + std::to_string(all - count) + " more changed lines\n";
  if (all == 0) text += "(the same lines in another order)\n";
  return text;
}

// Compares a run's lines with the snapshot file at results/<name>, or writes them there when
// rewriting. A difference fails the test with the changed lines and the way to rewrite.
inline void CheckSnapshot(const std::string& name, const std::vector<std::string>& lines) {
  const std::filesystem::path path = ResultsFolder() / name;
  if (SnapshotMode() == TSnapshotMode::RewriteRefused)
    ADD_FAILURE() << "VEXILO_UPDATE_SNAPSHOTS=1 is refused where CI is set (CI=" << std::getenv("CI")
                  << "): a CI run compares the snapshot and never rewrites it";
  if (RewritingSnapshots()) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << '\n';
    ASSERT_TRUE(out.good()) << "cannot write " << path.string();
    return;
  }
  if (!std::filesystem::exists(path)) {
    ADD_FAILURE() << "tests/snapshot/results/" << name << " does not exist: a new snapshot is written by running "
                  << "the test with VEXILO_UPDATE_SNAPSHOTS=1";
    return;
  }
  const std::vector<std::string> expected = ReadLines(path);
  if (expected == lines) return;
  ADD_FAILURE() << "tests/snapshot/results/" << name << " differs from this run (- snapshot, + now):\n"
                << LineDiff(expected, lines, 40)
                << "If every change is intended, rewrite the snapshot with VEXILO_UPDATE_SNAPSHOTS=1 test_snapshot "
                << "and name the changed results in the commit message.";
}

}  // namespace Vexilo::Testing
