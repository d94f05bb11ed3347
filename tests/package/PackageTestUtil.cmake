# Helpers of the package check scripts (run with cmake -P).

# Runs a command; stops the check with its output when it fails.
function(fl_run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
endfunction()

# Configures and builds an outside CMake project against the installed package in <prefix>.
# Compiles through ccache when there is one, as the project's own build does.
function(fl_build_consumer source binary prefix)
  find_program(ccache ccache)
  set(launcher "")
  if(ccache)
    set(launcher "-DCMAKE_CXX_COMPILER_LAUNCHER=${ccache}")
  endif()
  fl_run("configuring ${source}" ${CMAKE_COMMAND} -S "${source}" -B "${binary}" -G Ninja
         "-DCMAKE_PREFIX_PATH=${prefix}" ${launcher} ${ARGN})
  fl_run("building ${source}" ${CMAKE_COMMAND} --build "${binary}")
endfunction()
