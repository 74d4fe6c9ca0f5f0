# cmake -DMODE=asan|gdb -DPROGRAM=<faulty_program> -DSOURCE_DIR=<this folder> [-DGDB=<gdb>]
#       -P CheckFaultReport.cmake
# Runs faulty_program into one of its faults and fails unless the report names the file and
# line of the faulty statement (library code) and of its call (test code), found by the
# comments that mark them in the sources.
#   asan: the AddressSanitizer report of a heap-buffer-overflow;
#   gdb:  gdb's backtrace (gdb -batch -ex run -ex bt) of an abort.

function(marker_line file marker out)
  file(READ "${SOURCE_DIR}/${file}" _text)
  string(FIND "${_text}" "${marker}" _at)
  if(_at LESS 0)
    message(FATAL_ERROR "no comment \"${marker}\" in ${file}")
  endif()
  string(SUBSTRING "${_text}" 0 ${_at} _before)
  string(REGEX MATCHALL "\n" _breaks "${_before}")
  list(LENGTH _breaks _count)
  math(EXPR _line "${_count} + 1")
  set(${out} ${_line} PARENT_SCOPE)
endfunction()

# Fails, showing the report, unless it matches <regex>.
function(expect report regex what)
  if(NOT report MATCHES "${regex}")
    message(FATAL_ERROR "the report does not show ${what} (/${regex}/):\n${report}")
  endif()
endfunction()

if(MODE STREQUAL "asan")
  marker_line(FaultyCode.cpp "// heap-buffer-overflow here" _fault)
  marker_line(FaultyProgram.cpp "// overrun called here" _call)
  execute_process(COMMAND "${PROGRAM}" heap-buffer-overflow
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _report)
  if(_rc EQUAL 0)
    message(FATAL_ERROR "faulty_program overran a heap buffer and exited with 0:\n${_out}${_report}")
  endif()
  expect("${_report}" "AddressSanitizer: heap-buffer-overflow" "AddressSanitizer's heap-buffer-overflow")
  expect("${_report}" "#0 [^\n]*OverrunHeapBuffer[^\n]*testing/buildcheck/FaultyCode\\.cpp:${_fault}([^0-9]|$)"
         "the faulty write at FaultyCode.cpp:${_fault} as the first frame")
  expect("${_report}" "in main [^\n]*testing/buildcheck/FaultyProgram\\.cpp:${_call}([^0-9]|$)"
         "the call at FaultyProgram.cpp:${_call}")
elseif(MODE STREQUAL "gdb")
  if(NOT GDB)
    message(FATAL_ERROR "gdb is not installed (scripts/setup installs it)")
  endif()
  marker_line(FaultyCode.cpp "// abort here" _fault)
  marker_line(FaultyProgram.cpp "// abort called here" _call)
  execute_process(COMMAND "${GDB}" -nx -batch -iex "set debuginfod enabled off"
                          -ex run -ex bt --args "${PROGRAM}" abort
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  set(_report "${_out}${_err}")
  expect("${_report}" "SIGABRT" "the program stopped by SIGABRT")
  expect("${_report}" "#[0-9]+ [^\n]*QmBuildCheck::AbortHere[^\n]* at [^\n]*testing/buildcheck/FaultyCode\\.cpp:${_fault}\n"
         "the abort at FaultyCode.cpp:${_fault} in the backtrace")
  expect("${_report}" "#[0-9]+ [^\n]*main [^\n]* at [^\n]*testing/buildcheck/FaultyProgram\\.cpp:${_call}\n"
         "the call at FaultyProgram.cpp:${_call} in the backtrace")
else()
  message(FATAL_ERROR "MODE is asan or gdb")
endif()
string(REGEX MATCHALL "#[0-9]+ [^\n]*(FaultyCode|FaultyProgram)\\.cpp:[0-9]+[^\n]*" _frames "${_report}")
string(JOIN "\n" _frames ${_frames})
message(STATUS "${MODE}: the report names file and line:\n${_frames}")
