// Runs a program and kills it with SIGKILL as it enters a given system call for the nth time,
// so that a test can make a kill land at a known step of the program (between writing a file and
// renaming it, say) instead of at a moment of the clock.
//
//   fcfw-sim-kill-at-syscall NAME[:N] -- PROGRAM [ARGS...]
//
// NAME is fsync (also fdatasync), rename (also renameat and renameat2) or write; N counts from 1
// (1 when left out). Only the program itself is watched, not the processes it starts. Exit
// status: the program's own, or 128 plus the number of the signal that ended it (137 after the
// kill); 2 on a usage error or when the program cannot be started.
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<long> SyscallsNamed(const std::string& name) {
  if (name == "fsync") return {SYS_fsync, SYS_fdatasync};
  if (name == "write") return {SYS_write};
  if (name == "rename") {
    std::vector<long> numbers = {SYS_renameat};
#ifdef SYS_rename
    numbers.push_back(SYS_rename);
#endif
#ifdef SYS_renameat2
    numbers.push_back(SYS_renameat2);
#endif
    return numbers;
  }
  return {};
}

int StatusOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  return 128 + WTERMSIG(wait_status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::string(argv[2]) != "--") {
    std::fprintf(stderr, "usage: fcfw-sim-kill-at-syscall NAME[:N] -- PROGRAM [ARGS...]\n");
    return 2;
  }
  const std::string spec = argv[1];
  const std::size_t colon = spec.find(':');
  const std::vector<long> numbers = SyscallsNamed(spec.substr(0, colon));
  const long wanted = colon == std::string::npos ? 1 : std::atol(spec.c_str() + colon + 1);
  if (numbers.empty() || wanted < 1) {
    std::fprintf(stderr, "fcfw-sim-kill-at-syscall: unknown system call %s\n", spec.c_str());
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execv(argv[3], argv + 3);
    _exit(127);
  }
  int wait_status = 0;
  if (waitpid(child, &wait_status, 0) != child || !WIFSTOPPED(wait_status)) {
    return StatusOf(wait_status);
  }
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  long seen = 0;
  int pass_signal = 0;
  for (;;) {
    ptrace(PTRACE_SYSCALL, child, nullptr, pass_signal);
    pass_signal = 0;
    if (waitpid(child, &wait_status, 0) != child) return 2;
    if (WIFEXITED(wait_status) || WIFSIGNALED(wait_status)) return StatusOf(wait_status);
    if (!WIFSTOPPED(wait_status)) continue;
    const int stop = WSTOPSIG(wait_status);
    if (stop != (SIGTRAP | 0x80)) {
      if (stop != SIGTRAP) pass_signal = stop;
      continue;
    }
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) continue;
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
    for (long number : numbers) {
      if (static_cast<long>(info.entry.nr) == number && ++seen == wanted) {
        kill(child, SIGKILL);
        while (waitpid(child, &wait_status, 0) == child) {
          if (WIFEXITED(wait_status) || WIFSIGNALED(wait_status)) return StatusOf(wait_status);
        }
        return 2;
      }
    }
  }
}
