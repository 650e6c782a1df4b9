/*
 * Starts a program without waiting for it: the file actions set up its standard streams, and the
 * caller gets the process id and has to reap the child.
 */
#include "fakes/child_process.h"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

pid_t SpawnWithOutput(const std::vector<std::string>& argv, const std::string& outputPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // Must follow the opening of descriptor 1. As a duplicate, descriptor 2 shares its file offset,
  // so the two outputs do not overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  // The argument array must end with a null pointer. The others point into argv's strings, which
  // outlive the spawn call.
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}
