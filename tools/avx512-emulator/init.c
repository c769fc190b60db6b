/* The guest's first process: runs /prog with the arguments in /args (each ended by a
   NUL), reports its exit status on the serial console, and powers the machine off, so
   that the emulator ends with the program. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

enum { kMostArgs = 256 };

static void powerOff(void) {
  fflush(stdout);
  /* The console's last characters are on the wire before the machine stops. */
  tcdrain(STDOUT_FILENO);
  sync();
  reboot(RB_POWER_OFF);
  for (;;) pause();
}

int main(void) {
  mount("proc", "/proc", "proc", 0, NULL);
  mount("devtmpfs", "/dev", "devtmpfs", 0, NULL);
  mount("tmpfs", "/tmp", "tmpfs", 0, NULL);
  const int console = open("/dev/ttyS0", O_RDWR | O_NOCTTY);
  if (console >= 0) {
    dup2(console, STDIN_FILENO);
    dup2(console, STDOUT_FILENO);
    dup2(console, STDERR_FILENO);
    if (console > STDERR_FILENO) close(console);
  }
  /* The serial line passes bytes as they are: no carriage return added to a newline. */
  struct termios mode;
  if (tcgetattr(STDOUT_FILENO, &mode) == 0) {
    mode.c_oflag &= ~(tcflag_t)OPOST;
    tcsetattr(STDOUT_FILENO, TCSANOW, &mode);
  }
  clearenv();
  setenv("PATH", "/", 1);
  setenv("HOME", "/tmp", 1);
  setenv("TMPDIR", "/tmp", 1);
  chdir("/tmp");

  static char buffer[65536];
  char *argv[kMostArgs + 2];
  int argc = 0;
  argv[argc++] = "/prog";
  FILE *args = fopen("/args", "rb");
  size_t length = args ? fread(buffer, 1, sizeof buffer - 1, args) : 0;
  if (args) fclose(args);
  for (size_t at = 0; at < length && argc <= kMostArgs; at += strlen(buffer + at) + 1) argv[argc++] = buffer + at;
  argv[argc] = NULL;

  printf("\n@@guest-start@@\n");
  fflush(stdout);
  const pid_t child = fork();
  if (child < 0) {
    perror("fork");
    printf("\n@@guest-exit 126@@\n");
    powerOff();
  }
  if (child == 0) {
    execv("/prog", argv);
    perror("/prog");
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  printf("\n@@guest-exit %d@@\n", code);
  powerOff();
}
