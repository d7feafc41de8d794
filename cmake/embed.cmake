# wizard_embed(TARGET FILE NAMESPACE NAME): builds the bytes of FILE into the
# static library TARGET as `std::string_view NAMESPACE::NAME()`, without Qt.
# The source is generated at build time, so editing FILE rebuilds it.
set(WIZARD_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)

function(wizard_embed target file ns name)
  get_filename_component(abs ${file} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${name}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${out} -DNS=${ns} -DNAME=${name} -P ${WIZARD_EMBED_SCRIPT}
    DEPENDS ${abs} ${WIZARD_EMBED_SCRIPT}
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
