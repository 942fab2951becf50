#pragma once
#include <cstdio>
#include <memory>

namespace fcfw {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
// An open C stream, closed when the owner goes away.
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

struct PipeCloser {
  void operator()(std::FILE* pipe) const { pclose(pipe); }
};
// A stream from popen, closed (and its command waited for) when the owner goes away.
using UniquePipe = std::unique_ptr<std::FILE, PipeCloser>;

}  // namespace fcfw
