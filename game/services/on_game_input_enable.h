#pragma once
// Event record: whether the input relay's image catches touches.
namespace Quillmoor::Scripts::Utils {

struct OnGameInputEnable {
  bool Flag = false;
};

}  // namespace Quillmoor::Scripts::Utils
