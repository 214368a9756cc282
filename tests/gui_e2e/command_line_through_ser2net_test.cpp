// The command line on a switcher behind ser2net: the network port declared in Lumtor.ini is
// listed and commissioned by its COM name, and an address on the command line needs no
// declaration.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "tests/network/ser2net_process.h"
#include "tests/sim/sim_process.h"

namespace lumtor::doubles {
namespace {

// Runs a private copy of the program as a child process for each test and judges it by its exit
// code and printed text. SetUp builds the chain in order: the simulator's first line gives the
// device ser2net serves, and the server's address goes into the Lumtor.ini beside the copy as
// COM20. Each run gets the same prefix as the simulator, so COM7 and COM20 lead to one simulated
// switcher.
struct Finished {
  int exitCode = -1;
  std::string output;
};

class CommandLineThroughSer2net : public ::testing::Test {
 protected:
  void SetUp() override {
    simulator = std::make_unique<SimProcess>(
        std::vector<std::string>{"--prefix", folder / "prefix", "--com", "7", "--baud", "57600", "--online", "1,3"});
    server = std::make_unique<Ser2netProcess>(simulatorDevice(simulator->firstLine()));
    ASSERT_TRUE(server->running()) << "ser2net did not start";
    // The program keeps its settings beside itself: a copy of its own, in a folder of the test's.
    std::filesystem::create_directories(folder / "exe");
    std::filesystem::copy_file(LUMTOR_PROGRAM_PATH, folder / "exe/lumtor");
    folder.write("exe/Lumtor.ini", "[PortasRede]\r\nCOM20=" + server->address() + "\r\n");
  }

  Finished run(const std::string& arguments) {
    // The arguments stay unquoted so that the shell splits them into words; 2>&1 puts error
    // messages into the same captured text.
    const std::string command = "HOME='" + folder.path() + "' '" + (folder / "exe/lumtor") + "' " + arguments +
                                " --prefix '" + (folder / "prefix") + "' 2>&1";
    Finished finished;
    FILE* pipe = ::popen(command.c_str(), "r");
    // fread returns 0 only at end of file or on error, so the pipe is drained before pclose waits
    // for the child.
    std::array<char, 4096> chunk{};
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) finished.output.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    // A child ended by a signal has no exit code and counts as -1, which fails a check for 0.
    finished.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return finished;
  }

  std::string address() const { return server->address().substr(std::string("rfc2217://").size()); }

  // Members are destroyed in reverse order: the server before the simulator whose line it serves,
  // the folder last.
  TempFolder folder;
  std::unique_ptr<SimProcess> simulator;
  std::unique_ptr<Ser2netProcess> server;
};

TEST_F(CommandLineThroughSer2net, ListShowsTheDeclaredPortAfterTheLocalOnes) {
  const Finished listed = run("list");
  EXPECT_EQ(listed.exitCode, 0) << listed.output;
  EXPECT_NE(listed.output.find("COM20  " + server->address() + "\n"), std::string::npos) << listed.output;
  // A missing COM7 gives npos, the largest value, and fails here too.
  EXPECT_LT(listed.output.find("COM7 "), listed.output.find("COM20 ")) << listed.output;
}

TEST_F(CommandLineThroughSer2net, FindTakesTheServersAddressDirectly) {
  const Finished found = run("find --no-record --port " + server->address());
  EXPECT_EQ(found.exitCode, 0) << found.output;
  EXPECT_NE(found.output.find(server->address() + ": found at 57600 bit/s"), std::string::npos) << found.output;
}

TEST_F(CommandLineThroughSer2net, CommissionWritesReadsBackAndTestsThroughTheDeclaredPort) {
  // The lower-case com20 must reach the port declared as COM20; 01,03 are the terminals SetUp puts
  // on line.
  const Finished done = run("commission --no-record --json --seconds 2 --expect 01,03 --port com20");
  EXPECT_EQ(done.exitCode, 0) << done.output;
  // Both speeds must appear: 57600 from SetUp, then 115200 after the write, while speedFound keeps
  // the first.
  for (const std::string& part : {std::string("\"verdict\":\"passed\""), std::string("\"port\":\"COM20\""),
                                  "\"device\":\"" + server->address() + "\"", std::string("\"found at 57600 bit/s\""),
                                  std::string("\"found at 115200 bit/s\""), std::string("\"speedFound\":57600")}) {
    EXPECT_NE(done.output.find(part), std::string::npos) << part << "\n" << done.output;
  }
}

TEST_F(CommandLineThroughSer2net, AStoppedServerIsAPortThatDoesNotOpenWithTheServerNamed) {
  server->stop();
  const Finished refused = run("find --no-record --port " + server->address());
  EXPECT_NE(refused.exitCode, 0) << refused.output;
  EXPECT_NE(refused.output.find("Falha ao abrir a porta " + server->address()), std::string::npos) << refused.output;
  // The text stops before the accented letter, so the match does not depend on the output's
  // encoding.
  EXPECT_NE(refused.output.find("recusou a conex"), std::string::npos) << refused.output;
}

}  // namespace
}  // namespace lumtor::doubles
