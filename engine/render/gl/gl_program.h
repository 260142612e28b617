#pragma once
// A linked OpenGL shader program with its uniform locations looked up by name (cached).
#include <map>
#include <string>

namespace engine::gl {

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Compiles and links; false with the compiler's message in `error`.
  bool Build(const char* vertexSource, const char* fragmentSource, std::string& error);
  void Use() const;
  int Uniform(const char* name);  // -1 when the program has no such active uniform
  unsigned id() const { return id_; }

 private:
  unsigned id_ = 0;
  std::map<std::string, int, std::less<>> uniforms_;
};

}  // namespace engine::gl
