# The switcher model's sources, one list for the Linux and the Windows build.
set(LUMTOR_SIM_MODEL_SOURCES
  sim/model/prompt.cpp
  sim/model/replay.cpp
  sim/model/sim_options.cpp
  sim/model/switcher_model.cpp
  sim/model/text_input.cpp)
