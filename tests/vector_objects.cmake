# Holds each vector path's object file of the floor pass to one externally
# visible definition, its entry (drawRows...). The vector files are built
# with their own instruction-set flags; an inline function or template they
# emitted with external (weak) linkage could be the copy the linker keeps for
# code that runs on every CPU, and a player without AVX2 would crash there.
#
#   cmake -DNM=... -DOBJECTS="a.o|b.o|..." -P vector_objects.cmake
cmake_policy(VERSION 3.25)
foreach(variable NM OBJECTS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "pass -D${variable}=...")
  endif()
endforeach()

string(REPLACE "|" ";" objects "${OBJECTS}")
set(failures "")
set(checked 0)
foreach(object IN LISTS objects)
  if(NOT object MATCHES "/view/floor/(sse2|avx2)\\.cpp\\.o(bj)?$")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  execute_process(COMMAND ${NM} -g -P --defined-only ${object}
    OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} ${object} failed: ${status}")
  endif()
  string(REPLACE "\n" ";" lines "${dump}")
  set(symbols "")
  foreach(line IN LISTS lines)
    # DW.ref.__gxx_personality_v0 is the unwinder's pointer to the C++
    # runtime's own routine, the same in every object: data, not code.
    if(line MATCHES "^([^ ]+) ")
      set(symbol "${CMAKE_MATCH_1}")
      if(NOT symbol MATCHES "^DW\\.ref\\.")
        list(APPEND symbols "${symbol}")
      endif()
    endif()
  endforeach()
  list(LENGTH symbols count)
  if(NOT count EQUAL 1 OR NOT symbols MATCHES "drawRows")
    string(APPEND failures "\n  ${object}: [${symbols}], expected one drawRows entry")
  endif()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no vector object among ${OBJECTS}")
endif()
if(failures)
  message(FATAL_ERROR "vector objects define more than their entry:${failures}")
endif()
