# moltrevanic_embed(<target> <function> <files>...): compiles the files into <target> as a
# resource bundle returned by `const tk::TResourceBundle& <function>()`, so nothing is read
# from disk at run time. A qualified name ("editor::Resources") defines the function in that
# namespace; its users declare it themselves.
function(moltrevanic_embed target function)
  set(files "")
  set(names "")
  foreach(file IN LISTS ARGN)
    get_filename_component(path ${file} ABSOLUTE)
    get_filename_component(name ${path} NAME)
    if(name IN_LIST names)
      message(FATAL_ERROR "moltrevanic_embed(${function}): two files named ${name}")
    endif()
    list(APPEND names ${name})
    list(APPEND files ${path})
  endforeach()
  string(MAKE_C_IDENTIFIER ${function} stem)
  string(REPLACE ";" "|" file_arg "${files}")
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded_${stem}.cpp)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedFiles.cmake)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DFUNCTION=${function} "-DFILES=${file_arg}" -P ${script}
    DEPENDS ${files} ${script}
    COMMENT "Embedding ${names}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  get_filename_component(toolkit ${CMAKE_CURRENT_FUNCTION_LIST_DIR} DIRECTORY)
  target_include_directories(${target} PRIVATE ${toolkit})
endfunction()
