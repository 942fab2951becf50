# Runs the regex fuzzer over a fresh work directory (where libFuzzer may add inputs) and the
# committed seeds (read only). Fails when the fuzzer reports a problem.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
  COMMAND "${FUZZER}" -seed=1 -runs=${RUNS} -max_len=200 -timeout=20 -close_fd_mask=2
          -print_final_stats=1 "${WORK}" "${SEEDS}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "regex fuzzer failed (exit ${result})")
endif()
