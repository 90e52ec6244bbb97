wedm_bench(preview_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/preview_bench.cpp
           LIBS jq_model pikmor_core Qt6::Widgets ${CMAKE_DL_LIBS})
if(TARGET preview_bench)
  add_dependencies(preview_bench Pikmor)
  target_compile_definitions(preview_bench PRIVATE "WEDM_BIN_DIR=\"${WEDM_BIN_DIR}\"")
endif()
