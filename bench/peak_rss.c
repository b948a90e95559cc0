/* peak_rss: runs a program and tells its peak resident memory.
 *
 *   peak_rss PROGRAM [ARG...]
 *
 * Runs PROGRAM with the arguments, waits for it, and then writes one more line to standard
 * output, after whatever the program wrote there: "peak-rss-kib N", the program's peak
 * resident set in KiB as the kernel counts it (ru_maxrss). A process started by fork() counts
 * the pages of its parent until it runs its own program; started from this small static
 * program, that floor is some 100 KiB instead of the megabyte and more of the benchmark's
 * driver. The exit code is the program's (128 + the signal when a signal ended it; 127 when
 * it cannot be started).
 */
#define _DEFAULT_SOURCE /* wait4 */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  struct rusage usage;
  int status = 0;
  pid_t child;
  if (argc < 2) return 2;
  child = fork();
  if (child < 0) return 127;
  if (child == 0) {
    execv(argv[1], argv + 1);
    _exit(127);
  }
  if (wait4(child, &status, 0, &usage) != child) return 127;
  printf("\npeak-rss-kib %ld\n", usage.ru_maxrss);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
