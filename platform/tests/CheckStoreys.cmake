# Fails when a file of the lower storey (win32/) includes one of the upper storey (mfc/), or when the
# upper storey reaches into a window record's fields instead of calling the lower storey's functions.

# Fails with `what` and the matching lines when a file of `folder` has a line matching `regex`.
function(forbid folder regex what)
  file(GLOB_RECURSE files ${PLATFORM_DIR}/${folder}/*.h ${PLATFORM_DIR}/${folder}/*.cpp)
  set(offenders "")
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "${regex}")
    if(lines)
      list(APPEND offenders "${file}: ${lines}")
    endif()
  endforeach()
  if(offenders)
    list(JOIN offenders "\n" report)
    message(FATAL_ERROR "${what}:\n${report}")
  endif()
  list(LENGTH files count)
  message(STATUS "${count} files of ${folder}/ pass: no ${what}")
endfunction()

forbid(win32 "^#include \"platform/mfc/" "Win32 storey including the MFC storey")
# A window record is reached through a handle (hwnd->, m_hWnd->) or by one of its own field names.
set(recordFields "widget|ownWidget|parent|owner|style|exStyle|className|classStyle|classProc|wndProc|object|font|iconBig|iconSmall|systemMenu|paintDC|timers|userData|destroying")
forbid(mfc "[hH][wW]nd->|->(${recordFields})([^A-Za-z0-9_(]|$)" "MFC storey reaching into window records")
