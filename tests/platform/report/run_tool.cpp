#include "tests/platform/report/run_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace orv::report::test {

// Spawned, not forked: a fork copies the page tables of the whole test process (the database engine's
// caches among them), which a loaded machine pays for dearly on every printout read back.
ToolResult RunTool(const std::vector<std::string>& argv) {
  ToolResult result;
  int pipefd[2];
  if (argv.empty() || pipe2(pipefd, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipefd[1]);
  if (started != 0) {
    close(pipefd[0]);
    return result;
  }
  char buf[65536];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) result.out.append(buf, (size_t)n);
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (result.status == 127) result.status = -1;
  return result;
}

bool HaveTool(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(ss, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

std::string PdfText(const std::filesystem::path& pdf, bool layout) {
  std::vector<std::string> argv = {"pdftotext"};
  if (layout) argv.push_back("-layout");
  argv.insert(argv.end(), {pdf.string(), "-"});
  return RunTool(argv).out;
}

std::string PdfInfo(const std::filesystem::path& pdf, const std::string& key) {
  std::string out = RunTool({"pdfinfo", pdf.string()}).out;
  std::stringstream ss(out);
  std::string line;
  while (std::getline(ss, line)) {
    if (line.rfind(key + ":", 0) == 0) {
      std::string v = line.substr(key.size() + 1);
      size_t b = v.find_first_not_of(' ');
      return b == std::string::npos ? std::string() : v.substr(b);
    }
  }
  return {};
}

std::string ZipEntry(const std::filesystem::path& zip, const std::string& entry) {
  return RunTool({"unzip", "-p", zip.string(), entry}).out;
}

}  // namespace orv::report::test
