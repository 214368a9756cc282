# The command line's sources that both programs build: the Linux lumtor and lumtor.exe.
set(LUMTOR_CLI_SOURCES
    app/cli/run_json.cpp app/cli/run_outcome.cpp app/cli/run_text.cpp app/cli/station_run.cpp
    app/cli/subcommand_line.cpp app/cli/subcommand_run.cpp app/cli/terminal_progress.cpp)
