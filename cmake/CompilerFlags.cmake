# Warnings everywhere; strict IEEE arithmetic: the simulation depends on every
# extended-precision operation being rounded as written, so nothing may fuse,
# reorder or assume finite values.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

# Extra instrumentation for a build directory of its own, e.g.
#   -DPIDCOMPARE_SANITIZE=address,undefined
set(PIDCOMPARE_SANITIZE "" CACHE STRING "Sanitizers to build with (comma separated)")
if(PIDCOMPARE_SANITIZE)
  add_compile_options(-fsanitize=${PIDCOMPARE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${PIDCOMPARE_SANITIZE})
endif()

# The fuzzing build: every library carries the fuzzer's coverage and runs
# under AddressSanitizer and UndefinedBehaviorSanitizer; the fuzz targets add
# libFuzzer's main (fuzz/CMakeLists.txt).
if(PIDCOMPARE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
