#pragma once
// A child process that saves for ever and reports each finished save down a pipe, for the
// tests that kill a program (SIGKILL) in the middle of writing and then read what it kept.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace km::testing {

struct WriterChild {
  pid_t pid = -1;    // below 0 when the fork failed
  int reports = -1;  // the reading end of the pipe; below 0 when it could not be made
};

// Forks a child running `saveForEver(fd)`, which writes a report to fd after each save it
// finished and never returns.
inline WriterChild ForkWriter(const std::function<void(int)>& saveForEver) {
  WriterChild c;
  int fds[2];
  if (pipe(fds) != 0) return c;
  c.pid = fork();
  if (c.pid == 0) {
    close(fds[0]);
    saveForEver(fds[1]);
    _exit(6);
  }
  close(fds[1]);
  if (c.pid < 0) {
    close(fds[0]);
    return c;
  }
  c.reports = fds[0];
  return c;
}

// Kills the child wherever it is, waits for it and reads the reports it sent before, the
// last one into `last` (left as it was when there is none). Returns the child's wait status.
template <class Report>
int KillAndReadLast(WriterChild& c, Report& last) {
  kill(c.pid, SIGKILL);
  int status = 0;
  waitpid(c.pid, &status, 0);
  Report r;
  while (read(c.reports, &r, sizeof r) == ssize_t(sizeof r)) last = r;
  close(c.reports);
  c.reports = -1;
  return status;
}

}  // namespace km::testing
