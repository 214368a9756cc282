#pragma once
// `lumtor SUBCOMMAND ...`: the switchers commissioned from the command line, without a window.
namespace lumtor::cli {

// Runs the subcommand in argv[1] to its end and returns the exit code.
int runSubcommand(int argc, char** argv);

}  // namespace lumtor::cli
