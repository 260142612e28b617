#pragma once
// The last lines of a stream of text lines (the window session's trace), for the inspector.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace burglar {

class LineTail {
 public:
  static constexpr std::size_t kKept = 200;

  void Add(std::string_view line) {
    lines_.emplace_back(line);
    if (lines_.size() > kKept) lines_.pop_front();
  }
  const std::deque<std::string>& lines() const { return lines_; }

 private:
  std::deque<std::string> lines_;
};

}  // namespace burglar
