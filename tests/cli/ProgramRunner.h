// Runs the real quadint-cli binary with pipes on its standard streams (or a
// pseudo-terminal for standard error) and collects its exit status and output.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace cli_test {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(60);

enum class StderrTo { kPipe, kPseudoTerminal };

struct Finished {
    int status = -1;  // the exit status; -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

// One run of the program with pipes on its standard streams (or a pseudo-terminal for
// standard error), in the given locale. Every wait has a deadline, so a hanging
// program fails the test instead of stalling it.
class Program {
  public:
    explicit Program(const std::vector<std::string>& args, StderrTo stderrTo = StderrTo::kPipe,
                     const std::string& locale = "C", bool stdoutToDevFull = false,
                     const std::string& path = QUADINT_CLI_PATH) {
        int in[2], out[2], err[2] = {-1, -1};
        int terminal = -1;
        if (pipe(in) != 0 || pipe(out) != 0) return;
        if (stderrTo == StderrTo::kPseudoTerminal) {
            terminal = posix_openpt(O_RDWR | O_NOCTTY);
            if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return;
        } else if (pipe(err) != 0) {
            return;
        }
        // The child inherits the terminal already open, so that the parent never reads
        // a terminal nobody has opened yet.
        const int slave = terminal >= 0 ? open(ptsname(terminal), O_RDWR | O_NOCTTY) : -1;

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string_view v = *e;
            if (!v.starts_with("LC_") && !v.starts_with("LANG")) env.emplace_back(v);
        }
        env.push_back("LC_ALL=" + locale);
        std::vector<char*> envp, argv;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStrings = {path};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        for (auto& a : argStrings) argv.push_back(a.data());
        argv.push_back(nullptr);

        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            if (stdoutToDevFull) {
                const int full = open("/dev/full", O_WRONLY);
                dup2(full, 1);
            } else {
                dup2(out[1], 1);
            }
            if (terminal >= 0) {
                dup2(slave, 2);
            } else {
                dup2(err[1], 2);
            }
            for (int fd = 3; fd < 1024; ++fd) close(fd);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        if (terminal >= 0) {
            close(slave);
            stderr_ = terminal;
        } else {
            close(err[1]);
            stderr_ = err[0];
        }
    }

    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {stdin_, stdout_, stderr_}) {
            if (fd >= 0) close(fd);
        }
    }

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void Write(std::string_view text) { (void)!write(stdin_, text.data(), text.size()); }
    void CloseStdin() {
        close(stdin_);
        stdin_ = -1;
    }

    // Reads until standard output holds `text`; false at the end of output or the
    // deadline.
    bool WaitForOutput(const std::string& text) {
        const auto deadline = Clock::now() + kDeadline;
        while (result_.out.find(text) == std::string::npos) {
            if (!ReadSome(deadline)) return false;
        }
        return true;
    }

    void Signal(int signal) { kill(pid_, signal); }

    // Closes standard input, reads both streams to their end and waits for the exit.
    Finished Finish() {
        if (stdin_ >= 0) CloseStdin();
        const auto deadline = Clock::now() + kDeadline;
        while (ReadSome(deadline)) {
        }
        while (Clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                if (WIFEXITED(status)) result_.status = WEXITSTATUS(status);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return result_;
    }

  private:
    // Reads what is available from the open output streams; false when both have
    // ended or the deadline has passed.
    bool ReadSome(Clock::time_point deadline) {
        std::vector<pollfd> fds;
        if (stdout_ >= 0) fds.push_back({stdout_, POLLIN, 0});
        if (stderr_ >= 0) fds.push_back({stderr_, POLLIN, 0});
        if (fds.empty() || Clock::now() >= deadline) return false;
        if (poll(fds.data(), fds.size(), 100) <= 0) return true;
        for (const pollfd& p : fds) {
            if (p.revents == 0) continue;
            char buffer[65536];
            const ssize_t n = read(p.fd, buffer, sizeof buffer);
            int& fd = p.fd == stdout_ ? stdout_ : stderr_;
            std::string& sink = p.fd == stdout_ ? result_.out : result_.err;
            if (n > 0) {
                sink.append(buffer, static_cast<std::size_t>(n));
            } else {  // the end, or EIO once a pseudo-terminal's last user is gone
                close(fd);
                fd = -1;
            }
        }
        return true;
    }

    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1, stderr_ = -1;
    Finished result_;
};

inline Finished RunProgram(const std::vector<std::string>& args, const std::string& input = "") {
    Program program(args);
    program.Write(input);
    return program.Finish();
}

}  // namespace cli_test
