/*
 * Lets tests running as root do work as the user nobody. The work runs in a forked child, whose
 * text comes back through a pipe; changes it makes to memory stay in the child. Without root both
 * functions skip the switch of user.
 */
#include "support/NormalUser.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace vmb::test {
namespace {

struct Account {
  uid_t uid;
  gid_t gid;
};

Account Nobody() {
  const passwd* entry = ::getpwnam("nobody");
  if (entry == nullptr) throw std::runtime_error("there is no user nobody to run as");
  return {entry->pw_uid, entry->pw_gid};
}

std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, std::size_t(n));
  return text;
}

}  // namespace

std::string AsNormalUser(const std::function<std::string()>& work) {
  if (::geteuid() != 0) return work();
  const Account nobody = Nobody();
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("cannot make a pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    // The user ID goes last: once root is given up, the groups can no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody.gid) != 0 || ::setuid(nobody.uid) != 0)
      ::_exit(2);
    const std::string answer = work();
    const ssize_t written = ::write(channel[1], answer.data(), answer.size());
    ::_exit(written == ssize_t(answer.size()) ? 0 : 3);
  }
  ::close(channel[1]);
  // Read before waiting, or a child with more text than the pipe holds would block forever.
  // Reading ends when the last write end closes, hence the parent's own close above.
  const std::string answer = ReadAll(channel[0]);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the child running as nobody failed (status " + std::to_string(status) + ")";
  return answer;
}

void GiveToNormalUser(const std::filesystem::path& path) {
  if (::geteuid() != 0) return;
  const Account nobody = Nobody();
  if (::chown(path.c_str(), nobody.uid, nobody.gid) != 0)
    throw std::runtime_error("cannot give " + path.string() + " to nobody");
}

}  // namespace vmb::test
