# panel_look_files(VAR DIR ID...): rules that write the streams of the panel gauges with these control
# ids (res/looks' panel-look) into DIR as gauge-ID.stream, for a target of the calling folder that
# lists the paths, which are set in VAR.
function(panel_look_files var dir)
  set(files "")
  foreach(id IN LISTS ARGN)
    set(file ${dir}/gauge-${id}.stream)
    add_custom_command(OUTPUT ${file}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND panel-look ${id} ${file}
      DEPENDS panel-look
      COMMENT "Writing the stream of panel gauge ${id}")
    list(APPEND files ${file})
  endforeach()
  set(${var} ${files} PARENT_SCOPE)
endfunction()
