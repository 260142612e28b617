#pragma once
// A game log that passes every line on and keeps the last few for the inspector.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "engine/log/game_log.h"

namespace burglar {

class LineTail final : public engine::GameLog {
 public:
  static constexpr std::size_t kKept = 200;

  explicit LineTail(engine::GameLog& next) : next_(next) {}
  void Write(std::string_view line) override {
    next_.Write(line);
    lines_.emplace_back(line);
    if (lines_.size() > kKept) lines_.pop_front();
  }
  const std::deque<std::string>& lines() const { return lines_; }

 private:
  engine::GameLog& next_;
  std::deque<std::string> lines_;
};

}  // namespace burglar
