// CzytajFun against a real standard input: each case runs in a child process whose
// stdin and stdout are pipes.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "formula/Valfxy.h"

namespace {

// Feeds `input` to CzytajFun in a child and returns what the child wrote: the prompt,
// then the text read in brackets and its size with the end marker.
std::string ReadThroughChild(const std::string& input) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return "pipe failed";
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        std::string text;
        Valfxy::CzytajFun(text);
        std::printf("[%s]%zu", std::string(text.data(), text.size() - 1).c_str(), text.size());
        std::fflush(stdout);
        _exit(text.back() == '\0' ? 0 : 3);
    }
    close(in[0]);
    close(out[1]);
    (void)!write(in[1], input.data(), input.size());
    close(in[1]);
    std::string output;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) output += "<child failed>";
    return output;
}

TEST(CzytajFun, PromptsAndReadsOneLine) {
    EXPECT_EQ(ReadThroughChild("x*x\nsecond line\n"), "f(x,y) = [x*x]4");
    EXPECT_EQ(ReadThroughChild("sin(x)\r\n"), "f(x,y) = [sin(x)]7");
    EXPECT_EQ(ReadThroughChild("no newline"), "f(x,y) = [no newline]11");
    EXPECT_EQ(ReadThroughChild(""), "f(x,y) = []1");
}

TEST(CzytajFun, KeepsAtMost254Characters) {
    const std::string longLine(300, 'a');
    EXPECT_EQ(ReadThroughChild(longLine + "\n"), "f(x,y) = [" + longLine.substr(0, 254) + "]255");
}

}  // namespace
