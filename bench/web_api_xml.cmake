qm_add_bench(web_api_xml ${CMAKE_CURRENT_SOURCE_DIR}/WebApiXmlBench.cpp WebApi expat)
