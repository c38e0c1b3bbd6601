// quadint-cli --plot end to end, the way a script runs it: no display, no Qt platform
// named in the environment.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <cstdlib>

#include "tests/cli/ProgramRunner.h"

namespace {

using cli_test::Finished;
using cli_test::Program;
using cli_test::RunProgram;

// A non-convex region: the turn at P3 (1, 1) goes the other way from the turns at the other three
// corners.
const std::vector<std::string> kDart = {"--points", "0", "0", "4", "0", "1", "1", "0", "4"};

// Each test gets a fixture object of its own, and with it a fresh temporary directory that is
// removed with its contents when the test ends, so a picture left by one test cannot satisfy
// another.
class CliPlot : public ::testing::Test {
  protected:
    // The runner hands the child this process's environment.
    static void SetUpTestSuite() {
        // This runs once, before the first test of the suite, not before each one: a test that
        // sets one of these names has to unset it again, or the later children inherit it.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(name);
    }

    std::string Path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    bool Exists(const std::string& path) const {
        return QFile::exists(QString::fromStdString(path));
    }

    // head is taken by value, so the caller's vector stays as it was. Calls nest: the inner one
    // puts the formula after the region's options, the outer one puts --plot in front of both.
    static std::vector<std::string> Args(std::vector<std::string> head,
                                         const std::vector<std::string>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    }

    QTemporaryDir dir;
};

TEST_F(CliPlot, WritesThePngAndStillPrintsTheResult) {
    // The same run without --plot is the reference, so the test holds no number of its own for the
    // dart.
    const Finished plain = RunProgram(Args(kDart, {"x*x"}));
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string file = Path("dart.png");
    const Finished r = RunProgram(Args({"--plot", file}, Args(kDart, {"x*x"})));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(r.err, "");  // nothing of Qt's on the console
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(file), "PNG"));
    EXPECT_EQ(image.size(), QSize(800, 600));
}

// Where the grid does not resolve f the picture hatches the cells, as the window's does;
// a resolved result's picture has no such legend.
TEST_F(CliPlot, HatchesWhereTheGridDoesNotResolveF) {
    const std::vector<std::string> square = {"--points", "0", "0", "1",        "0",  "1",
                                             "1",        "0", "1", "--counts", "16", "16"};
    struct Case {
        const char* formula;
        bool hatched;
    };
    // The peak is about 0.007 wide and the grid's step is 1/16 = 0.0625. The node at 8/16 sees
    // 101, while at the next one the exponent is -20000 * 0.0625^2 = -78, so f is back at 1. Both
    // cases write the same marks.svg: the second run must replace the first picture, or its legend
    // would still be found.
    for (const Case& c :
         {Case{"1+100*EXP(-20000*((X-0.5)*(X-0.5)+(Y-0.5)*(Y-0.5)))", true}, Case{"X*X", false}}) {
        const std::string file = Path("marks.svg");
        const Finished r = RunProgram(Args({"--plot", file}, Args(square, {c.formula})));
        ASSERT_EQ(r.status, 0) << r.err;
        QFile svg(QString::fromStdString(file));
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
        EXPECT_EQ(svg.readAll().contains("Hatched: where the grid does not resolve f"), c.hatched)
            << c.formula;
    }
}

TEST_F(CliPlot, SvgTakesTheLocalesSeparator) {
    const std::string file = Path("square.svg");
    Program program({"--plot", file, "x*x"}, cli_test::StderrTo::kPipe, "pl_PL.UTF-8");
    const Finished r = program.Finish();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1,36\n");
    QSvgRenderer svg(QString::fromStdString(file));
    EXPECT_TRUE(svg.isValid());
    QFile text(QString::fromStdString(file));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    // The angle brackets tie the match to a whole label between two tags; a coordinate such as 0.5
    // in an attribute keeps its dot and must not count.
    EXPECT_TRUE(bytes.contains(">0,5<"));
    EXPECT_FALSE(bytes.contains(">0.5<"));
}

