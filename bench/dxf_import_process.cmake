wedm_bench(dxf_import_process SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dxf_import_process.cpp
           LIBS jq_model)
