# Reads quillory.dll's export and import tables (objdump -p) and fails on any
# difference from what the runtime's plugin loader and a designer's Windows
# expect:
#   exports: exactly linkVersion and the five callbacks, by name, undecorated;
#   imports: KERNEL32.dll (memory, threads, the module's file name; for test
#     play's reports the command line, DynRPG.ini and the report file written
#     beside and moved over: the names listed below must be there), msvcrt.dll
#     (the C runtime that libstdc++ built with -static sits on), USER32.dll
#     (MessageBoxA only), ADVAPI32.dll (RegGetValueA only: the RTP's folder)
#     - every one a DLL that ships with Windows; no libgcc,
#     libstdc++, winpthread or zlib DLL.
#
#   cmake -DOBJDUMP=... -DDLL=.../quillory.dll -P dll_tables.cmake
cmake_policy(VERSION 3.25)
foreach(variable OBJDUMP DLL)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "pass -D${variable}=...")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed: ${status}")
endif()
string(REPLACE ";" "," dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")

set(failures "")
macro(expect_equal what got expected)
  set(got_sorted ${got})
  set(expected_sorted ${expected})
  list(SORT got_sorted)
  list(SORT expected_sorted)
  if(NOT "${got_sorted}" STREQUAL "${expected_sorted}")
    string(APPEND failures "\n  ${what}: [${got_sorted}], expected [${expected_sorted}]")
  endif()
endmacro()

# Imported DLLs, and the names imported from each.
set(section "")
set(dll "")
set(dlls "")
set(exports "")
set(export_count "")
foreach(line IN LISTS lines)
  if(line MATCHES "^The Import Tables")
    set(section imports)
  elseif(line MATCHES "^The Export Tables")
    set(section exports)
  elseif(line MATCHES "^(PE File Base Relocations|The Function Table|Delay Import|There is a)")
    set(section "")
  elseif(section STREQUAL "imports" AND line MATCHES "DLL Name: (.+)$")
    set(dll "${CMAKE_MATCH_1}")
    list(APPEND dlls "${dll}")
    set(imports_${dll} "")
  elseif(section STREQUAL "imports" AND NOT dll STREQUAL "" AND line MATCHES "^\t[0-9a-f]+\t +[0-9]+  ([^ ]+)")
    list(APPEND imports_${dll} "${CMAKE_MATCH_1}")
  elseif(section STREQUAL "exports" AND export_count STREQUAL "" AND line MATCHES "^\tExport Address Table[ \t]+([0-9a-f]+)$")
    set(export_count "${CMAKE_MATCH_1}")  # the first is the count, the second the table's address
  elseif(section STREQUAL "exports" AND line MATCHES "^\t\\[ *[0-9]+\\] ([A-Za-z_][A-Za-z0-9_@?$]*)$")
    list(APPEND exports "${CMAKE_MATCH_1}")
  endif()
endforeach()

expect_equal("exports" "${exports}" "linkVersion;onComment;onPictureDrawn;onNewGame;onLoadGame;onEventCommand")
if(NOT export_count STREQUAL "00000006")
  string(APPEND failures "\n  export address table: ${export_count} entries, expected 6")
endif()
expect_equal("imported DLLs" "${dlls}" "ADVAPI32.dll;KERNEL32.dll;msvcrt.dll;USER32.dll")
expect_equal("imports from USER32.dll" "${imports_USER32.dll}" "MessageBoxA")
expect_equal("imports from ADVAPI32.dll" "${imports_ADVAPI32.dll}" "RegGetValueA")
# KERNEL32's names the plugin's own code calls (the C and C++ runtime add their own).
foreach(name GetModuleFileNameA GetFileAttributesA GetCommandLineA GetPrivateProfileStringA CreateFileA WriteFile
    CloseHandle MoveFileExA DeleteFileA)
  if(NOT name IN_LIST imports_KERNEL32.dll)
    string(APPEND failures "\n  imports from KERNEL32.dll: no ${name}")
  endif()
endforeach()
foreach(dll IN LISTS dlls)
  list(LENGTH imports_${dll} count)
  message(STATUS "${dll}: ${count} imports")
endforeach()

if(failures)
  message(FATAL_ERROR "quillory.dll's tables differ:${failures}")
endif()
message(STATUS "quillory.dll: exports ${exports}; imports from ${dlls}")