TEST_F(CliPlot, ACrossedRegionGetsItsPictureThenItsRefusal) {
    const std::string file = Path("crossed.svg");
    // P2P3 runs from (2, 0) to (0, 2) and P4P1 from (2, 2) to (0, 0), so they cross at (1, 1). The
    // corners convert to numbers, which is enough to draw them, although there is nothing to
    // integrate.
    const Finished r =
        RunProgram({"--plot", file, "--points", "0", "0", "2", "0", "0", "2", "2", "2", "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "The corners are not in order around B: its sides P2P3 and P4P1 cross.\n");
    EXPECT_TRUE(QSvgRenderer(QString::fromStdString(file)).isValid());
}

TEST_F(CliPlot, ThePlatformTheEnvironmentNamesDoesNotMatter) {
    // A desktop's setting with no display to go with it.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const std::string file = Path("b.png");
    const Finished r = RunProgram({"--plot", file, "1"});
    unsetenv("QT_QPA_PLATFORM");
    EXPECT_EQ(r.status, 0) << r.err;
    // The formula 1 gives the area of the default region, a square of side 2.
    EXPECT_EQ(r.out, "4\n");
    EXPECT_TRUE(Exists(file));
}

TEST_F(CliPlot, FilesThatCannotBeWrittenFailCleanly) {
    struct Case {
        std::string file;
        std::string reason;
    };
    // The first two are refused for their names; the other three have a good ending and fail with
    // the system's own reason. folder.svg is made as a directory below, so that its name passes
    // and the write does not.
    const Case cases[] = {
        {Path("b.jpg"), "the picture's file name must end in .svg or .png"},
        {Path("b"), "the picture's file name must end in .svg or .png"},
        {Path("missing/b.png"), "No such file or directory"},
        {"/dev/null/b.svg", "Not a directory"},
        {Path("folder.svg"), "Is a directory"},
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.svg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Finished r = RunProgram({"--plot", c.file, "x*x"});
        EXPECT_EQ(r.status, 1);
        // x*x would integrate, but a picture that cannot be written keeps the result off standard
        // output too.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "quadint-cli: cannot write '" + c.file + "': " + c.reason + ".\n");
        EXPECT_EQ(Exists(c.file), c.file == Path("folder.svg"));
    }
}

TEST_F(CliPlot, FieldsThatDoNotConvertComeFirst) {
    const std::string file = Path("b.png");
    const Finished r =
        RunProgram({"--plot", file, "--points", "0", "0", "1", "0", "1", "1", "0", "one", "x"});
    // The last corner's y does not convert, so there is no region to draw: unlike the crossed one
    // above, this refusal leaves no file.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "'one' is not a valid floating point value.\n");
    EXPECT_FALSE(Exists(file));
}

// The drawing lives in a module beside the install, loaded only for --plot: a program
// without it still integrates, and --plot says what is missing.
TEST_F(CliPlot, WithoutItsDrawingModuleOnlyThePictureFails) {
    const std::string copy = Path("quadint-cli");
    ASSERT_TRUE(QFile::copy(QUADINT_CLI_PATH, QString::fromStdString(copy)));
    // The last argument replaces the program to run with the copy, which stands alone in the
    // temporary directory; the false before it leaves standard output as it is.
    const auto run = [&](const std::vector<std::string>& args) {
        return Program(args, cli_test::StderrTo::kPipe, "C", false, copy).Finish();
    };
    const Finished plain = run({"x*x"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "1.36\n");

    const std::string file = Path("b.png");
    const Finished r = run({"--plot", file, "x*x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Only the start is compared, since the rest is the reason for the failed load and varies with
    // the system.
    EXPECT_TRUE(r.err.starts_with("quadint-cli: --plot cannot load its drawing module: ")) << r.err;
    EXPECT_FALSE(Exists(file));
}

}  // namespace
