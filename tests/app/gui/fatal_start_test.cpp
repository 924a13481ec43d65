// The desktop program started where no alert can be seen: a fatal alert says why on
// standard error and ends the process at once with status 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(FatalStart, MissingResourceFileEndsAtOnceNamingWhereItLooked) {
    // A copy of the program in a folder without its resource file.
    const fs::path dir = fs::path(testing::TempDir()) / ("fatal-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(PIRIFORM_BINARY_DIR) / "app" / "piriform", dir / "piriform");
    const fs::path err = dir / "stderr.txt";
    const std::string cmd = "QT_QPA_PLATFORM=offscreen timeout 60 '" + (dir / "piriform").string() +
                            "' 2>'" + err.string() + "' >/dev/null";
    const auto start = std::chrono::steady_clock::now();
    const int raw = std::system(cmd.c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1) << "124 is the timeout: the alert waited for a click";
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("piriform: Can't open resource file. Searched: "), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find((dir / "resources.json").string()), std::string::npos) << text.str();
    EXPECT_LT(seconds, 60);
    fs::remove_all(dir);
}

}  // namespace
