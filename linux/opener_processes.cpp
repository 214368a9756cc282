/*
 * Spawns a program, looked up through PATH, with one argument, and later polls the returned
 * process id without blocking.
 */
#include "linux/opener_processes.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace lumtor::linux_platform {

int startOpener(const std::string& program, const std::string& argument, const std::string& workingDir) {
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return 0;
  if (!workingDir.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = 0;
  ::posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::optional<bool> openerEnded(int pid) {
  int status = 0;
  // A finished child is reaped here, so its outcome can be had only once. A pid of 0 from
  // startOpener must not come here: waitpid would take it as any child of this process group.
  const pid_t ended = ::waitpid(pid, &status, WNOHANG);
  if (ended == 0) return std::nullopt;
  return ended < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace lumtor::linux_platform
