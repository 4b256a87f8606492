// Child processes of the tests.
#include "tests/support/child_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/file_bytes.h"

namespace veltra::test {

// Output goes to files rather than pipes, so a child that writes a lot never blocks. The files are
// read back only after the child has been reaped, so they hold everything it wrote.
ChildRun RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::filesystem::path& logDirectory, std::optional<uid_t> asUser) {
    const std::string outPath = (logDirectory / "stdout").string();
    const std::string errPath = (logDirectory / "stderr").string();
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must stay alive and unchanged until execv.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // O_CLOEXEC closes these three descriptors in the child at exec. The dup2 copies on 0, 1 and 2
    // do not carry that flag, so they stay open.
    const int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int inFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ChildRun run;
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls until exec: the test process has threads.
        dup2(inFd, STDIN_FILENO);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        // The order matters: setgroups and setgid need root, which setuid gives up. The uid is
        // also used as the gid.
        if (asUser &&
            (setgroups(0, nullptr) != 0 || setgid(*asUser) != 0 || setuid(*asUser) != 0)) {
            _exit(kCouldNotStart);
        }
        execv(argv[0], argv.data());
        _exit(kCouldNotStart);
    }
    close(outFd);
    close(errFd);
    close(inFd);
    int status = 0;
    // code stays -1 when fork failed or when the child ended by a signal rather than by exiting.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.code = WEXITSTATUS(status);
    }
    run.out = FileBytes(outPath);
    run.err = FileBytes(errPath);
    return run;
}

}  // namespace veltra::test
