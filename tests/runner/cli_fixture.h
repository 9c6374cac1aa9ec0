// Runs brellix-run in a folder of its own and captures what it prints.
#ifndef BRELLIX_TESTS_CLI_FIXTURE_H
#define BRELLIX_TESTS_CLI_FIXTURE_H

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

struct Result {
    int status;
    std::string out;
    std::string err;
};

inline std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/* Scenario files in a folder of their own; brellix-run runs there. */
class Cli : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        /* the process id keeps two suites run side by side out of each other's folders */
        m_dir = testing::TempDir() + "brellix_cli_" + info->name() + "_" + std::to_string(getpid());
        std::system(("rm -rf '" + m_dir + "' && mkdir -p '" + m_dir + "'").c_str());
    }

    /* a failed test's folder stays for a look */
    void TearDown() override
    {
        if (!HasFailure())
            std::system(("rm -rf '" + m_dir + "'").c_str());
    }

    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_dir + "/" + name, std::ios::binary) << text;
    }

    bool Exists(const std::string& name) const { return std::ifstream(m_dir + "/" + name).good(); }

    Result Run(const std::string& args, const std::string& environment = "")
    {
        const std::string command
            = "cd '" + m_dir + "' && " + environment + " '" BRELLIX_RUN "' " + args + " >out.txt 2>err.txt";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(m_dir + "/out.txt"), Slurp(m_dir + "/err.txt")};
    }

    /* A shell script in the folder, with brellix-run as "$RUN"; out and err
       as the script leaves them, and its exit status. */
    Result Shell(const std::string& script)
    {
        const std::string command
            = "cd '" + m_dir + "' && RUN='" BRELLIX_RUN "' sh -c '" + script + "' >out.txt 2>err.txt";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(m_dir + "/out.txt"), Slurp(m_dir + "/err.txt")};
    }

    std::string m_dir;
};

inline constexpr char WELCOME[] = "name: Welcome\nversion: 1\nsteps:\n"
                                  "  - expect-lcd: [\"   Welcome to\", \" Morvex Ver:1.3\"]\n";

#endif
