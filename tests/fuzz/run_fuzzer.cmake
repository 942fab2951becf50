# Runs one fuzzer for RUNS inputs of at most MAX_LEN bytes from a fixed seed, over a fresh work
# directory (where libFuzzer adds the inputs it finds) and the committed seeds (read only), with
# the dictionary DICT when it is not empty. An input that fails is kept in ARTIFACTS. Fails when
# the fuzzer reports a problem.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}" "${ARTIFACTS}")
set(options -seed=1 -runs=${RUNS} -max_len=${MAX_LEN} -timeout=10 -print_final_stats=1
            -artifact_prefix=${ARTIFACTS}/)
if(DICT)
  list(APPEND options -dict=${DICT})
endif()
execute_process(COMMAND "${FUZZER}" ${options} "${WORK}" "${SEEDS}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzzer ${FUZZER} failed (exit ${result}); the input is in ${ARTIFACTS}")
endif()
